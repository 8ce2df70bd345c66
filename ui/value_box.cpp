#include "value_box.h"

#include <QMimeData>

#include <cstdlib>
#include <new>

#include "dialogs.h"

namespace lomarek {

ValueBox::ValueBox(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setPaper(palette().color(QPalette::Base));
    setColor(palette().color(QPalette::Text));
    // Long lines scroll with the caret, just far enough to show it, as in a
    // plain edit without a horizontal scroll bar; the vertical one is always there.
    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    SendScintilla(SCI_SETXCARETPOLICY, static_cast<unsigned long>(CARET_SLOP | CARET_EVEN), 0L);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

std::string_view ValueBox::Text() const
{
    const auto* text = static_cast<const char*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return {text, static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH))};
}

void ValueBox::Write(std::string_view text)
{
    if (text != Text()) {
        // The old text goes for good, so nothing is kept for undoing it.
        SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
        SendScintilla(SCI_CLEARALL);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
        SendScintilla(SCI_SETUNDOCOLLECTION, 1L);
    }
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_GOTOPOS, 0L);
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
        m_busy.reset();
    } catch (const std::bad_alloc&) {
        m_busy.reset();
        CurrentDialogs().warning(this, QStringLiteral("Not enough memory to paste the text."));
    }
}

void ValueBox::paste()
{
    Guarded([this] { QsciScintilla::paste(); });
}

void ValueBox::keyPressEvent(QKeyEvent* event)
{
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

// Every paste and drop passes here before the box changes.
QByteArray ValueBox::fromMimeData(const QMimeData* source, bool& rectangular) const
{
    QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    const auto size = static_cast<std::size_t>(text.size());
    if (size >= kBusyTextSize && !m_busy)
        m_busy.emplace(true);
    // On its way in the text is copied three more times, and the box's text,
    // its styles and its undo step grow by it; claiming that room first
    // refuses a paste that does not fit before anything has changed.
    void* volatile room = std::malloc(6 * size + 2 * Text().size());
    if (!room)
        throw std::bad_alloc();
    std::free(room);
    return text;
}

} // namespace lomarek
