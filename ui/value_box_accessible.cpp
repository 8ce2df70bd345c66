/*
 * Answers assistive tools' questions about a ValueBox and applies their edits, turning their
 * UTF-16 offsets into the editor's byte positions and back through the box's PositionOf and
 * OffsetOf. Boundary queries share two helpers: UnitAt finds the byte range of a character, word
 * or line at a position, and Unit turns that range into offsets and text. Edits go to the editor
 * as Scintilla messages only while the box is not read-only; the box's own change notices then
 * report them to the tools. ValueBox's constructor installs Factory once, and Qt asks it for an
 * interface for each box.
 */
#include "value_box_accessible.h"

#include <QFontMetrics>

#include <algorithm>

#include "value_box.h"

namespace lomarek {

ValueBoxAccessible::ValueBoxAccessible(ValueBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

QAccessibleInterface* ValueBoxAccessible::Factory(const QString& className, QObject* object)
{
    // The class name is matched with its namespace, as Qt reports it; any other object gets null,
    // which leaves it to Qt's other factories.
    if (className == QLatin1String("lomarek::ValueBox") && object != nullptr && object->isWidgetType())
        return new ValueBoxAccessible(static_cast<ValueBox*>(object));
    return nullptr;
}

ValueBox* ValueBoxAccessible::box() const
{
    // Factory builds this interface only for ValueBox widgets, so the cast holds.
    return static_cast<ValueBox*>(widget());
}

long ValueBoxAccessible::Length() const
{
    // A count of bytes, not characters; characterCount turns it into UTF-16 units.
    return box()->SendScintilla(QsciScintilla::SCI_GETLENGTH);
}

void* ValueBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ValueBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    // Both flags follow the box's read-only setting at the moment the state is asked for.
    state.editable = !box()->isReadOnly();
    state.readOnly = box()->isReadOnly();
    return state;
}

// The whole list is no name: the label that is the box's buddy names it.
QString ValueBoxAccessible::text(QAccessible::Text t) const
{
    return QAccessibleWidget::text(t);
}

void ValueBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only Scintilla's main selection is reported, as index 0, and an empty one counts as none, so
    // any other index, or no selection, leaves both offsets at 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = box()->OffsetOf(box()->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    *endOffset = box()->OffsetOf(box()->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
}

int ValueBoxAccessible::selectionCount() const
{
    return box()->SendScintilla(QsciScintilla::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

void ValueBoxAccessible::addSelection(int startOffset, int endOffset)
{
    // With a single selection, adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void ValueBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        box()->SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, box()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
}

void ValueBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        box()->SendScintilla(QsciScintilla::SCI_SETSEL, box()->PositionOf(startOffset), box()->PositionOf(endOffset));
}

int ValueBoxAccessible::cursorPosition() const
{
    return box()->OffsetOf(box()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS));
}

void ValueBoxAccessible::setCursorPosition(int position)
{
    box()->SendScintilla(QsciScintilla::SCI_GOTOPOS, box()->PositionOf(position));
}

QString ValueBoxAccessible::text(int startOffset, int endOffset) const
{
    const long start = box()->PositionOf(startOffset);
    const long end = box()->PositionOf(endOffset);
    // A reversed or empty range yields an empty string.
    if (end <= start)
        return {};
    return box()->QsciScintilla::text(static_cast<int>(start), static_cast<int>(end));
}

bool ValueBoxAccessible::UnitAt(long position, QAccessible::TextBoundaryType boundaryType, long* start, long* end) const
{
    ValueBox* const b = box();
    switch (boundaryType) {
    // The range covers every byte of the character, so a character of three UTF-8 bytes at
    // position 4 gives 4 to 7.
    case QAccessible::CharBoundary:
        *start = position;
        *end = b->SendScintilla(QsciScintilla::SCI_POSITIONAFTER, position);
        break;
    case QAccessible::WordBoundary:
        *start = b->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, position, 1L);
        *end = b->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, position, 1L);
        break;
    // Each value stands on a line of its own: a sentence, a paragraph and a
    // line are the same.
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        const long line = b->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position);
        *start = b->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
        // Scintilla answers -1 for the line after the last, so the last line runs to the text's
        // length; every other line's range includes its LF.
        const long next = b->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1);
        *end = next < 0 ? Length() : next;
        break;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = Length();
        break;
    }
    // An empty range, as on the empty line after a final LF or at the very end for characters, is
    // no unit.
    return *end > *start;
}

QString ValueBoxAccessible::Unit(long start, long end, int* startOffset, int* endOffset) const
{
    *startOffset = box()->OffsetOf(start);
    *endOffset = box()->OffsetOf(end);
    return box()->QsciScintilla::text(static_cast<int>(start), static_cast<int>(end));
}

QString ValueBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    // The offset equal to the count is allowed, since the caret can stand at the end.
    if (offset < 0 || offset > count)
        return {};
    long start = 0;
    long end = 0;
    // At the end of the text the last unit counts, as for the box's caret.
    const long position = box()->PositionOf(offset == count && offset > 0 && boundaryType == QAccessible::CharBoundary
                                                ? offset - 1
                                                : offset);
    if (!UnitAt(position, boundaryType, &start, &end))
        return {};
    return Unit(start, end, startOffset, endOffset);
}

QString ValueBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset <= 0 || offset > characterCount())
        return {};
    long start = 0;
    long end = 0;
    const long position = box()->PositionOf(offset);
    // Where no unit stands at the offset, as between words, the search for the one before starts
    // from the offset itself; for lines UnitAt has already set the line's start.
    if (!UnitAt(position, boundaryType, &start, &end) && boundaryType != QAccessible::LineBoundary)
        start = position;
    if (start <= 0)
        return {};
    // Steps back one whole character from the unit's start and takes the unit that holds it.
    const long before = box()->SendScintilla(QsciScintilla::SCI_POSITIONBEFORE, start);
    if (!UnitAt(before, boundaryType, &start, &end))
        return {};
    return Unit(start, end, startOffset, endOffset);
}

QString ValueBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset >= characterCount())
        return {};
    long start = 0;
    long end = 0;
    // A unit that reaches the text's end has nothing after it.
    if (!UnitAt(box()->PositionOf(offset), boundaryType, &start, &end) || end >= Length())
        return {};
    // The next unit starts where this one ends: in "a\nb", the line at offset 0 spans 0 to 2, and
    // the line after it is "b", from 2 to 3.
    if (!UnitAt(end, boundaryType, &start, &end))
        return {};
    return Unit(start, end, startOffset, endOffset);
}

int ValueBoxAccessible::characterCount() const
{
    // The first call builds the UTF-16 line index, through OffsetOf.
    return box()->OffsetOf(Length());
}

QRect ValueBoxAccessible::characterRect(int offset) const
{
    ValueBox* const b = box();
    const long position = b->PositionOf(offset);
    const long after = b->SendScintilla(QsciScintilla::SCI_POSITIONAFTER, position);
    const int x = static_cast<int>(b->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = static_cast<int>(b->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, position));
    const int right = static_cast<int>(b->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, after));
    const long line = b->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, position);
    const int height = static_cast<int>(b->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, line));
    // The next character's x gives the width; at a line's end the next character sits on the next
    // line, not to the right, so the font's average width stands in.
    const int width = right > x ? right - x : QFontMetrics(b->font()).averageCharWidth();
    // Scintilla's points are relative to the viewport; tools want screen coordinates.
    return QRect(b->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int ValueBoxAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint at = box()->viewport()->mapFromGlobal(point);
    const long position =
        box()->SendScintilla(QsciScintilla::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(at.x()), at.y());
    // A point that is not close to any text yields -1 from Scintilla and -1 here.
    return position < 0 ? -1 : box()->OffsetOf(position);
}

void ValueBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second argument is the range's primary end, so the start stays in view when the whole
    // range does not fit.
    box()->SendScintilla(QsciScintilla::SCI_SCROLLRANGE, box()->PositionOf(endIndex), box()->PositionOf(startIndex));
}

// The box has one font and no styles: the whole text has the same attributes.
QString ValueBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    const QFont font = box()->font();
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;").arg(font.family()).arg(font.pointSize());
}

void ValueBoxAccessible::deleteText(int startOffset, int endOffset)
{
    const long start = box()->PositionOf(startOffset);
    const long end = box()->PositionOf(endOffset);
    // The box hears of this deletion before it is made and tells assistive tools once it is done.
    if (!box()->isReadOnly() && end > start)
        box()->SendScintilla(QsciScintilla::SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
}

void ValueBoxAccessible::insertText(int offset, const QString& text)
{
    if (!box()->isReadOnly())
        box()->SendScintilla(QsciScintilla::SCI_INSERTTEXT, box()->PositionOf(offset), text.toUtf8().constData());
}

void ValueBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (box()->isReadOnly())
        return;
    const QByteArray bytes = text.toUtf8();
    box()->SendScintilla(QsciScintilla::SCI_SETTARGETRANGE, static_cast<unsigned long>(box()->PositionOf(startOffset)),
                         box()->PositionOf(endOffset));
    // The length passed is the UTF-8 byte count, which may differ from the QString's length.
    box()->SendScintilla(QsciScintilla::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
}

} // namespace lomarek
