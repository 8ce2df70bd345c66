// Paper figures as a reader sees them: label boxes measured from the SVG's
// text, ticks from its strokes, fonts and text from the PDF.
#include "plot_command.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "collecting_sink.h"
#include "lomarek/axis_scaling.h"
#include "lomarek/label_font.h"
#include "lomarek/paper_painter.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_frame.h"
#include "svg_shapes.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

// A two-point, axis-parallel stroke of this length, within 0.01, is taken as a major tick.
constexpr double kMajorTickLength = 3.5;

// Options go after --table and -o. The two titles must appear among the figure's texts.
struct Figure {
    const char* name;
    std::string table;
    std::vector<std::string> options;
    QString ageTitle;
    QString depthTitle;
    std::string image; // the committed figure in doc/images
};

// The figures of the README and the manual, drawn as make figure draws them.
const std::vector<Figure> kDocumented = {
    {"example core", LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt",
     {"--method", "cubic spline", "--age-title", "Age (cal yr BP)", "--depth-title", "Depth (m)"},
     "Age (cal yr BP)", "Depth (m)", "lk07-depth-age-plot.svg"},
    {"calendar years", LOMAREK_DOC_DIR "/figures/varves-calendar-years.txt",
     {"--age-title", "Age (yr CE)", "--depth-title", "Depth (m)"}, "Age (yr CE)", "Depth (m)", "varves-calendar-years.svg"},
    {"0 to 1.5 mm", LOMAREK_DOC_DIR "/figures/thin-section-1.5mm.txt",
     {"--method", "cubic spline", "--age-title", "Age (yr)", "--depth-title", "Depth (m)"}, "Age (yr)", "Depth (m)",
     "thin-section-1.5mm.svg"},
    {"800 kyr", LOMAREK_DOC_DIR "/figures/ice-core-800kyr.txt",
     {"--method", "cubic spline", "--age-axis", "bottom", "--age-title", "Age (yr BP)", "--depth-title", "Depth (m)"},
     "Age (yr BP)", "Depth (m)", "ice-core-800kyr.svg"},
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the plot command in-process with args as given, without a program name. It returns the
// status and what the command wrote to out and err.
Outcome RunTool(const std::vector<std::string>& args)
{
    testing::CollectingSink out;
    std::ostringstream err;
    const int status = RunPlot(args, out, err);
    return {status, out.text, err.str()};
}

// Reads the whole file. A file that fails to open reads as empty bytes, which the callers' checks
// then reject.
QByteArray ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Runs a Poppler tool such as pdffonts, pdfinfo or pdftotext. It must finish within
// waitForFinished's default wait and exit with 0; its standard output is returned as UTF-8.
QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished()) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The box a text of the SVG fills: its advance, ascent and descent in its
// family at its size, carried through its transform.
QRectF BoxOf(const testing::SvgShapes::Text& text)
{
    // Measuring at 1000 px with hinting and kerning off keeps the metrics proportional to size,
    // and k scales them to the text's own size. For example, ownSize 8 gives k = 0.008, so an
    // advance of 4000 at 1000 px becomes 32 wide.
    QFont font(text.family);
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    const QFontMetricsF metrics(font);
    const double k = text.ownSize / 1000;
    // The baseline sits at y 0 in the text's own coordinates, so the box starts at -ascent.
    const QRectF own(0, -metrics.ascent() * k, metrics.horizontalAdvance(text.text) * k,
                     (metrics.ascent() + metrics.descent()) * k);
    // mapRect returns the bounding rectangle of the transformed box, so a rotated title becomes an
    // upright box around it.
    return text.transform.mapRect(own);
}

// The figure's minus sign U+2212 is turned into '-' first, so "−500" counts as a number. The
// replace changes only this copy.
bool IsNumber(QString text)
{
    bool ok = false;
    text.replace(QChar(0x2212), QLatin1Char('-')).toDouble(&ok);
    return ok;
}

struct Tick {
    QPointF at;    // on the plot's edge
    bool vertical; // an age tick
};

// A tick's "at" is the stroke's first point. A stroke with no x change is vertical and counts as
// an age tick.
std::vector<Tick> MajorTicks(const testing::SvgShapes& svg)
{
    std::vector<Tick> ticks;
    for (const std::vector<QPointF>& stroke : svg.strokes) {
        if (stroke.size() != 2)
            continue;
        const QPointF d = stroke[1] - stroke[0];
        if (std::abs(std::hypot(d.x(), d.y()) - kMajorTickLength) < 0.01 && (d.x() == 0 || d.y() == 0))
            ticks.push_back({stroke[0], d.x() == 0});
    }
    return ticks;
}

// Everything the tests ask of a readable figure.
void ExpectReadable(const testing::SvgShapes& svg, const Figure& figure)
{
    ASSERT_TRUE(svg.wellFormed);
    const QStringList box = svg.viewBox.split(QLatin1Char(' '));
    ASSERT_EQ(box.size(), 4);
    const QRectF page(0, 0, box[2].toDouble(), box[3].toDouble());

    std::vector<QRectF> boxes;
    std::vector<QString> numbers;
    QStringList texts;
    for (const testing::SvgShapes::Text& text : svg.texts) {
        EXPECT_EQ(text.family, QStringLiteral("DejaVu Sans")) << text.text.toStdString();
        boxes.push_back(BoxOf(text));
        texts << text.text;
        EXPECT_TRUE(page.contains(boxes.back())) << text.text.toStdString();
        if (IsNumber(text.text))
            numbers.push_back(text.text);
    }
    // Each pair of boxes is compared once; i < j skips the pair in reverse.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << texts[i].toStdString() << " and " << texts[j].toStdString();
    }
    EXPECT_TRUE(texts.contains(figure.ageTitle));
    EXPECT_TRUE(texts.contains(figure.depthTitle));
    EXPECT_FALSE(texts.filter(QRegularExpression(QStringLiteral("^Tie points"))).isEmpty());

    // Each major tick has its own label, centred on it, and no label is without a tick.
    const std::vector<Tick> ticks = MajorTicks(svg);
    // Requires at least six ticks, and as many numeric labels as ticks.
    EXPECT_GE(ticks.size(), 6U);
    EXPECT_EQ(ticks.size(), numbers.size());
    std::set<std::size_t> used;
    // No label repeats another on its axis.
    std::set<QString> ageLabels;
    std::set<QString> depthLabels;
    for (const Tick& tick : ticks) {
        // found stays at boxes.size() when no numeric label is centred within 0.01 of the tick's x
        // (age) or y (depth). If several are, the last one wins.
        std::size_t found = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (!IsNumber(texts[i]))
                continue;
            const QPointF c = boxes[i].center();
            const bool under = tick.vertical ? std::abs(c.x() - tick.at.x()) < 0.01 : std::abs(c.y() - tick.at.y()) < 0.01;
            if (under)
                found = i;
        }
        ASSERT_LT(found, boxes.size()) << "tick at " << tick.at.x() << ", " << tick.at.y();
        // A label may serve only one tick. With the counts equal, this leaves no numeric label
        // without a tick.
        EXPECT_TRUE(used.insert(found).second) << texts[found].toStdString();
        EXPECT_TRUE((tick.vertical ? ageLabels : depthLabels).insert(texts[found]).second) << texts[found].toStdString();
    }
}

// dir is a temporary directory for the fixture, and Path names a file inside it.
class PaperFigure : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    Outcome Draw(const Figure& figure, const std::string& output) const
    {
        std::vector<std::string> args = {"--table", figure.table, "-o", Path(output)};
        args.insert(args.end(), figure.options.begin(), figure.options.end());
        return RunTool(args);
    }

    testing::TempDir dir;
};

TEST_F(PaperFigure, DocumentedFiguresHaveApartLabelsOnEveryMajorTick)
{
    // Every figure is drawn to the same figure.svg, which the next one overwrites. A clean draw
    // writes nothing to err.
    for (const Figure& figure : kDocumented) {
        SCOPED_TRACE(figure.name);
        const Outcome outcome = Draw(figure, "figure.svg");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        ExpectReadable(testing::ReadSvg(ReadBytes(Path("figure.svg"))), figure);
    }
}

// The committed pictures, as the README and the manual show them.
TEST_F(PaperFigure, CommittedFiguresAreReadable)
{
    for (const Figure& figure : kDocumented) {
        SCOPED_TRACE(figure.image);
        // The committed SVGs in doc/images must pass the same checks as fresh drawings.
        ExpectReadable(testing::ReadSvg(ReadBytes(LOMAREK_DOC_DIR "/images/" + figure.image)), figure);
    }
}

TEST_F(PaperFigure, PdfEmbedsTheFontAndHoldsTheText)
{
    for (const Figure& figure : kDocumented) {
        SCOPED_TRACE(figure.name);
        ASSERT_EQ(Draw(figure, "figure.pdf").status, 0);
        const QString pdf = QString::fromStdString(Path("figure.pdf"));
        const QStringList fonts = RunProgram(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(fonts.size(), 3) << fonts.join(QLatin1Char('\n')).toStdString();
        // pdffonts prints two heading lines and then one line per font, so mid(2) skips the
        // headings. The type can take several words, so the embedded column is counted from the
        // end: emb, sub, uni, then the object number and generation.
        for (const QString& line : fonts.mid(2)) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("DejaVuSans"))) << line.toStdString();
            // name, type words, encoding, then emb sub uni
            const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            ASSERT_GE(columns.size(), 7);
            EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << line.toStdString();
        }
        const QString text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(figure.ageTitle)) << text.toStdString();
        EXPECT_TRUE(text.contains(figure.depthTitle)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Tie points"))) << text.toStdString();
    }
}

// 85 mm is 240.9 pt, drawn as 241. The PNG sizes fit whole points scaled to the dpi. For example,
// 80 mm is 226.8 pt, rounded to 227, and 227 / 72 × 300 = 945.8 gives 946. 80 mm taken straight to
// 300 dpi would give 945. 11811 dots per metre is 300 dpi, and 23622 is 600.
TEST_F(PaperFigure, SizeInMillimetresOrInchesAndPngResolution)
{
    const std::string table = LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        QString viewBox;
        QString pdfPage;
        QSize png;
        int dotsPerMeter;
    };
    const std::vector<Case> cases = {
        // Whole points, as PDF pages have them.
        {"85 mm square by default", {}, "0 0 241 241", "Page size:       241 x 241 pts", {1004, 1004}, 11811},
        {"millimetres", {"--size", "120x80mm"}, "0 0 340 227", "Page size:       340 x 227 pts", {1417, 946}, 11811},
        {"inches at 600 dpi", {"--size", "3.5x3in", "--dpi", "600"}, "0 0 252 216", "Page size:       252 x 216 pts", {2100, 1800}, 23622},
    };
    for (const Case& c : cases) {
        for (const char* ending : {".svg", ".pdf", ".png"}) {
            std::vector<std::string> args = {"--table", table, "-o", Path(std::string("figure") + ending)};
            for (const std::string& option : c.options) {
                // The break drops --dpi and everything after it for SVG and PDF, so --dpi and its
                // value must come last in the options.
                if (option == "--dpi" && std::string(ending) != ".png")
                    break;
                args.push_back(option);
            }
            const Outcome outcome = RunTool(args);
            ASSERT_EQ(outcome.status, 0) << c.name << ending << outcome.err;
        }
        // The files read here are the three written for this case in the loop above.
        EXPECT_EQ(testing::ReadSvg(ReadBytes(Path("figure.svg"))).viewBox, c.viewBox) << c.name;
        const QString info = RunProgram(QStringLiteral("pdfinfo"), {QString::fromStdString(Path("figure.pdf"))});
        EXPECT_TRUE(info.contains(c.pdfPage)) << c.name << info.toStdString();
        const QImage png(QString::fromStdString(Path("figure.png")));
        EXPECT_EQ(png.size(), c.png) << c.name;
        EXPECT_EQ(png.dotsPerMeterX(), c.dotsPerMeter) << c.name;
    }
}

// Omitting --style must give the same bytes as --style paper. The window style at scale 2 must
// match WriteFigure run on a frame built here the way the window builds it.
TEST_F(PaperFigure, PaperIsTheDefaultAndWindowStaysTheWindowsFrame)
{
    const std::string table = LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt";
    ASSERT_EQ(RunTool({"--table", table, "-o", Path("default.svg")}).status, 0);
    ASSERT_EQ(RunTool({"--table", table, "--style", "paper", "-o", Path("paper.svg")}).status, 0);
    EXPECT_EQ(ReadBytes(Path("default.svg")), ReadBytes(Path("paper.svg")));
    ExpectReadable(testing::ReadSvg(ReadBytes(Path("paper.svg"))), {"defaults", table, {}, "Age", "Depth", ""});

    // Byte for byte the frame that the window's plot draws, in every format.
    DepthAgeTable loaded;
    ASSERT_TRUE(LoadSettingFile(table, loaded).ok());
    loaded.m_bTableLoaded = true;
    PlotScales scales;
    UpdatePlotScales(loaded, scales);
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    const PlotFrame frame = BuildPlotFrame(loaded, "cubic spline", scales,
                                           [&font](std::string_view text) { return LabelTextWidth(font, text); });
    for (const auto& [ending, format] : {std::pair{".svg", FigureFormat::Svg}, std::pair{".png", FigureFormat::Png}}) {
        const std::string tool = Path(std::string("tool") + ending);
        const std::string direct = Path(std::string("direct") + ending);
        // The tool is given "spline" and the frame is built with "cubic spline". The test expects
        // the same bytes from both.
        ASSERT_EQ(RunTool({"--table", table, "--style", "window", "--method", "spline", "--scale", "2", "-o", tool}).status, 0);
        ASSERT_EQ(WriteFigure(frame, font, 2, format, QString::fromStdString(direct)), std::nullopt);
        EXPECT_EQ(ReadBytes(tool), ReadBytes(direct)) << ending;
    }
}

// What the model reader's age errors and an ensemble's band will bring, made up here.
TEST_F(PaperFigure, ErrorBarsAndBandReachTheFile)
{
    // Builds a series from the example table without the tool. It adds an age error of 150 to each
    // tie point and a band 0.25 either side of the curve's depths, then writes the SVG directly.
    DepthAgeTable table;
    ASSERT_TRUE(LoadSettingFile(LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", table).ok());
    FigureSeries series = SeriesOfTable(table, Interpolation::Spline);
    series.ageErrors.assign(series.tieAges.size(), 150);
    series.band = QuantileBand{true, series.curveAges, {}, {}, "95 % range"};
    for (double d : series.curveDepths) {
        series.band->lower.push_back(d - 0.25);
        series.band->upper.push_back(d + 0.25);
    }
    ASSERT_EQ(SeriesProblem(series), std::nullopt);
    const QFont font = PaperFont();
    PaperLayout layout;
    // 241 by 241 is the page of the default 85 mm square figure.
    layout.width = 241;
    layout.height = 241;
    const PaperFrame frame = BuildPaperFrame(series, layout, PaperTextMetrics(font));
    const QString path = QString::fromStdString(Path("band.svg"));
    ASSERT_EQ(WritePaperFigure(frame, font, 300, FigureFormat::Svg, path), std::nullopt);
    const QByteArray bytes = ReadBytes(Path("band.svg"));
    ExpectReadable(testing::ReadSvg(bytes), {"band", "", {}, "Age", "Depth", ""});
    // The band's light grey, filled, and a bar with two caps per tie point.
    EXPECT_TRUE(bytes.contains("fill=\"#d9d9d9\""));
    const testing::SvgShapes svg = testing::ReadSvg(bytes);
    std::size_t caps = 0;
    for (const std::vector<QPointF>& stroke : svg.strokes) {
        // A cap here is a vertical stroke whose second point lies exactly 3 below its first.
        if (stroke.size() == 2 && stroke[0].x() == stroke[1].x() && std::abs(stroke[1].y() - stroke[0].y() - 3) < 1e-3)
            ++caps;
    }
    EXPECT_EQ(caps, 2 * series.tieAges.size());
    QStringList texts;
    for (const auto& text : svg.texts)
        texts << text.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Tie points with age errors")));
    EXPECT_TRUE(texts.contains(QStringLiteral("95 % range")));
}

// Positions along one axis and the values they stand for, from the first
// and last labelled major tick.
struct AxisScale {
    // A straight line through two (position, value) points; ValueAt and PositionOf are each
    // other's inverse. For example, with 50 → 0 and 150 → 1000, ValueAt(100) is 500 and
    // PositionOf(500) is 100.
    double position0 = 0, value0 = 0, position1 = 1, value1 = 1;
    double ValueAt(double position) const
    {
        return value0 + (position - position0) * (value1 - value0) / (position1 - position0);
    }
    double PositionOf(double value) const
    {
        return position0 + (value - value0) * (position1 - position0) / (value1 - value0);
    }
};

// Pairs each major tick of the chosen axis with the numeric labels centred on it. It then sorts
// the pairs by position and keeps the first and last.
AxisScale ScaleOf(const testing::SvgShapes& svg, bool ages)
{
    std::vector<std::pair<double, double>> marks; // position, value
    for (const Tick& tick : MajorTicks(svg)) {
        if (tick.vertical != ages)
            continue;
        for (const testing::SvgShapes::Text& text : svg.texts) {
            const QPointF c = BoxOf(text).center();
            const bool under = ages ? std::abs(c.x() - tick.at.x()) < 0.01 : std::abs(c.y() - tick.at.y()) < 0.01;
            if (under && IsNumber(text.text))
                marks.emplace_back(ages ? tick.at.x() : tick.at.y(),
                                   QString(text.text).replace(QChar(0x2212), QLatin1Char('-')).toDouble());
        }
    }
    EXPECT_GE(marks.size(), 2U);
    std::sort(marks.begin(), marks.end());
    return {marks.front().first, marks.front().second, marks.back().first, marks.back().second};
}

// The leftmost and rightmost x where the horizontal line at y crosses the polygon.
std::pair<double, double> CrossingsAt(const std::vector<QPointF>& polygon, double y)
{
    double low = INFINITY;
    double high = -INFINITY;
    // The index wraps so the last point joins the first. Horizontal edges are skipped, as are
    // edges with both ends on one side of y; an end lying exactly on y still counts. For the
    // square (0,0),(10,0),(10,10),(0,10) at y 5, this gives 0 and 10. With no crossing, it gives
    // infinity and minus infinity.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % polygon.size()];
        if (a.y() == b.y() || (y - a.y()) * (y - b.y()) > 0)
            continue;
        const double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return {low, high};
}

// The bundled core with 1-sigma errors, drawn with an ensemble as lomarek-convert converts it.
std::vector<std::string> Lk07WithErrors(const std::string& output)
{
    // The CSV has named columns, and the age error column is sd_yr.
    return {"--table", LOMAREK_EXAMPLES_DIR "/lk07-tie-points.csv", "--table-depth", "depth_m", "--table-age",
            "age_cal_bp", "--table-age-error", "sd_yr", "--size", "200x200mm", "-o", output};
}

// The band runs between the quantiles lomarek-convert writes for the same
// depths and seed, here at tie points and between them; each tie point has
// a bar of its error either side.
TEST_F(PaperFigure, EnsembleBandFollowsTheConvertersQuantiles)
{
    struct Case {
        const char* name;
        const char* method;
        double depth;
        double low;  // lomarek-convert --ensemble 1000 --seed 1 --quantiles 2.5,97.5
        double high;
    };
    const std::vector<Case> cases = {
        {"tie point at 0.95 m", "linear", 0.95, 740.547688, 902.291954},
        {"tie point at 2.40 m", "linear", 2.40, 2654.357956, 2851.505995},
        {"halfway between 4.05 and 4.62 m", "linear", 4.335, 5631.286754, 5784.120505},
        {"tie point at 5.74 m", "linear", 5.74, 8026.933901, 8383.542616},
        {"spline at 0.95 m", "cubic spline", 0.95, 740.547688, 902.291954},
        {"spline at 2.40 m", "cubic spline", 2.40, 2654.357956, 2851.505995},
        {"spline at 4.335 m", "cubic spline", 4.335, 5618.748105, 5786.014668},
        {"spline at 5.74 m", "cubic spline", 5.74, 8026.933901, 8383.542616},
    };
    // One drawing per method; each case is checked only against the drawing for its method.
    for (const char* method : {"linear", "cubic spline"}) {
        SCOPED_TRACE(method);
        std::vector<std::string> args = Lk07WithErrors(Path("band.svg"));
        args.insert(args.end(), {"--method", method, "--ensemble", "1000", "--quantiles", "2.5,50,97.5"});
        const Outcome outcome = RunTool(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // The first three lines of the CSV come before its header and are reported as skipped.
        EXPECT_EQ(outcome.err, "lomarek-plot: " LOMAREK_EXAMPLES_DIR "/lk07-tie-points.csv: skipped 3 lines before the header (line 4)\n");
        const testing::SvgShapes svg = testing::ReadSvg(ReadBytes(Path("band.svg")));
        ASSERT_TRUE(svg.wellFormed);
        QStringList texts;
        for (const auto& text : svg.texts)
            texts << text.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("2.5\u201397.5 % range (1000 members)")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Tie points with age errors")));
        const AxisScale ages = ScaleOf(svg, true);
        const AxisScale depths = ScaleOf(svg, false);
        // The band, and the legend's small sample of it.
        ASSERT_EQ(svg.greys.size(), 2U);
        const auto band = std::max_element(svg.greys.begin(), svg.greys.end(),
                                           [](const auto& a, const auto& b) { return a.size() < b.size(); });
        for (const Case& c : cases) {
            if (std::string(c.method) != method)
                continue;
            SCOPED_TRACE(c.name);
            // The horizontal line at the case's depth crosses the band. Its two ends, read as
            // ages, must come within 0.05 yr of the quantiles.
            const auto [left, right] = CrossingsAt(*band, depths.PositionOf(c.depth));
            EXPECT_NEAR(ages.ValueAt(left), c.low, 0.05);
            EXPECT_NEAR(ages.ValueAt(right), c.high, 0.05);
        }

        // The bar at 2.40 m: 2750 +- 50 cal yr BP, with its caps.
        std::size_t bars = 0;
        std::size_t caps = 0;
        for (const std::vector<QPointF>& stroke : svg.strokes) {
            if (stroke.size() != 2)
                continue;
            if (stroke[0].x() == stroke[1].x() && std::abs(std::abs(stroke[1].y() - stroke[0].y()) - 3) < 1e-3)
                ++caps;
            // The bar is the horizontal stroke at the depth of 2.40 m that is longer than 3. Its
            // ends must read 2700 and 2800.
            if (stroke[0].y() == stroke[1].y() && std::abs(stroke[0].y() - depths.PositionOf(2.40)) < 1e-3 &&
                std::abs(stroke[1].x() - stroke[0].x()) > 3) {
                ++bars;
                EXPECT_NEAR(ages.ValueAt(std::min(stroke[0].x(), stroke[1].x())), 2700, 0.05);
                EXPECT_NEAR(ages.ValueAt(std::max(stroke[0].x(), stroke[1].x())), 2800, 0.05);
            }
        }
        EXPECT_EQ(bars, 1U);
        // Thirteen tie points with two caps each; here a cap may run in either direction.
        EXPECT_EQ(caps, 2 * 13U);
    }
}

// The ensemble figure of the README and the manual, as make figure draws it.
TEST_F(PaperFigure, CommittedEnsembleFigureIsReadableWithBandAndBars)
{
    const testing::SvgShapes svg = testing::ReadSvg(ReadBytes(LOMAREK_DOC_DIR "/images/lk07-age-ensemble.svg"));
    ExpectReadable(svg, {"ensemble", "", {}, "Age (cal yr BP)", "Depth (m)", "lk07-age-ensemble.svg"});
    EXPECT_EQ(svg.greys.size(), 2U);
    QStringList texts;
    for (const auto& text : svg.texts)
        texts << text.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5\u201397.5 % range (1000 members)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tie points with age errors")));
}

// The same seed draws the same figure to the byte in every format, another seed another band.
TEST_F(PaperFigure, SameSeedSameBytes)
{
    // Each run overwrites seed plus the ending. The two runs with seed 7 must match to the byte,
    // and seed 8 must differ.
    for (const char* ending : {".svg", ".pdf", ".png"}) {
        SCOPED_TRACE(ending);
        std::vector<QByteArray> drawn;
        for (const char* seed : {"7", "7", "8"}) {
            std::vector<std::string> args = Lk07WithErrors(Path(std::string("seed") + ending));
            args.insert(args.end(), {"--ensemble", "200", "--seed", seed});
            ASSERT_EQ(RunTool(args).status, 0);
            drawn.push_back(ReadBytes(Path(std::string("seed") + ending)));
        }
        EXPECT_EQ(drawn[0], drawn[1]);
        EXPECT_NE(drawn[0], drawn[2]);
    }
    // The band reaches the PNG's pixels and the PDF's legend.
    const QImage image(QString::fromStdString(Path("seed.png")));
    std::size_t grey = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            grey += image.pixel(x, y) == qRgb(217, 217, 217);
    }
    EXPECT_GT(grey, 1000U);
    const QString text = RunProgram(QStringLiteral("pdftotext"), {QString::fromStdString(Path("seed.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("range (200 members)"))) << text.toStdString();
}

TEST_F(PaperFigure, WarningsAndTablesThatCannotBeDrawn)
{
    testing::TempDir tables;
    // 1e999 does not fit in a double. The second tie point is refused, the status is 1 and no
    // figure is written.
    const std::string infinite = tables.Write("infinite.txt", "0 0\n1 1e999\n2 3\n");
    const Outcome refused = RunTool({"--table", infinite, "-o", Path("figure.svg")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "lomarek-plot: " + infinite + ": tie point 2 is not a pair of finite numbers\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("figure.svg"))));

    // A 40 mm figure with a long age title still draws, with status 0. The two warnings are
    // written in this order.
    const Outcome small = RunTool({"--table", LOMAREK_EXAMPLES_DIR "/lk07-depth-age.txt", "--size", "40x40mm",
                                   "--age-title", "Age in calibrated radiocarbon years before 1950", "-o", Path("small.svg")});
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(small.err,
              "lomarek-plot: warning: the age title is longer than the figure is wide\n"
              "lomarek-plot: warning: the plot is too small for the legend, which is left out\n");
}

} // namespace
} // namespace lomarek
