// The plot's context menu: copy the plot as an image, save it as a figure.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <filesystem>

#include "lomarek/label_font.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_surface.h"
#include "ui_fixture.h"

namespace lomarek::testing {
namespace {

// Fixture that replaces the save dialog with a stub. Each call is recorded as
// "title|filters|suggested path" and answered with nextSave, and each test starts with an empty
// figures folder inside the test directory.
class PlotMenuTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        CurrentDialogs().saveFile = [this](QWidget*, const QString& title, const QStringList& filters, const QString& suggested) {
            saveDialogs.push_back(title + "|" + filters.join(";;") + "|" + suggested);
            return nextSave;
        };
        std::filesystem::create_directory(figures);
    }

    QAction* Action(const char* name) const { return Control<QAction>(name); }
    void Load(const std::string& path) const { PathBox()->setText(QString::fromStdString(path)); }
    QString InDir(const char* name) const { return QString::fromStdString((figures / name).string()); }
    // The reference image is the view's current frame painted with QPainter at scale 1 and the
    // label font; copied and saved PNGs must match it exactly.
    QImage WindowFigure() const { return PlotImage(view()->CurrentFrame(), CreateLabelFont(PlotLabelFontDescription()), 1); }

    std::vector<std::string> Figures() const
    {
        std::vector<std::string> files;
        // Directory order is unspecified, so the names are sorted before being returned.
        for (const auto& entry : std::filesystem::directory_iterator(figures))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    const std::filesystem::path figures = dir.path() / "figures";
    std::vector<QString> saveDialogs;
    // What the stubbed dialog returns next: the chosen path with the index of the chosen filter,
    // or nullopt for a cancel.
    std::optional<std::pair<QString, int>> nextSave;
};

TEST_F(PlotMenuTest, RightButtonOffersCopyAndSaveWhileATableIsLoaded)
{
    Start();
    QAction* copy = Action("ID_PLOT_COPY_IMAGE");
    QAction* save = Action("ID_PLOT_SAVE_IMAGE");
    ASSERT_TRUE(copy && save);
    EXPECT_EQ(copy->text(), "画像をコピー(&C)");
    EXPECT_EQ(save->text(), "画像を保存(&S)...");
    PlotSurface* plot = view()->plot();
    EXPECT_EQ(plot->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(plot->actions(), (QList<QAction*>{copy, save}));
    EXPECT_EQ(plot->focusPolicy(), Qt::NoFocus);

    struct Step {
        const char* name;
        std::string path;
        bool enabled;
    };
    // Both actions follow the load state: enabled only while the path box names a table that
    // loads, and disabled again for a path with no table behind it.
    const std::vector<Step> steps = {
        {"no table at start", "", false},
        {"a table", table, true},
        {"a path that names no table", table + ".missing", false},
        {"the table again", table, true},
    };
    for (const Step& step : steps) {
        if (!step.path.empty())
            Load(step.path);
        EXPECT_EQ(copy->isEnabled(), step.enabled) << step.name;
        EXPECT_EQ(save->isEnabled(), step.enabled) << step.name;
    }

    // The right button opens a menu of the two items.
    QStringList shown;
    // The menu runs its own event loop, so this zero-delay timer fires while it is open, records
    // its items and closes it, which lets sendEvent return.
    QTimer::singleShot(0, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                shown << action->text() + (action->isEnabled() ? "" : " (disabled)");
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), plot->mapToGlobal(QPoint(100, 100)));
    QApplication::sendEvent(plot, &event);
    EXPECT_EQ(shown, (QStringList{"画像をコピー(&C)", "画像を保存(&S)..."}));
}

TEST_F(PlotMenuTest, CopyPutsThePlotOnTheClipboardAsPng)
{
    Start();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Called directly with no table loaded, the handler must leave the clipboard text as it was.
    view()->OnCopyImage();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before"); // no table, nothing copied

    Load(table);
    Action("ID_PLOT_COPY_IMAGE")->trigger();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat(QStringLiteral("image/png")));
    QImage png;
    ASSERT_TRUE(png.loadFromData(copied->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), QSize(350, 350));
    // The clipboard's PNG must equal the QPainter figure pixel for pixel.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), WindowFigure());
    EXPECT_TRUE(copied->hasImage());
}

TEST_F(PlotMenuTest, SaveWritesTheFileTypeOfTheNameOrOfTheChosenFilter)
{
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    struct Case {
        const char* name;
        const char* chosen;
        int filter;
        const char* written;
        QByteArray start;
    };
    // A known ending decides the type, upper case included. Otherwise the chosen filter decides (0
    // png, 1 svg, 2 pdf, in the filter order checked below) and its ending is appended, so "f.jpg"
    // with filter 1 becomes "f.jpg.svg".
    const std::vector<Case> cases = {
        {"png by its name", "a.png", 1, "a.png", "\x89PNG"},
        {"svg by its name", "b.svg", 0, "b.svg", "<?xml"},
        {"pdf by its name in capitals", "c.PDF", 1, "c.PDF", "%PDF-"},
        {"no ending, the pdf filter", "d", 2, "d.pdf", "%PDF-"},
        {"no ending, the png filter", "e", 0, "e.png", "\x89PNG"},
        {"another ending, the svg filter", "f.jpg", 1, "f.jpg.svg", "<?xml"},
    };
    for (const Case& c : cases) {
        nextSave = std::pair(InDir(c.chosen), c.filter);
        Action("ID_PLOT_SAVE_IMAGE")->trigger();
        QFile file(InDir(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(file.readAll().startsWith(c.start)) << c.name;
    }
    QFile png(InDir("a.png"));
    png.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImage::fromData(png.readAll(), "PNG").convertToFormat(QImage::Format_RGB32), WindowFigure());
    ASSERT_FALSE(saveDialogs.empty());
    // The first dialog offers the three filters and suggests table.png in the test directory.
    EXPECT_EQ(saveDialogs.front(), "Save As|PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)|" +
                                       QString::fromStdString((dir.path() / "table.png").string()));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PlotMenuTest, SaveThatIsCancelledOrFailsLeavesNoFile)
{
    Store("DepthAgeFile", QString::fromStdString(table));
    Start();
    std::filesystem::create_directory(figures / "taken.svg");
    struct Case {
        const char* name;
        std::optional<std::pair<QString, int>> chosen;
        std::vector<QString> warned;
    };
    // A cancel neither warns nor writes. A missing folder, and a folder already bearing the chosen
    // name, each give one warning with the path and the system's reason.
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, {}},
        {"a missing folder", std::pair(InDir("missing/plot.png"), 0),
         {"Cannot write " + InDir("missing/plot.png") + ": No such file or directory"}},
        {"the name of a folder", std::pair(InDir("taken.svg"), 1),
         {"Cannot write " + InDir("taken.svg") + ": Filename refers to a directory"}},
    };
    for (const Case& c : cases) {
        warnings.clear();
        nextSave = c.chosen;
        Action("ID_PLOT_SAVE_IMAGE")->trigger();
        EXPECT_EQ(warnings, c.warned) << c.name;
        // Only the folder made above may remain, so no case left a file or a partial figure
        // behind.
        EXPECT_EQ(Figures(), std::vector<std::string>{"taken.svg"}) << c.name;
    }
}

} // namespace
} // namespace lomarek::testing
