#include "value_box.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "dialogs.h"
#include "value_box_accessible.h"

namespace lomarek {
namespace {

// Text goes into the box in pieces of this size, so that making its line ends
// LF never needs a second copy of a whole list.
constexpr std::size_t kPiece = 1 << 20;

// Calls sink with consecutive runs of text in which every CR-LF and every
// lone CR has become LF.
template <class Sink>
void WithLfLineEnds(std::string_view text, Sink sink)
{
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string_view::npos; from = cr + 1) {
        sink(text.substr(from, cr - from));
        if (cr + 1 == text.size() || text[cr + 1] != '\n')
            sink(std::string_view("\n"));
    }
    sink(text.substr(from));
}

} // namespace

ValueBox::ValueBox(QWidget* parent) : QsciScintilla(parent)
{
    // Value lists need no styles: a document without them keeps one byte a
    // character. The document settings follow, since they belong to it.
    const auto document = SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    setUtf8(true);
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    SendScintilla(SCI_SETMARGINLEFT, 0UL, 2L);
    setPaper(palette().color(QPalette::Base));
    setColor(palette().color(QPalette::Text));
    // Long lines scroll with the caret, just far enough to show it, as in a
    // plain edit without a horizontal scroll bar; the vertical one is always there.
    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    SendScintilla(SCI_SETXCARETPOLICY, static_cast<unsigned long>(CARET_SLOP | CARET_EVEN), 0L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The style draws the scroll bar's track with a line along its edge that
    // falls between pixels at scales such as 1.5; a strip a pixel wide over
    // that edge always covers one.
    m_trackEdge = new QWidget(verticalScrollBar());
    m_trackEdge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_trackEdge->setAutoFillBackground(true);
    QPalette edge = m_trackEdge->palette();
    edge.setColor(QPalette::Window, palette().color(QPalette::Window).darker(122));
    m_trackEdge->setPalette(edge);
    verticalScrollBar()->installEventFilter(this);

    // The editor's own notice after a change has its accessibility support
    // count the characters from the start of the text, a pass over a whole
    // list for each key: the box takes the notices before changes instead,
    // which that support leaves alone, and its own accessible interface.
    static const bool accessible = (QAccessible::installFactory(ValueBoxAccessible::Factory), true);
    static_cast<void>(accessible);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE));
    SendScintilla(SCI_SETCOMMANDEVENTS, 0UL);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) { OnChangeAhead(position, type, length); });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { OnUpdateUi(); });
}

int ValueBox::OffsetOf(long position) const
{
    if (!(SendScintilla(SCI_GETLINECHARACTERINDEX) & SC_LINECHARACTERINDEX_UTF16))
        SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, static_cast<unsigned long>(SC_LINECHARACTERINDEX_UTF16));
    const long line = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return static_cast<int>(
        SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), static_cast<long>(SC_LINECHARACTERINDEX_UTF16)) +
        SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position));
}

long ValueBox::PositionOf(int offset) const
{
    // Offsets past the end name the end.
    const long length = SendScintilla(SCI_GETLENGTH);
    if (offset >= OffsetOf(length))
        return length;
    const long line = SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(std::max(offset, 0)),
                                    static_cast<long>(SC_LINECHARACTERINDEX_UTF16));
    const long start = SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long into = std::max(offset, 0) -
                      SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), static_cast<long>(SC_LINECHARACTERINDEX_UTF16));
    const long position = SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(start), into);
    // An offset between the halves of a surrogate pair names the character.
    if (position == 0 && into > 0)
        return SendScintilla(SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(start), into - 1);
    return position;
}

void ValueBox::OnChangeAhead(int position, int type, int length)
{
    m_changed = true;
    if (!m_finishQueued) {
        m_finishQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_finishQueued = false;
                FinishChanges();
            },
            Qt::QueuedConnection);
    }
    // Nobody listens while no assistive tool runs.
    if (!QAccessible::isActive())
        return;
    TakeInsertedText();
    if (type & SC_MOD_BEFOREINSERT)
        m_insertAhead = InsertAhead{position, length, OffsetOf(position)};
    else if (type & SC_MOD_BEFOREDELETE)
        m_textEvents.push_back({false, OffsetOf(position), QsciScintilla::text(position, position + length)});
}

// The notice ahead of an insert does not carry its text; the text stands in
// the box once the insert is made, until the next change.
void ValueBox::TakeInsertedText()
{
    if (!m_insertAhead)
        return;
    const InsertAhead insert = *m_insertAhead;
    m_insertAhead.reset();
    m_textEvents.push_back({true, insert.offset, QsciScintilla::text(insert.position, insert.position + insert.length)});
}

void ValueBox::FinishChanges()
{
    if (!m_changed)
        return;
    m_changed = false;
    TakeInsertedText();
    const std::vector<TextEvent> events = std::exchange(m_textEvents, {});
    emit textChanged();
    for (const TextEvent& change : events) {
        if (change.inserted) {
            QAccessibleTextInsertEvent event(this, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(this, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        }
    }
    OnUpdateUi();
}

void ValueBox::OnUpdateUi()
{
    if (!QAccessible::isActive())
        return;
    const int caret = OffsetOf(SendScintilla(SCI_GETCURRENTPOS));
    if (caret == m_caretOffset)
        return;
    m_caretOffset = caret;
    QAccessibleTextCursorEvent event(this, caret);
    QAccessible::updateAccessibility(&event);
}

bool ValueBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() && event->type() == QEvent::Resize)
        m_trackEdge->setGeometry(0, 0, 1, verticalScrollBar()->height());
    return QsciScintilla::eventFilter(watched, event);
}

bool ValueBox::event(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QsciScintilla::event(event);
    PaintFrame();
    return true;
}

void ValueBox::PaintFrame()
{
    QPainter painter(this);
    // Filled strips a pixel wide always cover a device pixel, where lines
    // along the box's edge can fall between pixels at scales such as 1.5.
    const QColor colour = hasFocus() ? palette().color(QPalette::Highlight)
                                     : palette().color(QPalette::Window).darker(140).lighter(108);
    const int width = frameWidth();
    const QRect box = rect();
    painter.fillRect(QRect(box.left(), box.top(), box.width(), width), colour);
    painter.fillRect(QRect(box.left(), box.bottom() - width + 1, box.width(), width), colour);
    painter.fillRect(QRect(box.left(), box.top(), width, box.height()), colour);
    painter.fillRect(QRect(box.right() - width + 1, box.top(), width, box.height()), colour);
}

void ValueBox::focusInEvent(QFocusEvent* event)
{
    QsciScintilla::focusInEvent(event);
    update();
}

void ValueBox::focusOutEvent(QFocusEvent* event)
{
    QsciScintilla::focusOutEvent(event);
    update();
}

void ValueBox::inputMethodEvent(QInputMethodEvent* event)
{
    QsciScintilla::inputMethodEvent(event);
    FinishChanges();
}

std::string_view ValueBox::Text() const
{
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH))};
}

bool ValueBox::Shows(std::string_view text) const
{
    const std::string_view shown = Text();
    std::size_t at = 0;
    bool same = true;
    WithLfLineEnds(text, [&](std::string_view run) {
        same = same && at <= shown.size() && shown.substr(at, run.size()) == run;
        at += run.size();
    });
    return same && at == shown.size();
}

void ValueBox::Write(std::string_view text)
{
    if (!Shows(text)) {
        // The text and its line index take up to twice its size, and Scintilla
        // would swallow a failed allocation half way: fail before the old text goes.
        ClaimRoomFor(2 * text.size());
        // The old text goes for good, so nothing is kept for undoing it.
        SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
        SendScintilla(SCI_CLEARALL);
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size()));
        std::string piece;
        const auto flush = [this, &piece] {
            SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
            piece.clear();
        };
        WithLfLineEnds(text, [&](std::string_view run) {
            piece += run;
            if (piece.size() >= kPiece)
                flush();
        });
        flush();
        SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0L);
    FinishChanges();
}

bool ValueBox::focusNextPrevChild(bool next)
{
    // The editor keeps Tab for itself; in the form it moves to the next control.
    return QWidget::focusNextPrevChild(next);
}

template <class Action>
void ValueBox::Guarded(Action action)
{
    try {
        action();
        FinishChanges();
        m_busy.reset();
    } catch (const std::bad_alloc&) {
        FinishChanges();
        m_busy.reset();
        CurrentDialogs().warning(this, QStringLiteral("Not enough memory to paste the text."));
    }
}

void ValueBox::ClaimRoomFor(std::size_t size) const
{
    // The text may move once as it grows.
    void* volatile room = std::malloc(size + Text().size());
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

// The clipboard's text goes in by pieces, so that beside the clipboard's copy
// only the box's text and the undo step grow by it.
void ValueBox::paste()
{
    Guarded([this] {
        const QString text = QGuiApplication::clipboard()->text();
        if (text.isEmpty())
            return;
        const BusyCursor busy(static_cast<std::size_t>(text.size()) >= kBusyTextSize);
        // The text, the undo step and the line index grow by about a byte a character each.
        ClaimRoomFor(3 * static_cast<std::size_t>(text.size()));
        SendScintilla(SCI_BEGINUNDOACTION);
        SendScintilla(SCI_REPLACESEL, "");
        // Pieces go in behind the caret, which moves once at the end.
        long at = SendScintilla(SCI_GETCURRENTPOS);
        for (qsizetype from = 0; from < text.size();) {
            qsizetype to = std::min(text.size(), from + static_cast<qsizetype>(kPiece));
            // A CR-LF or a surrogate pair is never cut in two.
            if (to < text.size() && (text[to - 1] == u'\r' || text[to - 1].isHighSurrogate()))
                --to;
            QByteArray piece = QStringView(text).sliced(from, to - from).toUtf8();
            char* end = piece.data();
            WithLfLineEnds(std::string_view(piece.constData(), static_cast<std::size_t>(piece.size())),
                           [&end](std::string_view run) {
                               std::memmove(end, run.data(), run.size());
                               end += run.size();
                           });
            SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
            at += SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(end - piece.constData()), piece.constData());
            from = to;
        }
        SendScintilla(SCI_ENDUNDOACTION);
        SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(at));
        FinishChanges();
    });
}

void ValueBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    Guarded([this, event] { QsciScintilla::keyPressEvent(event); });
}

// The middle button pastes the selection.
void ValueBox::mousePressEvent(QMouseEvent* event)
{
    Guarded([this, event] { QsciScintilla::mousePressEvent(event); });
}

void ValueBox::dropEvent(QDropEvent* event)
{
    Guarded([this, event] { QsciScintilla::dropEvent(event); });
}

// The selection pasted by the middle button and text dropped pass here before
// the box changes.
QByteArray ValueBox::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    const auto size = static_cast<std::size_t>(text.size());
    if (size >= kBusyTextSize && !m_busy)
        m_busy.emplace(true);
    // Scintilla copies the text twice more on its way in, then the box's text,
    // the undo step and the line index grow by it.
    ClaimRoomFor(5 * size);
    return text;
}

} // namespace lomarek
