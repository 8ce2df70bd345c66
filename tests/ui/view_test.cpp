/*
 * Tests for the main form of a depth-age conversion program, each driving it through the test
 * fixture: start it, work its path box, method list, value boxes and buttons, then check the
 * loaded table, the box texts, the warnings shown and the stored settings. Start() builds the
 * window from whatever Store() put in the settings, and Close() writes the settings back so that
 * Stored() can read them. Warnings, file dialog filters, opened URLs and findings reports are
 * collected by the fixture into lists that each test inspects. A malloc and realloc that can be
 * told to fail make it possible to test a conversion that runs out of memory.
 */
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QMimeData>
#include <QStatusBar>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include "findings_dialog.h"
#include "lomarek/plot_surface.h"
#include "ui_fixture.h"

#if !defined(__SANITIZE_ADDRESS__)
#include <cerrno>
#include <cstddef>
#include <cstdint>

// Allocations of at least this many bytes fail while a test asks for it,
// as when the address space is used up; the sanitizers keep their own.
static std::size_t g_failingSize = SIZE_MAX;

// Both replacements hand ordinary requests to glibc's own allocator entry points, so only requests
// at or above g_failingSize behave differently.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

// Defined in the test program, this takes the place of the C library's malloc for every caller, Qt
// included. With g_failingSize at SIZE_MAX only a request of exactly SIZE_MAX bytes fails.
extern "C" void* malloc(std::size_t size)
{
    if (size >= g_failingSize) {
        // A failing malloc sets errno to ENOMEM, as the C library's does.
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

// Kept in step with malloc: a string or buffer that grows through realloc must hit the same limit,
// or the failure would depend on how the memory was obtained.
extern "C" void* realloc(void* block, std::size_t size)
{
    if (size >= g_failingSize) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(block, size);
}
#endif

namespace lomarek::testing {
namespace {

using ViewTest = ProgramTest;

// With empty settings the list offers exactly two fixed items in the order below, "linear" is
// chosen, and no table is loaded. Closing writes both settings, the path as an empty string.
TEST_F(ViewTest, FirstStartWithNothingStored)
{
    Start();
    EXPECT_EQ(MethodList()->currentText(), "linear");
    EXPECT_EQ(MethodList()->count(), 2);
    EXPECT_EQ(MethodList()->itemText(0), "cubic spline");
    EXPECT_EQ(MethodList()->itemText(1), "linear");
    EXPECT_FALSE(MethodList()->isEditable());
    EXPECT_EQ(PathBox()->text(), "");
    EXPECT_FALSE(view()->table().m_bTableLoaded);
    EXPECT_TRUE(warnings.empty());

    Close();
    EXPECT_EQ(Stored("InterpolationMethod"), QString("linear"));
    EXPECT_EQ(Stored("DepthAgeFile"), QString(""));
}

// The stored method "CUBIC" differs from the item text, yet it selects "cubic spline", and it is
// stored back under the item's own text. The stored path is loaded at start, before any edit, and
// gives three tie points.
TEST_F(ViewTest, StoredPathAndMethodComeBackBeforeTheFirstLoad)
{
    Store("InterpolationMethod", "CUBIC");
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    EXPECT_EQ(MethodList()->currentText(), "cubic spline");
    EXPECT_EQ(view()->methodText(), "cubic spline");
    EXPECT_EQ(PathBox()->text().toStdString(), table);
    EXPECT_TRUE(view()->table().m_bTableLoaded);
    EXPECT_EQ(view()->table().m_nPoints, 3u);
    Close();
    EXPECT_EQ(Stored("InterpolationMethod"), QString("cubic spline"));
}

// A stored method that matches no item, or an empty one, leaves nothing selected (index -1) and is
// stored back as an empty string.
TEST_F(ViewTest, StoredMethodsThatMatchNoItemOrAreEmpty)
{
    for (const QString& stored : {QString("quadratic"), QString("")}) {
        Store("InterpolationMethod", stored);
        Start();
        EXPECT_EQ(MethodList()->currentIndex(), -1) << stored.toStdString();
        EXPECT_EQ(view()->methodText(), "");
        Close();
        EXPECT_EQ(Stored("InterpolationMethod"), QString(""));
    }
}

// The table loads on every change to the text, not only when editing ends: with all but the last
// character typed nothing loads, the last key loads it, and Backspace or clearing the box unloads
// it again.
TEST_F(ViewTest, TypingAPathLoadsAsSoonAsItNamesATable)
{
    Start();
    const QString path = QString::fromStdString(table);
    PathBox()->setFocus();
    QTest::keyClicks(PathBox(), path.left(path.size() - 1));
    EXPECT_FALSE(view()->table().m_bTableLoaded);
    QTest::keyClicks(PathBox(), path.right(1));
    EXPECT_TRUE(view()->table().m_bTableLoaded);
    QTest::keyClick(PathBox(), Qt::Key_Backspace);
    EXPECT_FALSE(view()->table().m_bTableLoaded);
    PathBox()->clear();
    EXPECT_FALSE(view()->table().m_bTableLoaded);
    EXPECT_TRUE(warnings.empty());
}

// The tooltip either summarises a loaded table or gives the reason it failed to load. Each case's
// table is loaded exactly when its tip contains "tie points". The sample values show that depth
// and age are printed with the precision they were written in the file.
TEST_F(ViewTest, PathBoxTooltipTellsTheStateOfTheTable)
{
    Start();
    struct Case {
        const char* name;
        std::string path;
        QString tip;
    };
    const Case cases[] = {
        {"loaded", LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", "13 tie points, depth 0.00 to 6.30, age -57 to 9350"},
        {"one_warning", dir.Write("yr.txt", "5 1000 yr\n6 2000\n"),
         "2 tie points, depth 5 to 6, age 1000 to 2000; 1 warning: lomarek-convert --check shows it"},
        {"warnings", dir.Write("commas.txt", "0 0\n1, 100\n2 200\n"),
         "3 tie points, depth 0 to 2, age 0 to 200; 2 warnings: lomarek-convert --check shows them"},
        {"no_separator", dir.Write("semicolons.txt", "// d\n0 0\n1 1\n1;1\n"), "line 4 has no space, tab or comma"},
        {"one_row", dir.Write("single.txt", "0 0\n"), "fewer than two rows"},
        {"directory", dir.path().string(), "not a regular file"},
        {"missing", (dir.path() / "missing.txt").string(), "cannot be opened"},
        {"empty", "", "cannot be opened"},
    };
    // All cases reuse one started form, so each setText also has to replace whatever the previous
    // case loaded.
    for (const Case& c : cases) {
        PathBox()->setText(QString::fromStdString(c.path));
        EXPECT_EQ(PathBox()->toolTip(), c.tip) << c.name;
        EXPECT_EQ(view()->table().m_bTableLoaded, c.tip.contains("tie points")) << c.name;
    }
    EXPECT_TRUE(warnings.empty());
}

// The expected numbers fit tie points (0,0), (1,1) and (2,4). Linear depth 1.5 lies halfway
// between depths 1 and 2, giving age 1 + 0.5 × 3 = 2.5. Going back, age 2 lies a third of the way
// from 1 to 4, giving depth 1.333333.
TEST_F(ViewTest, ConvertsBothWaysWithBothMethods)
{
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    DepthBox()->setText("0.5\n1.5\n\n2.5");
    AgeBox()->setText("typed before");
    // The four input lines, one of them blank, give three result lines, and the text typed into
    // the age box beforehand is replaced.
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(AgeBox()->text(), "0.500000\n2.500000\nerror\n");
    // The box holds line feeds, while agesText() holds the same results with CR-LF line ends.
    EXPECT_EQ(view()->agesText(), "0.500000\r\n2.500000\r\nerror\r\n");

    // Changing the method changes the results of the next push for the same depths, in both
    // directions.
    ChooseMethod("cubic spline");
    EXPECT_EQ(view()->methodText(), "cubic spline");
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(AgeBox()->text(), "0.437500\n2.437500\nerror\n");

    AgeBox()->setText("2\n4");
    Click("IDC_AGE_TO_DEPTH");
    EXPECT_EQ(DepthBox()->text(), "1.425926\n2.000000\n");
    ChooseMethod("linear");
    Click("IDC_AGE_TO_DEPTH");
    EXPECT_EQ(DepthBox()->text(), "1.333333\n2.000000\n");

    // An empty depth list empties the age box without any warning.
    DepthBox()->clear();
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(AgeBox()->text(), "");
    EXPECT_TRUE(warnings.empty());
}

// Memory that runs out while the results are shown: a warning, no half
// list, and the next conversion works.
TEST_F(ViewTest, ConvertThatRunsOutOfMemoryWhileShowingTheResults)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer supplies its own allocator, which the malloc above cannot replace.
    GTEST_SKIP() << "allocation failures cannot be injected under the address sanitizer";
#else
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    constexpr std::size_t kLines = 20000;
    QString depths;
    for (std::size_t k = 0; k < kLines; ++k)
        depths += "1.5\n";
    DepthBox()->setText(depths);
    AgeBox()->setText("kept");
    // The results take 10 bytes a line: their text fits, but not the room
    // the box claims for its copy and line index.
    g_failingSize = kLines * 10 * 2;
    Click("IDC_DEPTH_TO_AGE");
    // Reset right after the push so that the test's own checks, and the fixture's cleanup,
    // allocate normally.
    g_failingSize = SIZE_MAX;
    EXPECT_EQ(warnings, (std::vector<QString>{"Not enough memory to convert the list."}));
    // A failed push leaves no part of the results: agesText() is empty and the box still shows its
    // earlier text.
    EXPECT_EQ(view()->agesText(), "");
    EXPECT_EQ(AgeBox()->text(), "kept");

    // After the failure the form still works: one more push converts and raises no further
    // warning.
    DepthBox()->setText("1.5");
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(AgeBox()->text(), "2.500000\n");
    EXPECT_EQ(warnings.size(), 1u);
#endif
}

// Without a table, each push raises the same warning and leaves both boxes as they were.
TEST_F(ViewTest, ConvertWithoutTableOrMethod)
{
    Start();
    DepthBox()->setText("1");
    AgeBox()->setText("kept");
    Click("IDC_DEPTH_TO_AGE");
    Click("IDC_AGE_TO_DEPTH");
    EXPECT_EQ(warnings, (std::vector<QString>{"Depth-Age Setting File Error", "Depth-Age Setting File Error"}));
    EXPECT_EQ(AgeBox()->text(), "kept");
    EXPECT_EQ(DepthBox()->text(), "1");

    // A table that was loaded and then lost is no table.
    PathBox()->setText(QString::fromStdString(table));
    EXPECT_TRUE(view()->table().m_bTableLoaded);
    // Naming a missing file unloads the table that had been loaded, so the next push warns a third
    // time.
    PathBox()->setText(QString::fromStdString(table) + ".missing");
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(warnings.size(), 3u);

    // Nothing selected: the output box only empties.
    PathBox()->setText(QString::fromStdString(table));
    // With the table loaded but no method selected, the push empties the output box and raises no
    // warning, so the count stays at three.
    MethodList()->setCurrentIndex(-1);
    Click("IDC_DEPTH_TO_AGE");
    EXPECT_EQ(AgeBox()->text(), "");
    EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(ViewTest, BrowseSetsThePathAndReloadsOnlyOnOk)
{
    Start();
    // nullopt stands for a cancelled dialog: the filter is recorded and the path box stays empty.
    nextFile = std::nullopt;
    Click("IDC_BROWSE");
    // The text files first, then every kind of table, then all files.
    EXPECT_EQ(fileDialogs,
              (std::vector<QString>{"|text file(*.txt);;table file(*.txt *.csv *.tsv *.dat *.tab);;All Files (*)"}));
    EXPECT_EQ(PathBox()->text(), "");

    // A chosen file sets the path box and loads the table at once.
    nextFile = QString::fromStdString(table);
    Click("IDC_BROWSE");
    EXPECT_EQ(PathBox()->text(), *nextFile);
    EXPECT_EQ(view()->table().m_nPoints, 3u);

    // The same file again is read again.
    dir.Write("table.txt", "0 0\n1 1\n2 4\n3 9\n");
    Click("IDC_BROWSE");
    EXPECT_EQ(view()->table().m_nPoints, 4u);

    // A cancelled dialog keeps both the path and the table that is already loaded.
    nextFile = std::nullopt;
    Click("IDC_BROWSE");
    EXPECT_EQ(view()->table().m_nPoints, 4u);
    EXPECT_EQ(PathBox()->text().toStdString(), table);
}

// Texts of 256 characters or more are written back by every push: a long
// path reloads its table after each conversion, a short one does not.
TEST_F(ViewTest, LongTextsAreWrittenBackByEveryPush)
{
    // A folder name of 250 characters pushes the full path past 256 characters; the assertion
    // below makes sure that it does.
    const std::string folder = (dir.path() / std::string(250, 'd')).string();
    std::filesystem::create_directories(folder);
    const std::string longPath = folder + "/table.txt";
    ASSERT_GE(longPath.size(), 256u);
    // The same steps run first with the short path and then with the long one, each in a fresh
    // start.
    for (const std::string& path : {table, longPath}) {
        std::ofstream(path) << "0 0\n1 1\n2 4\n";
        Start();
        PathBox()->setText(QString::fromStdString(path));
        ASSERT_EQ(view()->table().m_nPoints, 3u);
        // The row is appended after the load, so only a reload can bring the count to four.
        std::ofstream(path, std::ios::app) << "3 9\n";
        QString depths;
        // 60 lines of "1.25\n" make 300 characters, above the 256 limit, so the depth box is
        // written back too.
        for (int k = 0; k < 60; ++k)
            depths += "1.25\n";
        DepthBox()->setText(depths);
        // The caret is moved to the end so that a write-back can be seen: setting the text again
        // puts the caret at 0.
        DepthBox()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        Click("IDC_DEPTH_TO_AGE");
        const bool longOne = path == longPath;
        EXPECT_EQ(view()->table().m_nPoints, longOne ? 4u : 3u);
        EXPECT_EQ(DepthBox()->text(), depths);
        EXPECT_EQ(DepthBox()->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), 0); // 300 characters: written back
        // Depth 1.25 lies between tie points (1,1) and (2,4), giving 1 + 0.25 × 3 = 1.75 both with
        // and without the appended row (3,9). The reload therefore does not wipe the results.
        EXPECT_TRUE(AgeBox()->text().startsWith("1.750000\n")); // the reload keeps the results
        Close();
    }
}

// A text pasted into the path box keeps only its first line; the text that
// stood after the caret stays.
TEST_F(ViewTest, PastedPathKeepsItsFirstLine)
{
    const QString path = QString::fromStdString(table);
    struct Row {
        const char* name;
        QString before;
        int caret;
        QString pasted;
        QString after;
    };
    const Row rows[] = {
        {"line feed after a path", "", 0, path + "\n", path},
        {"CR-LF and more lines", "", 0, path + "\r\nsecond\r\n", path},
        {"carriage return alone", "", 0, path + "\rsecond", path},
        {"into the middle", "AB", 1, "x\ny\nz", "AxB"},
        {"line feed first", "AB", 2, "\nx", "AB"},
    };
    // One form serves every row, so each row resets the text and the caret before it pastes.
    Start();
    for (const Row& row : rows) {
        PathBox()->setText(row.before);
        PathBox()->setFocus();
        PathBox()->setCursorPosition(row.caret);
        QGuiApplication::clipboard()->setText(row.pasted);
        QTest::keyClick(PathBox(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(PathBox()->text(), row.after) << row.name;
        // The table is loaded only when the box ends up holding exactly the table's path.
        EXPECT_EQ(view()->table().m_bTableLoaded, row.after == path) << row.name;
    }
    Close();
    // Only the last row's result is stored, and that row leaves "AB".
    EXPECT_EQ(Stored("DepthAgeFile"), QString("AB"));
}

// A file dragged from a file manager and dropped anywhere on the form names
// the setting file; the boxes do not take its address as text.
TEST_F(ViewTest, DroppedFileSetsThePath)
{
    Start();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(table));
    // A drop is tried on each kind of target: the path box, the depth box's viewport (where a
    // scroll area receives its events), the plot, and the bare form.
    const std::pair<const char*, QWidget*> targets[] = {
        {"path box", PathBox()},
        {"depth box", DepthBox()->viewport()},
        {"plot", view()->plot()},
        {"form", view()},
    };
    for (const auto& [name, target] : targets) {
        PathBox()->clear();
        DepthBox()->setText("1");
        QMimeData data;
        // The URL list starts with a remote address, so the local file that follows is the one
        // that has to be picked. The text is set as well, so that a box which took text drops
        // would show it.
        data.setUrls({QUrl("https://www.tessavine.example/t.txt"), url});
        data.setText(url.toString());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Accepting the enter event is what lets the drop follow in a real drag.
        EXPECT_TRUE(enter.isAccepted()) << name;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted()) << name;
        EXPECT_EQ(PathBox()->text().toStdString(), table) << name;
        EXPECT_EQ(view()->table().m_nPoints, 3u) << name;
        EXPECT_EQ(DepthBox()->text(), "1") << name;
    }
}

// Each request for a new plot renders one frame, when the surface is painted.
TEST_F(ViewTest, OneFramePerPlotRequest)
{
    Start();
    int frames = 0;
    // The frame source counts every render, which shows when and how often frames are drawn.
    view()->plot()->SetFrameSource([&] {
        ++frames;
        return view()->CurrentFrame();
    });
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"path edited", [&] { PathBox()->setText(QString::fromStdString(table)); }},
        {"method chosen", [&] { ChooseMethod("cubic spline"); }},
        {"file chosen", [&] { nextFile = QString::fromStdString(table); Click("IDC_BROWSE"); }},
    };
    for (const auto& [name, request] : requests) {
        frames = 0;
        request();
        // The request itself renders nothing; drawing waits for the next paint.
        EXPECT_EQ(frames, 0) << name; // asked for, not drawn yet
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 0; })) << name;
        // Pending events are drained after the first frame, so a second queued paint would also
        // run and raise the count above one.
        QCoreApplication::processEvents();
        EXPECT_EQ(frames, 1) << name;
    }
}

TEST_F(ViewTest, SettingsAreWrittenAtExitOnly)
{
    Start();
    PathBox()->setText(QString::fromStdString(table));
    ChooseMethod("cubic spline");
    // An edit leaves the stored path unset (nullopt), which rules out any write before exit.
    EXPECT_EQ(Stored("DepthAgeFile"), std::nullopt);
    frame()->findChild<QAction*>("ID_APP_EXIT")->trigger();
    EXPECT_FALSE(frame()->isVisible());
    // The settings are checked only after the application object is destroyed.
    app.reset();
    EXPECT_EQ(Stored("InterpolationMethod"), QString("cubic spline"));
    EXPECT_EQ(Stored("DepthAgeFile"), QString::fromStdString(table));
}

TEST_F(ViewTest, NewDocumentRevertsPathAndMethod)
{
    Store("InterpolationMethod", "linear");
    Start();
    PathBox()->setText(QString::fromStdString(table));
    ChooseMethod("cubic spline");
    DepthBox()->setText("typed since the last pull");
    // Ctrl+N restores the stored method ("linear"), not the one chosen since; it also clears the
    // path, the table and the depth box, and keeps the plain window title.
    QTest::keyClick(frame(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(PathBox()->text(), "");
    EXPECT_EQ(MethodList()->currentText(), "linear");
    EXPECT_FALSE(view()->table().m_bTableLoaded);
    EXPECT_EQ(DepthBox()->text(), "");
    EXPECT_EQ(frame()->windowTitle(), "Lomarek");

    nextFile = QString::fromStdString(table);
    // Ctrl+O shows the document open dialog with its own filter, but opening the chosen file
    // neither changes the title nor fills the path box.
    QTest::keyClick(frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fileDialogs.back(), "Open|All Files (*.*)");
    EXPECT_EQ(frame()->windowTitle(), "Lomarek");
    EXPECT_EQ(PathBox()->text(), "");
}

TEST_F(ViewTest, ClipboardKeysWorkInTheBoxes)
{
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    DepthBox()->setText("1.5");
    Click("IDC_DEPTH_TO_AGE");
    AgeBox()->setFocus();
    // Ctrl+A then Ctrl+C copies the whole result, line feed included.
    QTest::keyClick(AgeBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(AgeBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2.500000\n");

    QGuiApplication::clipboard()->setText("0.25\n0.75\n");
    DepthBox()->setFocus();
    QTest::keyClick(DepthBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(DepthBox(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(DepthBox()->text(), "0.25\n0.75\n");
    // One undo takes back the whole paste, including the select-all it replaced.
    QTest::keyClick(DepthBox(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DepthBox()->text(), "1.5");
    // Ctrl+End moves to the end of the text, so Return appends a single line feed.
    QTest::keyClick(DepthBox(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(DepthBox(), Qt::Key_Return);
    EXPECT_EQ(DepthBox()->text(), "1.5\n");
}

TEST_F(ViewTest, HelpAndHomePageOpenOnce)
{
    Start();
    DepthBox()->setFocus();
    // F1 in a value box and the manual menu item open the same local file; the home page item
    // opens the view's own constant URL.
    QTest::keyClick(DepthBox(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_TRUE(urls.opened[0].isLocalFile());
    EXPECT_TRUE(urls.opened[0].toLocalFile().endsWith("/Lomarek.html"));
    frame()->findChild<QAction*>("ID_HELP_MANUAL")->trigger();
    EXPECT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(urls.opened[1], urls.opened[0]);
    frame()->findChild<QAction*>("ID_HELP_HOMEPAGE")->trigger();
    ASSERT_EQ(urls.opened.size(), 3u);
    EXPECT_EQ(urls.opened[2], QUrl(CLomarekView::kHomePage));
    EXPECT_TRUE(warnings.empty());
}

// A focused push button is pressed by Return and by Enter as well as by Space.
TEST_F(ViewTest, ReturnPressesTheFocusedButton)
{
    struct Row {
        const char* button;
        std::function<bool()> pressed;
    };
    const Row rows[] = {
        {"IDC_BROWSE", [this] { return fileDialogs.size() == 1; }},
        {"IDC_DEPTH_TO_AGE", [this] { return AgeBox()->text() == "2.500000\n"; }},
        {"IDC_AGE_TO_DEPTH", [this] { return DepthBox()->text() == "1.500000\n"; }},
    };
    // The stored table is loaded at each start. Depth 1.5 gives age 2.5, and age 2.5 gives depth 1
    // + (2.5 − 1) / 3 = 1.5.
    Store("DepthAgeFile", QString::fromStdString(table));
    // Three keys × three buttons make nine fresh starts, so an effect left by one press cannot
    // satisfy the next row.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        for (const Row& row : rows) {
            Start();
            DepthBox()->setText("1.5");
            AgeBox()->setText("2.5");
            auto* button = Control<QPushButton>(row.button);
            button->setFocus();
            QTest::keyClick(button, key);
            EXPECT_TRUE(row.pressed()) << row.button << " " << key;
            // The dialog list is cleared before the next start, because the browse row expects
            // exactly one dialog.
            fileDialogs.clear();
            Close();
        }
    }
}

// Every label shows its text whole, clear of the window's edge and of the
// other controls; a typical result fits a value box without scrolling.
TEST_F(ViewTest, TextsFitTheirControls)
{
    Start();
    const QRect form = view()->rect();
    const QList<QLabel*> labels = view()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);
    for (QLabel* label : labels) {
        const QRect box = label->geometry();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), box.width()) << label->text().toStdString();
        // Shrinking the form by one pixel on every side requires a gap of at least one pixel
        // between each label and the form's edge.
        EXPECT_TRUE(form.adjusted(1, 1, -1, -1).contains(box)) << label->text().toStdString();
        for (QWidget* control : view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != label && control->isVisible()) {
                // Widening the label by one pixel on each side requires a one-pixel gap on the
                // left and right from every other visible direct child.
                EXPECT_FALSE(box.adjusted(-1, 0, 1, 0).intersects(control->geometry()))
                    << label->text().toStdString() << " " << control->objectName().toStdString();
            }
        }
    }

    // A 13-character value; after End the caret has to sit at 13 with no horizontal offset, which
    // means it fits without scrolling.
    const QString result = "-12345.678901";
    for (ValueBox* box : {DepthBox(), AgeBox()}) {
        // Scintilla's text margins take width from the viewport, so they are added to the text's
        // width before comparing.
        const int margins = static_cast<int>(box->SendScintilla(QsciScintilla::SCI_GETMARGINLEFT) +
                                             box->SendScintilla(QsciScintilla::SCI_GETMARGINRIGHT));
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(result) + margins, box->viewport()->width());
        box->setText(result);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        EXPECT_EQ(box->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS), result.size());
        EXPECT_EQ(box->SendScintilla(QsciScintilla::SCI_GETXOFFSET), 0);
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    }
}

TEST_F(ViewTest, FormLayout)
{
    Start();
    // A minimum size equal to the maximum size makes the window fixed-size; the missing maximize
    // button agrees with that.
    EXPECT_EQ(frame()->minimumSize(), frame()->maximumSize());
    EXPECT_FALSE(frame()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame()->windowTitle(), "Lomarek");
    EXPECT_EQ(frame()->findChild<QStatusBar*>(), nullptr);
    // The drawing area keeps its place; the border lies around it.
    EXPECT_EQ(QRect(view()->plot()->mapTo(view(), QPoint(0, 0)), view()->plot()->size()), QRect(10, 85, 350, 350));
    const QRect plotControl = view()->plot()->parentWidget()->geometry();
    // The plot's parent is one pixel larger on every side than the 350 × 350 drawing area, which
    // leaves room for a one-pixel border.
    EXPECT_EQ(plotControl, QRect(9, 84, 352, 352));
    EXPECT_GT(DepthBox()->geometry().left(), plotControl.right());
    EXPECT_LE(plotControl.bottom(), view()->height());
    EXPECT_LE(AgeBox()->geometry().right(), view()->width());
    EXPECT_EQ(QFontInfo(view()->font()).family(), "IPAPGothic");
    EXPECT_EQ(DepthBox()->wrapMode(), QsciScintilla::WrapNone);

    // The Tab key goes through the seven stops in the form's order.
    PathBox()->setFocus();
    QWidget* focus = PathBox();
    std::vector<QString> visited;
    // Each step follows the focus chain, skipping widgets that take no Tab focus or are hidden,
    // much as the Tab key does; seven steps record seven stops.
    for (int step = 0; step < 7; ++step) {
        visited.push_back(focus->objectName());
        focus = focus->nextInFocusChain();
        while (!(focus->focusPolicy() & Qt::TabFocus) || !focus->isVisible())
            focus = focus->nextInFocusChain();
    }
    EXPECT_EQ(visited, (std::vector<QString>{"IDC_SETTING_FILE", "IDC_BROWSE", "IDC_METHOD", "IDC_DEPTH_TO_AGE",
                                            "IDC_AGE_TO_DEPTH", "IDC_DEPTHS", "IDC_AGES"}));
}

// A table with warnings shows a sign at the end of the path box; a click,
// Alt+W or Enter on it lists the findings as lomarek-convert --check does.
TEST_F(ViewTest, WarningSignListsTheFindings)
{
    const std::string warned = dir.Write("yr.txt", "5 1000 yr\n6 2000\n");
    const QString report = QString::fromStdString(warned) +
                           ":1: warning: text after the age's number is ignored: it reads as 1000\n"
                           "2 rows, depth 5 to 6 (increasing), age 1000 to 2000 (increasing)\n"
                           "sedimentation rate (depth per unit of age): least 0.001, median 0.001, largest 0.001\n"
                           "1 warning\n";
    Start();
    auto* sign = view()->findChild<QToolButton*>("IDC_TABLE_WARNINGS");
    ASSERT_NE(sign, nullptr);
    PathBox()->setText(QString::fromStdString(table));
    EXPECT_FALSE(sign->isVisible());
    // Alt+W does nothing while the sign is hidden.
    QTest::keyClick(PathBox(), Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(reports.empty());

    PathBox()->setText(QString::fromStdString(warned));
    ASSERT_TRUE(sign->isVisible());
    EXPECT_TRUE(PathBox()->rect().contains(sign->geometry()));
    EXPECT_EQ(sign->toolTip(), "1 warning: show it (Alt+W)");
    QTest::mouseClick(sign, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], report);
    QTest::keyClick(PathBox(), Qt::Key_W, Qt::AltModifier);
    sign->setFocus();
    QTest::keyClick(sign, Qt::Key_Return);
    QTest::keyClick(sign, Qt::Key_Enter);
    // One mouse click, Alt+W, Return and Enter make four identical reports.
    EXPECT_EQ(reports, std::vector<QString>(4, report));

    // Edited since its load, the file is loaded again before its findings show.
    dir.Write("yr.txt", "5 1000\n6 3000\n");
    QTest::mouseClick(sign, Qt::LeftButton);
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_FALSE(sign->isVisible());
    EXPECT_EQ(view()->table().m_nPoints, 2u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ViewTest, FindingsDialogCopiesItsReport)
{
    const QString report = "t.txt:2: warning: the age \"1000 yr\" has text after its number; it is read as 1000\n";
    // The dialog is built straight from a report string, without a started form.
    FindingsDialog dialog(report);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Lomarek");
    EXPECT_EQ(dialog.reportBox()->toPlainText(), report);
    EXPECT_TRUE(dialog.reportBox()->isReadOnly());
    // The clipboard is cleared first so that the text compared below can only have come from the
    // copy button.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
}

// The message of a convert command without a table says why no table is loaded.
TEST_F(ViewTest, ConvertWithoutTableTellsWhy)
{
    // Each row names a different reason no table loaded; the message stays the same and the reason
    // goes into the informative text.
    const std::string semicolons = dir.Write("semicolons.txt", "// d\n0 0\n1 1\n1;1\n");
    struct Row {
        const char* name;
        std::string path;
        QString why;
    };
    const Row rows[] = {
        {"nothing named", "", "No depth-age setting file is named."},
        {"missing", (dir.path() / "missing.txt").string(), QString::fromStdString((dir.path() / "missing.txt").string()) + ": cannot be opened"},
        {"no separator", semicolons, QString::fromStdString(semicolons) + ": line 4 has no space, tab or comma"},
        {"control character", (dir.path() / "a\tb.txt").string(), "'" + QString::fromStdString(dir.path().string()) + "/a\\tb.txt': cannot be opened"},
    };
    Start();
    DepthBox()->setText("1");
    for (const Row& row : rows) {
        // Both lists are cleared so that each row sees only what its own push produced.
        warnings.clear();
        informativeTexts.clear();
        PathBox()->setText(QString::fromStdString(row.path));
        Click("IDC_DEPTH_TO_AGE");
        EXPECT_EQ(warnings, std::vector<QString>{"Depth-Age Setting File Error"}) << row.name;
        EXPECT_EQ(informativeTexts, std::vector<QString>{row.why}) << row.name;
    }
}

// A relative path that loads is stored as the file it named, so that a start
// from another folder finds the same table; one that does not load is stored
// as typed.
TEST_F(ViewTest, RelativePathIsStoredAbsolute)
{
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(dir.path() / "sub");
    dir.Write("sub/t.txt", "0 0\n1 1\n");
    // The working folder is changed so that the relative paths below resolve under dir; it is
    // restored before the last start.
    std::filesystem::current_path(dir.path());
    const std::string absolute = (dir.path() / "sub" / "t.txt").string();
    struct Row {
        const char* typed;
        std::string stored;
    };
    const Row rows[] = {
        {"sub/t.txt", absolute},
        {"./sub/./t.txt", absolute},
        {"sub/../sub/t.txt", (dir.path() / "sub" / ".." / "sub" / "t.txt").string()},
        {"sub/missing.txt", "sub/missing.txt"},
    };
    for (const Row& row : rows) {
        Start();
        PathBox()->setText(row.typed);
        // The box keeps the text as typed; only the stored setting is made absolute.
        EXPECT_EQ(PathBox()->text(), row.typed);
        Close();
        EXPECT_EQ(Stored("DepthAgeFile"), QString::fromStdString(row.stored)) << row.typed;
    }
    std::filesystem::current_path(before);
    Start();
    // Once the folder is restored, the last stored relative path comes back as typed.
    EXPECT_EQ(PathBox()->text().toStdString(), "sub/missing.txt");
    Store("DepthAgeFile", QString::fromStdString(absolute));
    Close();
}

// A file whose name holds a line break, dropped or chosen, is refused: the path
// box would keep only the name's first line, another file's name.
TEST_F(ViewTest, FileNameWithALineBreakIsRefused)
{
    const std::string first = dir.Write("a", "0 0\n1 1\n");
    const std::string broken = dir.Write("a\nb.txt", "0 0\n5 5\n9 9\n");
    // The name's line feed is shown as the escape \n. The first line alone, "a", names another
    // real file with two rows, which is why the box must refuse it.
    const QString message = "'" + QString::fromStdString(first) +
                            "\\nb.txt': a file whose name holds a line break cannot be named in the Depth-Age Setting "
                            "File box; rename the file.";
    Start();
    PathBox()->setText(QString::fromStdString(table));
    nextFile = QString::fromStdString(broken);
    Click("IDC_BROWSE");
    // The chosen file is refused with a warning; the earlier path and its three-row table stay.
    EXPECT_EQ(warnings, std::vector<QString>{message});
    EXPECT_EQ(PathBox()->text().toStdString(), table);
    EXPECT_EQ(view()->table().m_nPoints, 3u);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(broken))});
    const QPoint at = view()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &drop);
    // A drop of the same file gives the same warning a second time and changes nothing.
    EXPECT_EQ(warnings, std::vector<QString>(2, message));
    EXPECT_EQ(PathBox()->text().toStdString(), table);
    EXPECT_EQ(view()->table().m_nPoints, 3u);
}

// With no program to open it, F1 and the Help menu say where the manual is.
TEST_F(ViewTest, ManualWithoutAProgramToOpenIt)
{
    // The file URL handler is removed, PATH points to a folder that holds no programs, and BROWSER
    // is unset, so no program can be found to open the manual.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    qputenv("PATH", QByteArray::fromStdString((dir.path() / "no-programs").string()));
    qunsetenv("BROWSER");
    Start();
    DepthBox()->setFocus();
    QTest::keyClick(DepthBox(), Qt::Key_F1);
    frame()->findChild<QAction*>("ID_HELP_MANUAL")->trigger();
    // The environment is restored before the ASSERT below, which would return early and otherwise
    // leave it changed for later tests.
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    ASSERT_EQ(warnings.size(), 2u);
    // The message gives the manual's absolute path, which starts with "/" and ends with the
    // manual's file name.
    EXPECT_TRUE(warnings[0].startsWith("No program to open the manual was found. The manual is /"));
    EXPECT_TRUE(warnings[0].endsWith("/Lomarek.html"));
    EXPECT_EQ(warnings[1], warnings[0]);
}

// Assistive tools find each box by its label, and the plot by a name of its
// own with the table's summary as its description. The method list, named
// by its item as list boxes are, has its label as a relation.
TEST_F(ViewTest, ControlsAreNamedForAssistiveTools)
{
    Start();
    // The method list's own name is its selected item, so it is linked to its label through a
    // Label relation instead.
    const auto relations = QAccessible::queryAccessibleInterface(MethodList())->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations[0].first->text(QAccessible::Name), "Interpolation Method");
    const std::pair<QWidget*, QString> named[] = {
        {PathBox(), "Depth-Age Setting File"},
        {DepthBox(), "Depth"},
        {AgeBox(), "Age"},
        {view()->plot(), "Depth-age plot"},
    };
    for (const auto& [control, name] : named) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), name);
    }
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(view()->plot());
    // Without a table, the plot's description gives the same reason as the tooltip, "cannot be
    // opened".
    EXPECT_EQ(plot->text(QAccessible::Description), "Empty: no table is loaded (cannot be opened)");
    PathBox()->setText(LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt");
    EXPECT_EQ(plot->text(QAccessible::Description),
              "Depth-age curve of 13 tie points, depth 0.00 to 6.30, age -57 to 9350");
}

// A focused value box shows it in its frame.
TEST_F(ViewTest, FocusedValueBoxShowsAFocusFrame)
{
    Start();
    const QColor highlight = DepthBox()->palette().color(QPalette::Highlight);
    PathBox()->setFocus();
    // The frame is read from the pixel at x = 0, halfway down the box, in a grab of the widget.
    const auto edge = [](ValueBox* box) { return box->grab().toImage().pixelColor(0, box->height() / 2); };
    EXPECT_NE(edge(DepthBox()), highlight);
    DepthBox()->setFocus();
    // Focus gives only the focused box the highlight edge; the other box keeps its plain frame.
    EXPECT_EQ(edge(DepthBox()), highlight);
    EXPECT_NE(edge(AgeBox()), highlight);
}

// The value boxes' frames and the edges of their scroll-bar tracks cover
// device pixels at the screen's scale: ctest runs this test also at the
// scale factors 1.25, 1.5 and 2.
TEST_F(ViewTest, ValueBoxFramesAtTheScreensScale)
{
    Start();
    // The short wait lets the window paint before the screen grab.
    QTest::qWait(100);
    const QImage shot = frame()->screen()->grabWindow(frame()->winId()).toImage();
    const double scale = frame()->devicePixelRatioF();
    // Both colours are derived from the palette's window colour, so they are compared exactly with
    // the grabbed pixels.
    const QColor edge = DepthBox()->palette().color(QPalette::Window).darker(140).lighter(108);
    const QColor track = DepthBox()->palette().color(QPalette::Window).darker(122);
    // Whether a pixel of the colour lies in the device pixels of the logical
    // column or row at the middle of the other direction.
    const auto shown = [&](bool column, int at, int middle, const QColor& colour) {
        // Logical column `at` covers device pixels floor(at × scale) to ceil((at + 1) × scale) −
        // 1. At scale 1.25, column 10 covers pixels 12 and 13.
        for (int d = static_cast<int>(at * scale); d < static_cast<int>(std::ceil((at + 1) * scale)); ++d) {
            const QPoint pixel = column ? QPoint(d, static_cast<int>(middle * scale)) : QPoint(static_cast<int>(middle * scale), d);
            if (shot.pixel(pixel) == colour.rgb())
                return true;
        }
        return false;
    };
    for (ValueBox* box : {DepthBox(), AgeBox()}) {
        // The box's rectangle in the frame's logical coordinates, which the lambda scales to
        // device pixels.
        const QRect r(box->mapTo(frame(), QPoint(0, 0)), box->size());
        const QString name = box->objectName();
        // A window wider than the screen (1280 pixels at the scale 2) shows
        // only the boxes on it.
        if (!frame()->screen()->geometry().contains(QRect(box->mapToGlobal(QPoint(0, 0)), box->size())))
            continue;
        EXPECT_TRUE(shown(true, r.left(), r.center().y(), edge)) << name.toStdString() << " left at " << scale;
        EXPECT_TRUE(shown(true, r.right(), r.center().y(), edge)) << name.toStdString() << " right at " << scale;
        EXPECT_TRUE(shown(false, r.top(), r.center().x(), edge)) << name.toStdString() << " top at " << scale;
        EXPECT_TRUE(shown(false, r.bottom(), r.center().x(), edge)) << name.toStdString() << " bottom at " << scale;
        // The left edge of the vertical scroll bar is checked for the track colour at the box's
        // middle row.
        const int trackLeft = box->verticalScrollBar()->mapTo(frame(), QPoint(0, 0)).x();
        EXPECT_TRUE(shown(true, trackLeft, r.center().y(), track)) << name.toStdString() << " track at " << scale;
    }
}

} // namespace
} // namespace lomarek::testing
