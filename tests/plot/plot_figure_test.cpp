// Frames drawn with QPainter into PNG, SVG and PDF files.
#include "lomarek/plot_figure.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "lomarek/axis_scaling.h"
#include "lomarek/label_font.h"
#include "svg_shapes.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

// Rows of a depth-age table, paired by index, plus the method text handed to BuildPlotFrame.
struct Table {
    std::vector<double> depths;
    std::vector<double> ages;
    std::string method;
};

const Table kThreeRows = {{0, 50, 100}, {0, 10, 20}, "linear"};
const Table kDecreasingAges = {{0, 50, 100}, {100, 50, 0}, "linear"};
// Depth runs 10 then 5 while age keeps rising, so the spline goes back up and the SVG case expects
// red gradient blends.
const Table kTurnsBack = {{0, 10, 5, 20}, {0, 10, 20, 30}, "cubic spline"};
// Both depths are equal, so the depth span is 0 and every point lands on the same depth
// coordinate.
const Table kDepthSpan0 = {{10, 10}, {0, 20}, "cubic spline"};
// A depth of 1e8 gives tick labels too wide for the margin; the SVG case expects only "0" among
// the depth labels.
const Table kWideDepthLabels = {{0, 1e8}, {0, 10}, "linear"};

// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning void;
// if loading fails, whatever the table holds is still returned.
Table ExampleCore()
{
    DepthAgeTable table;
    EXPECT_TRUE(LoadSettingFile(LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", table).ok());
    return {table.m_depths, table.m_ages, "cubic spline"};
}

class PlotFigure : public ::testing::Test {
protected:
    // Fills the table by hand, setting the point count and the loaded flag, since an unloaded
    // table draws nothing. Scales must be updated before building, and labels are measured with
    // the fixture's font, so their layout matches what WriteFigure draws with that font.
    PlotFrame FrameOf(const Table& rows) const
    {
        DepthAgeTable table;
        table.m_depths = rows.depths;
        table.m_ages = rows.ages;
        table.m_nPoints = static_cast<std::uint32_t>(rows.depths.size());
        table.m_bTableLoaded = true;
        PlotScales scales;
        UpdatePlotScales(table, scales);
        return BuildPlotFrame(table, rows.method, scales, [this](std::string_view text) { return LabelTextWidth(font, text); });
    }

    QString PathOf(const char* name) const { return QString::fromStdString((dir.path() / name).string()); }

    // Expects no error text from WriteFigure, then reads the file back. If nothing was written,
    // the open fails and readAll gives an empty array, which the hostile-table test checks with
    // isEmpty. Each call overwrites any earlier file of the same name.
    QByteArray Written(const Table& rows, double scale, FigureFormat format, const char* name) const
    {
        const QString path = PathOf(name);
        EXPECT_EQ(WriteFigure(FrameOf(rows), font, scale, format, path), std::nullopt) << name;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Waits with QProcess's default timeout and requires exit code 0, printing stderr otherwise;
    // returns stdout as UTF-8. The tool must be on the PATH.
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished()) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Top-level names in directory order, unsorted; callers sort before comparing.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    testing::TempDir dir;
    // The same font measures labels in FrameOf and draws them in WriteFigure.
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
};

// Each coordinate may differ by 0.01; the message names the case and the shape.
void ExpectNear(QPointF actual, QPointF expected, const std::string& what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
}

TEST_F(PlotFigure, SvgDrawsTheFrameAtTheWindowsPositions)
{
    struct Case {
        const char* name;
        Table table;
        double scale;
        QString viewBox;
        std::size_t strokes;       // axes, ticks and the curve
        std::size_t curvePoints;   // the last stroke
        std::size_t blends;        // segments that meet a red vertex
        std::size_t diamondCount;
        std::vector<QPointF> diamonds; // the first ones' centres
        QStringList texts;
        std::vector<std::pair<std::size_t, QPointF>> placed; // some texts, by index, and their positions
    };
    // Three age labels, then four depth labels, then the two axis titles, in the order the frame
    // emits them.
    const QStringList threeRowLabels = {"0", "10", "20", "0", "40", "80", "120", "Age", "Depth"};
    // Plot units 0 to 1 map to 50 to 300 at scale 1: the middle vertex at (0.4, 0.41667) becomes
    // 50 + 0.4 × 250 = 150 and 50 + 0.41667 × 250 = 154.17. At scale 4, every position and the
    // viewBox are multiplied by 4.
    const std::vector<Case> cases = {
        {"three rows", kThreeRows, 1, "0 0 350 350", 15, 3, 0, 3, {{50, 50}, {150, 154.1667}, {250, 258.3333}}, threeRowLabels,
         {{0, {47, 40}}, {1, {144, 40}}, {4, {27, 138}}, {6, {22, 305}}, {7, {312, 23}}, {8, {12, 325}}}},
        {"three rows at scale 4", kThreeRows, 4, "0 0 1400 1400", 15, 3, 0, 3, {{200, 200}, {600, 616.6667}, {1000, 1033.3333}},
         threeRowLabels, {{1, {576, 160}}, {7, {1248, 92}}, {8, {48, 1300}}}},
        {"example core", ExampleCore(), 1, "0 0 350 350", 22, 201, 0, 13, {{71.4286, 50}, {79.7727, 65}},
         {"-1000", "1000", "3000", "5000", "7000", "9000", "0", "2", "4", "6", "Age", "Depth"}, {}},
        {"decreasing ages, mirrored and without age ticks", kDecreasingAges, 1, "0 0 350 350", 9, 3, 0, 3,
         {{50, 50}, {175, 154.1667}, {300, 258.3333}}, {"0", "40", "80", "120", "Age", "Depth"}, {}},
        {"turns back in red", kTurnsBack, 1, "0 0 350 350", 16, 201, 67, 4, {{50, 50}, {121.4286, 150}, {192.8571, 100}, {264.2857, 250}},
         {"0", "10", "20", "30", "0", "10", "20", "Age", "Depth"}, {}},
        {"depth span 0", kDepthSpan0, 1, "0 0 350 350", 9, 201, 0, 2, {{50, 50}, {250, 50}},
         {"0", "10", "20", "10", "Age", "Depth"}, {{3, {27, 55}}}},
        {"depth labels too wide for the viewport left out", kWideDepthLabels, 1, "0 0 350 350", 16, 2, 0, 2,
         {{50, 50}, {258.3333, 258.3333}}, {"0", "4", "8", "12", "0", "Age", "Depth"}, {{4, {32, 55}}}},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same figure.svg.
        const testing::SvgShapes svg = testing::ReadSvg(Written(c.table, c.scale, FigureFormat::Svg, "figure.svg"));
        ASSERT_TRUE(svg.wellFormed) << c.name;
        EXPECT_EQ(svg.viewBox, c.viewBox) << c.name;
        EXPECT_EQ(svg.strokes.size(), c.strokes) << c.name;
        ASSERT_FALSE(svg.strokes.empty()) << c.name;
        EXPECT_EQ(svg.strokes.back().size(), c.curvePoints) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(svg.blends), c.blends) << c.name;
        // Red is among the gradient colours exactly when blends are expected.
        EXPECT_EQ(svg.gradientColours.contains("#ff0000"), c.blends > 0) << c.name;
        ASSERT_EQ(svg.diamonds.size(), c.diamondCount) << c.name;
        for (std::size_t k = 0; k < c.diamonds.size(); ++k)
            ExpectNear(svg.diamonds[k], c.diamonds[k], std::string(c.name) + " diamond " + std::to_string(k));
        QStringList texts;
        for (const auto& text : svg.texts) {
            texts << text.text;
            EXPECT_EQ(text.family, "IPAGothic") << c.name;
            // Labels are 12 units times the scale, so 48 at scale 4.
            EXPECT_DOUBLE_EQ(text.size, 12 * c.scale) << c.name;
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        // Only the listed labels have their positions checked; the index is into the labels as
        // written.
        for (const auto& [index, at] : c.placed) {
            ASSERT_LT(index, svg.texts.size()) << c.name;
            ExpectNear(svg.texts[index].at, at, std::string(c.name) + " " + svg.texts[index].text.toStdString());
        }
    }
}

// Tables that put vertices at infinity, at not-a-number or far off the plot:
// what is drawn stays finite and near the figure, and every format is written.
TEST_F(PlotFigure, HostileTablesDrawOnlyNearbyFiniteShapes)
{
    struct Case {
        const char* name;
        Table table;
        std::size_t diamonds;
    };
    const std::vector<Case> cases = {
        {"a huge depth range, the last row below the plot", {{0, 5e9}, {0, 20}, "cubic spline"}, 1},
        {"equal ages, not-a-number samples", {{0, 1, 2}, {0, 0, 20}, "cubic spline"}, 3},
        {"ages of 1e300, span 0", {{0, 1}, {1e300, 1e300}, "cubic spline"}, 2},
        {"a middle row beyond the floats", {{0, 1e300, 2}, {0, 1, 2}, "linear"}, 2},
        {"a middle row far off the plot", {{0, -1e6, 2}, {0, 1, 2}, "linear"}, 2},
    };
    // Each table must still give well-formed SVG with every drawn point inside the 350 × 350
    // viewBox, allowing 2 units of slack for line width.
    for (const Case& c : cases) {
        const testing::SvgShapes svg = testing::ReadSvg(Written(c.table, 1, FigureFormat::Svg, "figure.svg"));
        ASSERT_TRUE(svg.wellFormed) << c.name;
        EXPECT_EQ(svg.diamonds.size(), c.diamonds) << c.name;
        for (const auto& stroke : svg.strokes) {
            for (const QPointF& p : stroke) {
                EXPECT_TRUE(p.x() >= -2 && p.x() <= 352 && p.y() >= -2 && p.y() <= 352)
                    << c.name << " " << p.x() << "," << p.y();
            }
        }
        // A write failure would leave an empty read-back, so non-empty PNG and PDF show both
        // formats were written.
        EXPECT_FALSE(Written(c.table, 1, FigureFormat::Png, "figure.png").isEmpty()) << c.name;
        EXPECT_FALSE(Written(c.table, 1, FigureFormat::Pdf, "figure.pdf").isEmpty()) << c.name;
    }
}

// The page is 350 points times the scale (2.5 gives 875 × 875). pdffonts must list IPAGothic as an
// embedded CID TrueType font with Identity-H encoding, and pdftotext must find the listed words in
// the text.
TEST_F(PlotFigure, PdfIsOnePageOfTheScaledSizeWithTextInTheLabelFont)
{
    struct Case {
        const char* name;
        Table table;
        double scale;
        QString pageSize;
        QStringList words;
    };
    const std::vector<Case> cases = {
        {"three rows", kThreeRows, 1, "350 x 350 pts", {"Age", "Depth", "120"}},
        {"example core at scale 2", ExampleCore(), 2, "700 x 700 pts", {"Age", "Depth", "9000"}},
        {"turns back at scale 2.5", kTurnsBack, 2.5, "875 x 875 pts", {"Age", "Depth", "30"}},
    };
    for (const Case& c : cases) {
        const QByteArray pdf = Written(c.table, c.scale, FigureFormat::Pdf, "figure.pdf");
        EXPECT_TRUE(pdf.startsWith("%PDF-")) << c.name;
        const QString path = PathOf("figure.pdf");
        const QString info = Run(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +1\n")))) << c.name << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +") + c.pageSize))) << c.name << info.toStdString();
        const QString fonts = Run(QStringLiteral("pdffonts"), {path});
        EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("\nIPAGothic +CID TrueType +Identity-H +yes")))) << c.name << fonts.toStdString();
        const QString text = Run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& word : c.words)
            EXPECT_TRUE(text.contains(word)) << c.name << " " << word.toStdString();
    }
}

// xmllint --noout prints nothing and exits 0 only for well-formed XML, so Run's exit-code check is
// the assertion.
TEST_F(PlotFigure, SvgIsValidXml)
{
    for (const auto& [name, table] : std::vector<std::pair<const char*, Table>>{
             {"three rows", kThreeRows}, {"example core", ExampleCore()}, {"turns back", kTurnsBack}}) {
        Written(table, 1, FigureFormat::Svg, "figure.svg");
        Run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), PathOf("figure.svg")});
    }
}

// The PNG is 350 pixels times the scale. Its resolution is 72 dpi times the scale in dots per
// metre: 72 / 0.0254 = 2834.6 rounds to 2835, and at scale 2.5 this gives 7086.6, which rounds to
// 7087.
TEST_F(PlotFigure, PngIsTheWindowsSizeTimesTheScale)
{
    struct Case {
        const char* name;
        double scale;
        int side;
        int dotsPerMeter; // 72 to the inch, times the scale
    };
    const std::vector<Case> cases = {
        {"scale 1", 1, 350, 2835},
        {"scale 2.5", 2.5, 875, 7087},
        {"scale 4", 4, 1400, 11339},
    };
    for (const Case& c : cases) {
        QImage image;
        ASSERT_TRUE(image.loadFromData(Written(kThreeRows, c.scale, FigureFormat::Png, "figure.png"), "PNG")) << c.name;
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.name;
        EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMeter) << c.name;
        // The corner is outside the plot and stays white.
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << c.name;
        // Inside the second diamond, around (150, 154.17), beside the line.
        EXPECT_EQ(image.pixel(QPoint(147, 154) * c.scale), qRgb(255, 128, 0)) << c.name;
    }
}

// The last suffix decides the format, ignoring case, so "figure.png.txt" fails. A bare "png", a
// trailing slash and an empty name also give no format.
TEST_F(PlotFigure, FormatIsNamedByTheEnding)
{
    const std::vector<std::pair<const char*, std::optional<FigureFormat>>> cases = {
        {"figure.png", FigureFormat::Png}, {"FIGURE.SVG", FigureFormat::Svg}, {"a.b/figure.Pdf", FigureFormat::Pdf},
        {"figure.jpg", std::nullopt},     {"png", std::nullopt},           {"figure.png.txt", std::nullopt},
        {"figure.svg/", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(FigureFormatOf(QString::fromLatin1(name)), format) << name;
}

// Makes writes beyond a size fail, as a full disk does, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG ("File too large") instead
        // of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The saved limits are put back by the destructor.
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; the hard limit is left as it was, so the saved soft
        // limit can be restored.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

// Each failure must return the system's reason text and leave the folder holding just the two
// entries made beforehand, with old.pdf unchanged: no partial or temporary file may remain.
TEST_F(PlotFigure, AFailedWriteLeavesNoFileBehind)
{
    struct Case {
        const char* name;
        std::string output;
        FigureFormat format;
        bool diskFull;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"the name of a folder", "taken.png", FigureFormat::Png, false, "Filename refers to a directory"},
        {"in a missing folder", "missing/figure.svg", FigureFormat::Svg, false, "No such file or directory"},
        {"the disk full halfway", "figure.pdf", FigureFormat::Pdf, true, "File too large"},
        {"the disk full over an existing file", "old.pdf", FigureFormat::Pdf, true, "File too large"},
    };
    for (const Case& c : cases) {
        // On later passes the folder already exists; create_directory then returns false without
        // throwing.
        std::filesystem::create_directory(dir.path() / "taken.png");
        dir.Write("old.pdf", "the old figure");
        std::optional<QString> failure;
        {
            // Inner scope, so the size limit is lifted before the directory is listed and old.pdf
            // is read back.
            std::optional<FileSizeLimit> limit;
            // 1000 bytes is far smaller than the example-core PDF, so the write fails partway
            // through.
            if (c.diskFull)
                limit.emplace(1000);
            failure = WriteFigure(FrameOf(ExampleCore()), font, 1, c.format, PathOf(c.output.c_str()));
        }
        EXPECT_EQ(failure, c.reason) << c.name;
        std::vector<std::string> files = Files();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"old.pdf", "taken.png"})) << c.name;
        std::ifstream old(dir.path() / "old.pdf");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old figure") << c.name;
    }
}

} // namespace
} // namespace lomarek
