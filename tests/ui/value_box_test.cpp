/*
 * Exercises the depth and age boxes of a started program the way a user would: typing, selecting
 * with keyboard and mouse, clipboard keys, the context menu, long lines, conversions with the
 * depth-to-age button, the busy cursor, a paste under an address-space cap, and what accessibility
 * tools see. Small helpers send raw Scintilla messages to read the caret, the horizontal offset
 * and the pixel point of a text position. The checks look at box texts, the clipboard, the
 * recorded warnings and, for accessibility, events caught by a global update handler.
 */
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>

#include <functional>

#include "ui_fixture.h"

namespace lomarek::testing {
namespace {

using ValueBoxTest = ProgramTest;

long Send(ValueBox* box, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    // Passes a raw Scintilla message straight through to the box.
    return box->SendScintilla(message, wParam, lParam);
}

long Caret(ValueBox* box)
{
    // The caret as a Scintilla position, counted in bytes from the start of the text.
    return Send(box, QsciScintilla::SCI_GETCURRENTPOS);
}

QPoint PointOf(ValueBox* box, long position)
{
    return {static_cast<int>(Send(box, QsciScintilla::SCI_POINTXFROMPOSITION, 0, position)),
            static_cast<int>(Send(box, QsciScintilla::SCI_POINTYFROMPOSITION, 0, position)) + 2};
}

// Opens the box's context menu as a right click on its selected text does and
// clicks an item; returns the menu's items.
QStringList ChooseFromContextMenu(ValueBox* box, const QString& item)
{
    QStringList items;
    // Queued before the menu opens, so it runs once the menu is up: either inside the menu's own
    // event loop or at the processEvents below.
    QTimer::singleShot(0, box, [&items, &item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If no menu is open, items stays empty.
        if (menu == nullptr)
            return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            // Separators have empty text and appear as empty items.
            items << action->text();
            if (action->text() == item)
                chosen = action;
        }
        if (chosen != nullptr)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
    // One position past the selection start is on selected text, so the menu is opened for the
    // selection.
    const QPoint at = PointOf(box, Send(box, QsciScintilla::SCI_GETSELECTIONSTART) + 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(box->viewport(), &event);
    QCoreApplication::processEvents();
    return items;
}

TEST_F(ValueBoxTest, TypingReturnTabAndUndo)
{
    Start();
    DepthBox()->setFocus();
    QTest::keyClicks(DepthBox(), "12.5");
    QTest::keyClick(DepthBox(), Qt::Key_Return);
    QTest::keyClicks(DepthBox(), "-3");
    QTest::keyClick(DepthBox(), Qt::Key_Enter);
    // Keypad Enter ends a line just as Return does.
    EXPECT_EQ(DepthBox()->text(), "12.5\n-3\n");
    // The caret stands at the end of the 8 characters.
    EXPECT_EQ(Caret(DepthBox()), 8);

    QTest::keyClick(DepthBox(), Qt::Key_Z, Qt::ControlModifier);
    // A single undo removes all of the typing, both lines included.
    EXPECT_EQ(DepthBox()->text(), "");
    QTest::keyClick(DepthBox(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DepthBox()->text(), "12.5\n-3\n");

    // Tab leaves the box for the next control instead of inserting a tab.
    QTest::keyClick(DepthBox(), Qt::Key_Tab);
    EXPECT_EQ(DepthBox()->text(), "12.5\n-3\n");
    EXPECT_TRUE(AgeBox()->hasFocus());
}

TEST_F(ValueBoxTest, SelectionByKeyboardAndMouse)
{
    Start();
    DepthBox()->setFocus();
    QTest::keyClicks(DepthBox(), "100.5");
    QTest::keyClick(DepthBox(), Qt::Key_Return);
    QTest::keyClicks(DepthBox(), "7");
    // From the end of the second line, Shift+Home selects only "7".
    QTest::keyClick(DepthBox(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(DepthBox()->selectedText(), "7");
    // Shift+Up moves the caret to position 0 and extends the selection over the first line.
    QTest::keyClick(DepthBox(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(DepthBox()->selectedText(), "100.5\n7");

    // A press inside a selection would start dragging it; this one starts a new selection.
    QTest::keyClick(DepthBox(), Qt::Key_End, Qt::ControlModifier);
    QWidget* area = DepthBox()->viewport();
    // Pressing at position 1 and dragging to 4 selects the three characters in between, "00." of
    // "100.5".
    QTest::mousePress(area, Qt::LeftButton, {}, PointOf(DepthBox(), 1));
    QTest::mouseMove(area, PointOf(DepthBox(), 4));
    QTest::mouseRelease(area, Qt::LeftButton, {}, PointOf(DepthBox(), 4));
    EXPECT_EQ(DepthBox()->selectedText(), "00.");
}

TEST_F(ValueBoxTest, ClipboardKeys)
{
    struct Row {
        const char* name;
        QKeyCombination key;
        QString copied;    // the clipboard before
        QString text;      // the box afterwards
        QString clipboard; // the clipboard afterwards
    };
    // Every row starts with "2.5" selected on the second line of "1\n2.5".
    const Row rows[] = {
        {"cut", Qt::ControlModifier | Qt::Key_X, "4", "1\n", "2.5"},
        {"cut with Shift+Delete", Qt::ShiftModifier | Qt::Key_Delete, "4", "1\n", "2.5"},
        {"copy", Qt::ControlModifier | Qt::Key_C, "4", "1\n2.5", "2.5"},
        {"copy with Ctrl+Insert", Qt::ControlModifier | Qt::Key_Insert, "4", "1\n2.5", "2.5"},
        {"nothing to paste", Qt::ControlModifier | Qt::Key_V, "", "1\n2.5", ""},
        {"paste", Qt::ControlModifier | Qt::Key_V, "4\r\n5\r6", "1\n4\n5\n6", "4\r\n5\r6"},
        {"paste with Shift+Insert", Qt::ShiftModifier | Qt::Key_Insert, "4\r\n5\r6", "1\n4\n5\n6", "4\r\n5\r6"},
    };
    Start();
    for (const Row& row : rows) {
        DepthBox()->setText("1\n2.5");
        DepthBox()->setFocus();
        QTest::keyClick(DepthBox(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(DepthBox(), Qt::Key_Home, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(row.copied);
        // key() and keyboardModifiers() split the combination into the two arguments keyClick
        // takes.
        QTest::keyClick(DepthBox(), row.key.key(), row.key.keyboardModifiers());
        // Pasting turns CR LF and lone CR into LF, so "4\r\n5\r6" goes in as "4\n5\n6".
        EXPECT_EQ(DepthBox()->text(), row.text) << row.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.clipboard) << row.name;
    }

    // A paste is one step to undo, and the caret stands after it.
    QTest::keyClick(DepthBox(), Qt::Key_Z, Qt::ControlModifier);
    // The last row was a paste, and one undo brings back "2.5".
    EXPECT_EQ(DepthBox()->text(), "1\n2.5");
    QTest::keyClick(DepthBox(), Qt::Key_Y, Qt::ControlModifier);
    // Redo puts the caret after the pasted text; "1\n4\n5\n6" is 7 characters long.
    EXPECT_EQ(Caret(DepthBox()), 7);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ValueBoxTest, ContextMenuActions)
{
    struct Row {
        const char* item;
        QString text;
        QString clipboard;
    };
    const Row rows[] = {
        {"Cu&t", "1\n", "2.5"},
        {"&Copy", "1\n2.5", "2.5"},
        {"&Paste", "1\n9", "9"},
        {"Delete", "1\n", "9"},
        {"Select All", "1\n2.5", "9"},
        {"&Undo", "1\n2", "9"},
    };
    Start();
    for (const Row& row : rows) {
        // setText first and typing ".5" after, so an undo has only the typing to remove.
        DepthBox()->setText("1\n2");
        DepthBox()->setFocus();
        QTest::keyClick(DepthBox(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(DepthBox(), ".5");
        // Three Shift+Left presses select "2.5".
        QTest::keyClick(DepthBox(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(DepthBox(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(DepthBox(), Qt::Key_Left, Qt::ShiftModifier);
        // "9" on the clipboard shows which rows pasted and which left the clipboard alone.
        QGuiApplication::clipboard()->setText("9");
        const QStringList items = ChooseFromContextMenu(DepthBox(), row.item);
        // The empty entries are the two separators.
        EXPECT_EQ(items, (QStringList{"&Undo", "&Redo", "", "Cu&t", "&Copy", "&Paste", "Delete", "", "Select All"}))
            << row.item;
        // Undo removes only the typed ".5" and leaves setText's text; Delete and Select All keep
        // the clipboard at "9".
        EXPECT_EQ(DepthBox()->text(), row.text) << row.item;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.clipboard) << row.item;
    }
}

// Lines longer than the box scroll sideways with the caret; there is no
// horizontal scroll bar, and a write puts the caret and the view back at the start.
TEST_F(ValueBoxTest, LongLinesScrollWithTheCaret)
{
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    // 202 characters on one line, wider than the box.
    const QString wide = "1." + QString(200, '5');
    DepthBox()->setFocus();
    QTest::keyClicks(DepthBox(), wide);
    // A positive x offset means the view scrolled sideways to follow the caret.
    EXPECT_GT(Send(DepthBox(), QsciScintilla::SCI_GETXOFFSET), 0);
    EXPECT_FALSE(DepthBox()->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(DepthBox()->verticalScrollBar()->isVisible());

    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(DepthBox()->text(), wide); // 202 characters: left alone
    // Because the text was not written back, the view keeps its sideways scroll.
    EXPECT_GT(Send(DepthBox(), QsciScintilla::SCI_GETXOFFSET), 0);
    // Linear interpolation between depth 1 at age 1 and depth 2 at age 4 gives 1 + 0.5556 × 3 ≈
    // 2.666667.
    EXPECT_EQ(AgeBox()->text(), "2.666667\n");

    // Each Return adds a line end, so 60 lines of 4 characters bring the text to 442 characters,
    // past the 256 at which it is written back.
    for (int k = 0; k < 60; ++k)
        QTest::keyClicks(DepthBox(), "\r0.5");
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(Caret(DepthBox()), 0);
    EXPECT_EQ(Send(DepthBox(), QsciScintilla::SCI_GETXOFFSET), 0);
    EXPECT_EQ(Send(DepthBox(), QsciScintilla::SCI_GETFIRSTVISIBLELINE), 0);
    // Writing back also clears the undo history.
    EXPECT_FALSE(DepthBox()->isUndoAvailable());
}

// A short text equal to the box's is not written back: the caret and the undo
// steps stay. A text of 256 characters or more is written back.
TEST_F(ValueBoxTest, PushLeavesShortEqualTextsAlone)
{
    struct Row {
        const char* name;
        int lines;
        bool written;
    };
    // Each line is "0.5" and a line end, 4 characters: 3 lines make 12, and 64 lines make exactly
    // 256.
    const Row rows[] = {{"short", 3, false}, {"256 characters", 64, true}};
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    for (const Row& row : rows) {
        DepthBox()->setText("");
        DepthBox()->setFocus();
        for (int k = 0; k < row.lines; ++k)
            QTest::keyClicks(DepthBox(), "0.5\r");
        const long end = Caret(DepthBox());
        ASSERT_EQ(end, 4 * row.lines) << row.name;
        Click("IDC_DEPTH_TO_AGE");
        // An unwritten box keeps its caret at the end, while a written one moves it to 0.
        EXPECT_EQ(Caret(DepthBox()), row.written ? 0 : end) << row.name;
        EXPECT_EQ(DepthBox()->isUndoAvailable(), !row.written) << row.name;
        // A depth of 0.5 maps to age 0.5, shown with six decimals, once for each line.
        EXPECT_EQ(AgeBox()->text().count("0.500000\n"), row.lines) << row.name;
        // The age box is written either way, so its caret is at 0.
        EXPECT_EQ(Caret(AgeBox()), 0) << row.name;
    }
}

// The busy cursor shows while a long list goes through, and only then.
TEST_F(ValueBoxTest, BusyCursorForLongLists)
{
    struct Row {
        const char* name;
        int lines;
        bool paste;
        bool busy;
    };
    // 150,000 lines of 9 characters make 1,350,000 characters, while 1000 lines make 9000.
    const Row rows[] = {
        {"short convert", 1000, false, false},
        {"long convert", 150'000, false, true},
        {"short paste", 1000, true, false},
        {"long paste", 150'000, true, true},
    };
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    for (const Row& row : rows) {
        const QString list = QString("1.250000\n").repeated(row.lines);
        // A paste changes the depth box and a conversion changes the age box; the one that changes
        // is watched.
        ValueBox* changed = row.paste ? DepthBox() : AgeBox();
        std::vector<bool> busy;
        // At each text change, notes whether the wait cursor is the override cursor.
        const auto connection = QObject::connect(changed, &QsciScintilla::textChanged, [&busy] {
            busy.push_back(QGuiApplication::overrideCursor() != nullptr &&
                           QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
        DepthBox()->setFocus();
        if (row.paste) {
            QGuiApplication::clipboard()->setText(list);
            QTest::keyClick(DepthBox(), Qt::Key_V, Qt::ControlModifier);
        } else {
            // Write fills the depth box before the conversion; in these rows the depth box is not
            // watched.
            DepthBox()->Write(list.toStdString());
            Click("IDC_DEPTH_TO_AGE");
        }
        QObject::disconnect(connection);
        // Exactly one text change, with the busy cursor only in the long rows.
        EXPECT_EQ(busy, std::vector<bool>{row.busy}) << row.name;
        // No override cursor is left behind afterwards.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << row.name;
        // Empties the depth box so the next row starts from an empty box.
        DepthBox()->Write({});
    }
}

std::size_t AddressSpaceInUse()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // VmSize is given in kB, so the first field after the label, times 1024, gives bytes.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').front().toULongLong() * 1024;
    }
    // 0 when the file or the line is missing, which the test treats as a failure.
    return 0;
}

// With the address space capped, a paste that does not fit is refused with a
// message and the box keeps its text; one that fits still goes in.
TEST_F(ValueBoxTest, APasteThatDoesNotFitIsRefused)
{
    Start();
    DepthBox()->setText("kept");
    DepthBox()->setFocus();
    // Ctrl+A selects "kept", so the paste would replace it.
    QTest::keyClick(DepthBox(), Qt::Key_A, Qt::ControlModifier);
    // 8 << 20 is 8,388,608 lines of 9 characters, 75,497,472 characters in all.
    QGuiApplication::clipboard()->setText(QString("1.250000\n").repeated(8 << 20)); // 72 MiB of text
    const std::size_t inUse = AddressSpaceInUse();
    ASSERT_GT(inUse, 0u);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &unlimited), 0);
    // Allows only 128 MiB above current use; keeping rlim_max lets the later setrlimit raise the
    // soft limit again.
    const rlimit capped{inUse + (128u << 20), unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    // This paste must fail for lack of memory and raise the one warning.
    QTest::keyClick(DepthBox(), Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText("2.5\n");
    // Ctrl+End collapses the selection, so the small paste is appended.
    QTest::keyClick(DepthBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(DepthBox(), Qt::Key_V, Qt::ControlModifier);
    // The cap is lifted before any check runs.
    setrlimit(RLIMIT_AS, &unlimited);
    EXPECT_EQ(warnings, (std::vector<QString>{"Not enough memory to paste the text."}));
    // The refused paste left "kept" in place, and the small paste added "2.5\n".
    EXPECT_EQ(DepthBox()->text(), "kept2.5\n");
}

// What an assistive tool reads and changes in a box, in UTF-16 offsets, and
// the changes and caret moves the box reports to it, also for an undo. The
// reports need Qt's accessibility on, as under a screen reader: ctest runs
// this test a second time on an accessibility bus of its own, where they are
// checked.
TEST_F(ValueBoxTest, AssistiveToolsReadAndChangeTheBox)
{
    Start();
    ValueBox* box = DepthBox();
    // installUpdateHandler takes a plain function pointer, so the lambda cannot capture anything
    // and reaches the box and the event list through these statics.
    static ValueBox* watched = nullptr;
    static std::vector<QString>* seen = nullptr;
    std::vector<QString> events;
    watched = box;
    seen = &events;
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->object() != watched)
            return;
        if (event->type() == QAccessible::TextInserted) {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            seen->push_back(QString("insert %1 %2").arg(inserted->changePosition()).arg(inserted->textInserted()));
        } else if (event->type() == QAccessible::TextRemoved) {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            seen->push_back(QString("remove %1 %2").arg(removed->changePosition()).arg(removed->textRemoved()));
        } else if (event->type() == QAccessible::TextCaretMoved) {
            seen->push_back(QString("caret %1").arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
        }
    });
    box->Write("1.5\n\xc3\xa9\xf0\x9d\x84\x9e 2\n3\n"); // an e with an accent, a G clef from beyond 16 bits
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    // Counted in UTF-16 units: 4 for "1.5\n", 1 for the e, 2 for the clef, 3 for " 2\n" and 2 for
    // "3\n".
    EXPECT_EQ(text->characterCount(), 12);
    // Offsets 4 to 9 cover the e, the clef's two units, the blank and the 2.
    EXPECT_EQ(text->text(4, 9), QString::fromUtf8("\xc3\xa9\xf0\x9d\x84\x9e 2"));
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(6, QAccessible::CharBoundary, &start, &end), QString::fromUtf8("\xf0\x9d\x84\x9e"));
    // Offset 6 is the clef's second unit, and the whole character, 5 to 7, is returned.
    EXPECT_EQ(std::pair(start, end), std::pair(5, 7));
    EXPECT_EQ(text->textAtOffset(6, QAccessible::LineBoundary, &start, &end), QString::fromUtf8("\xc3\xa9\xf0\x9d\x84\x9e 2\n"));
    // Line ranges include the line end, so this line runs from 4 to 10.
    EXPECT_EQ(std::pair(start, end), std::pair(4, 10));
    EXPECT_EQ(text->textBeforeOffset(6, QAccessible::LineBoundary, &start, &end), "1.5\n");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 4));
    EXPECT_EQ(text->textAfterOffset(6, QAccessible::LineBoundary, &start, &end), "3\n");
    EXPECT_EQ(std::pair(start, end), std::pair(10, 12));
    EXPECT_EQ(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), "1");

    // Offset 10 is the start of the "3" line, so the new line goes in before it.
    accessible->editableTextInterface()->insertText(10, "2.5\n");
    EXPECT_EQ(box->text(), QString::fromUtf8("1.5\n\xc3\xa9\xf0\x9d\x84\x9e 2\n2.5\n3\n"));
    text->setCursorPosition(15);
    // Scintilla counts bytes: the 10 units before offset 10 take 13 bytes, since the e takes 2 and
    // the clef 4, and the next 5 units are ASCII, giving 18.
    EXPECT_EQ(box->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), 18);
    EXPECT_EQ(text->cursorPosition(), 15);

    // Flushes pending events and drops those from Write and insertText, so only the typing below
    // is recorded.
    QCoreApplication::processEvents();
    events.clear();
    const bool listening = QAccessible::isActive();
    box->setFocus();
    // Typed at offset 15, after the last "3": 7 goes in at 15, then 5 at 16.
    QTest::keyClicks(box, "75");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    // The first undo puts back the 5 that Backspace removed; the second removes the typed "75" as
    // one step, reported as two removals and one caret move.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Removes the handler while the statics still point at this test's box and list.
    QAccessible::installUpdateHandler(nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8("1.5\n\xc3\xa9\xf0\x9d\x84\x9e 2\n2.5\n3\n"));
    // On the accessibility bus that ctest provides, accessibility must be on.
    EXPECT_TRUE(listening || !qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    // With accessibility off no events are sent, so the list is only checked when it is on.
    if (!listening)
        return;
    EXPECT_EQ(events, (std::vector<QString>{"insert 15 7", "caret 16", "insert 16 5", "caret 17", "remove 16 5",
                                            "caret 16", "insert 16 5", "caret 17", "remove 16 5", "remove 15 7",
                                            "caret 15"}));
}

} // namespace
} // namespace lomarek::testing
