// Real frames on the OpenGL surface, read back pixel by pixel.
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "lomarek/label_font.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_surface.h"
#include "temp_dir.h"

namespace lomarek {
namespace {

// Fixture that puts a PlotControl at (10, 10) inside a 400 x 400 host widget and feeds its surface
// frames built from the fixture's own table, method and scales. Each test changes those fields
// through Draw and then reads back what the surface paints.
class PlotPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(400, 400);
        // The control is parented to host, so destroying host at teardown also destroys the
        // control; only host is held by the unique_ptr.
        control = new PlotControl(host.get());
        control->move(10, 10);
        surface = control->surface();
        surface->SetLabelFont(font);
        // The surface calls this source whenever it paints, and it reads table, method and scales
        // at that moment, so they must be set before any grab. The frames counter lets a test
        // confirm that a paint really ran.
        surface->SetFrameSource([this] {
            ++frames;
            return BuildPlotFrame(table, method, scales, [this](std::string_view text) { return surface->TextWidth(text); });
        });
        host->show();
        // A grab before the window is exposed would give no real frame, so setup stops here rather
        // than letting every test compare blank images.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    QImage Draw(std::vector<double> depths, std::vector<double> ages, std::string methodText)
    {
        table.m_depths = std::move(depths);
        table.m_ages = std::move(ages);
        table.m_nPoints = static_cast<std::uint32_t>(table.m_depths.size());
        // A table counts as loaded only with at least two rows. With zero or one row
        // UpdatePlotScales is skipped, and scales keep whatever an earlier Draw in the same test
        // set.
        table.m_bTableLoaded = table.m_nPoints >= 2;
        if (table.m_bTableLoaded)
            UpdatePlotScales(table, scales);
        method = std::move(methodText);
        // grabFramebuffer paints a fresh frame through the frame source, so the fields set above
        // are what gets drawn. Converting to RGB32 gives every test the same pixel format to
        // compare.
        return surface->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }

    // The colour tests use bands because edges are antialiased; for example, the marker fill
    // #ff8000 (255, 128, 0) passes IsOrange with red above 240, green between 110 and 145, and
    // blue below 20.
    static bool IsOrange(QRgb c) { return qRed(c) > 240 && qGreen(c) > 110 && qGreen(c) < 145 && qBlue(c) < 20; }
    static bool IsBlack(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
    static bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60; }

    // The area is first clipped to the image, so rectangles that reach past an edge, such as the 5
    // x 5 squares of the high-density test, count only the pixels inside it.
    static int CountIn(const QImage& image, QRect area, bool (*test)(QRgb))
    {
        int count = 0;
        area &= image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += test(image.pixel(x, y));
        return count;
    }

    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    std::unique_ptr<QWidget> host;
    PlotControl* control = nullptr;
    PlotSurface* surface = nullptr;
    DepthAgeTable table;
    PlotScales scales;
    std::string method;
    // Number of times the frame source has run since it was last reset.
    int frames = 0;
};

TEST_F(PlotPixels, PlainWhiteWithoutATable)
{
    // Empty rows leave the table unloaded, so every one of the 350 x 350 pixels must be pure
    // white.
    const QImage image = Draw({}, {}, "linear");
    ASSERT_EQ(image.size(), QSize(350, 350));
    EXPECT_EQ(CountIn(image, image.rect(), [](QRgb c) { return c != qRgb(255, 255, 255); }), 0);
}

// A thin dark border around the control, as the screen shows it; the
// drawing inside keeps all of its 350 x 350 pixels.
TEST_F(PlotPixels, BorderAroundTheDrawingArea)
{
    const QImage frame = Draw({0, 50, 100}, {0, 10, 20}, "linear");
    // Reset the counter, request a repaint and wait until the source has run, so the screen grab
    // below shows a frame that was really painted.
    frames = 0;
    surface->update();
    ASSERT_TRUE(QTest::qWaitFor([this] { return frames > 0; }));
    QCoreApplication::processEvents();
    // The control sits at (10, 10) in host, so a 352 x 352 grab from there holds the 350 x 350
    // drawing plus one pixel of border on each side.
    const QImage shown = host->screen()->grabWindow(host->winId(), 10, 10, 352, 352).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(352, 352));
    // Top, bottom, left and right strips, each one pixel thick and 352 long, so all 352 of their
    // pixels must be black.
    const QRect edges[] = {{0, 0, 352, 1}, {0, 351, 352, 1}, {0, 0, 1, 352}, {351, 0, 1, 352}};
    for (const QRect& edge : edges)
        EXPECT_EQ(CountIn(shown, edge, IsBlack), 352) << edge.x() << "," << edge.y();
    int differing = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 350; ++x)
            differing += qRgb(qRed(frame.pixel(x, y)), qGreen(frame.pixel(x, y)), qBlue(frame.pixel(x, y))) !=
                         qRgb(qRed(shown.pixel(x + 1, y + 1)), qGreen(shown.pixel(x + 1, y + 1)), qBlue(shown.pixel(x + 1, y + 1)));
    EXPECT_EQ(differing, 0);
}

TEST_F(PlotPixels, LinearExample)
{
    // The three rows lie on one straight line, so the linear curve runs from the first marker near
    // (50, 50) through the two centres checked below.
    const QImage image = Draw({0, 50, 100}, {0, 10, 20}, "linear");
    // Orange diamonds around (150, 154) and (250, 258), the polyline through them.
    for (const QPoint centre : {QPoint(150, 154), QPoint(250, 258)}) {
        EXPECT_TRUE(IsOrange(image.pixel(centre + QPoint(-2, 0)))) << centre.x();
        EXPECT_TRUE(IsOrange(image.pixel(centre + QPoint(2, 0)))) << centre.x();
        EXPECT_TRUE(IsOrange(image.pixel(centre + QPoint(0, -2)))) << centre.x();
        // A point 2 pixels from the centre is orange and one 6 pixels above is not, which bounds
        // the diamond's half-height.
        EXPECT_FALSE(IsOrange(image.pixel(centre + QPoint(0, -6)))) << centre.x();
    }
    // The first marker, near (50, 50), is checked by area rather than by single pixels.
    EXPECT_GT(CountIn(image, QRect(46, 46, 9, 9), IsOrange), 4);
    EXPECT_GT(CountIn(image, QRect(199, 203, 3, 6), IsBlack), 0);  // between the second and third point
    EXPECT_GT(CountIn(image, QRect(49, 100, 3, 300), IsBlack), 200); // the depth axis
    EXPECT_GT(CountIn(image, QRect(60, 49, 240, 3), IsBlack), 200);  // the age axis
    EXPECT_GT(CountIn(image, QRect(48, 40, 3, 10), IsBlack), 5);     // the first age tick
    EXPECT_GT(CountIn(image, QRect(135, 26, 30, 14), IsBlack), 5);   // the label 10
    EXPECT_GT(CountIn(image, QRect(0, 300, 45, 60), IsBlack), 5);    // the label 120 and the title
    EXPECT_EQ(CountIn(image, QRect(300, 100, 40, 200), IsBlack), 0); // nothing right of the curve
}

TEST_F(PlotPixels, SplineThatTurnsBackIsRedWhereItRises)
{
    // Ages rise steadily with depth, so the spline never turns back: no red appears anywhere, and
    // black still lies between the second and third markers.
    const QImage smooth = Draw({0, 50, 100}, {0, 10, 20}, "cubic spline");
    EXPECT_EQ(CountIn(smooth, smooth.rect(), IsRed), 0);
    EXPECT_GT(CountIn(smooth, QRect(199, 200, 3, 12), IsBlack), 0);

    // Depth drops from 10 to 5 between the second and third rows, so the curve runs back upwards
    // there and that stretch must be drawn red.
    const QImage turning = Draw({0, 10, 5, 20}, {0, 10, 20, 30}, "cubic spline");
    EXPECT_GT(CountIn(turning, turning.rect(), IsRed), 10);
}

TEST_F(PlotPixels, NoCurveForAnEmptyMethodButMarkersRemain)
{
    // With an empty method the markers are still drawn, but the region between the second and
    // third markers stays free of black.
    const QImage image = Draw({0, 50, 100}, {0, 10, 20}, "");
    EXPECT_TRUE(IsOrange(image.pixel(150, 154)));
    EXPECT_TRUE(IsOrange(image.pixel(250, 258)));
    EXPECT_EQ(CountIn(image, QRect(195, 195, 10, 20), IsBlack), 0);
}

TEST_F(PlotPixels, HugeAndDegenerateTablesDraw)
{
    // Each table stresses the scales: a depth span of 5e9, two equal depths, a repeated age, and
    // two equal ages of 1e300. Each must still give a 350 x 350 frame with its depth axis.
    for (const auto& [depths, ages] : std::vector<std::pair<std::vector<double>, std::vector<double>>>{
             {{0, 5e9}, {0, 20}}, {{10, 10}, {0, 20}}, {{0, 1, 2}, {0, 0, 20}}, {{0, 1}, {1e300, 1e300}}}) {
        const QImage image = Draw(depths, ages, "cubic spline");
        EXPECT_EQ(image.size(), QSize(350, 350));
        EXPECT_GT(CountIn(image, QRect(49, 100, 3, 200), IsBlack), 150); // the axis at least
    }
}

// The figure drawn with QPainter at scale 1 against the window's OpenGL frame.
// The two rasterisers end lines and edge the diamonds differently, so a few
// pixels may differ (at most 63 of the 122500 here); a pixel differs when a
// channel is more than 64 apart.
TEST_F(PlotPixels, FigureMatchesTheWindowsFrame)
{
    struct Case {
        const char* name;
        std::vector<double> depths;
        std::vector<double> ages;
        std::string method;
    };
    const std::vector<Case> cases = {
        {"three rows, linear", {0, 50, 100}, {0, 10, 20}, "linear"},
        {"example core, spline", {0.00, 0.42, 0.95, 1.37, 1.88, 2.40, 2.96, 3.51, 4.05, 4.62, 5.10, 5.74, 6.30},
         {-57, 310, 820, 1290, 2010, 2750, 3480, 4390, 5230, 6180, 7040, 8210, 9350}, "cubic spline"},
        {"decreasing ages", {0, 50, 100}, {100, 50, 0}, "linear"},
        {"turns back in red", {0, 10, 5, 20}, {0, 10, 20, 30}, "cubic spline"},
        {"depth span 0", {10, 10}, {0, 20}, "cubic spline"},
    };
    for (const Case& c : cases) {
        const QImage window = Draw(c.depths, c.ages, c.method);
        // This rebuilds, from the fixture's fields, the same frame the surface just painted, then
        // rasterises it with QPainter at scale 1 for comparison.
        const PlotFrame frame = BuildPlotFrame(table, method, scales, [this](std::string_view text) { return surface->TextWidth(text); });
        const QImage figure = PlotImage(frame, font, 1).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(figure.size(), window.size()) << c.name;
        int differing = 0;
        for (int y = 0; y < window.height(); ++y) {
            for (int x = 0; x < window.width(); ++x) {
                const QRgb a = window.pixel(x, y);
                const QRgb b = figure.pixel(x, y);
                // A pixel counts as differing only when some channel differs by more than 64, so
                // slightly different antialiasing shades are not counted.
                differing += std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                             std::abs(qBlue(a) - qBlue(b)) > 64;
            }
        }
        EXPECT_LE(differing, 100) << c.name << ": " << differing << " pixels differ";
    }
}

// On a display of twice the density the plot is the frame of ratio 1 at
// twice the size: labels, markers and lines all grow. The frame at ratio 2
// comes from this test run again with Qt scaling by 2.
TEST_F(PlotPixels, HighDensityLooksLikeTheFrameScaled)
{
    const QImage frame = Draw({0, 50, 100}, {0, 10, 20}, "linear");
    // When this variable is set, this run is the child started below. It only saves its own frame,
    // drawn with Qt scaling by 2, and returns.
    const QString childImage = qEnvironmentVariable("LOMAREK_PLOT_IMAGE");
    if (!childImage.isEmpty()) {
        ASSERT_TRUE(frame.save(childImage));
        return;
    }
    testing::TempDir dir;
    const QString densePath = QString::fromStdString((dir.path() / "dense.png").string());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is this same test binary, filtered to this one test, given the scale factor and
    // the path where it saves its frame. It has up to 60 s to finish.
    environment.insert("QT_SCALE_FACTOR", "2");
    environment.insert("LOMAREK_PLOT_IMAGE", densePath);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PlotPixels.HighDensityLooksLikeTheFrameScaled"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    const QImage dense = QImage(densePath).convertToFormat(QImage::Format_RGB32);
    // At scale 2 the 350 x 350 logical surface becomes a 700 x 700 framebuffer. The ratio-1 frame
    // is enlarged by pixel repetition so that the two can be compared position by position.
    ASSERT_EQ(dense.size(), QSize(700, 700));
    const QImage scaled = frame.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    // Ink of one image without ink of the other nearby, as a share of its ink.
    const auto unmatched = [](const QImage& a, const QImage& b, bool (*ink)(QRgb)) {
        int total = 0;
        int alone = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (!ink(a.pixel(x, y)))
                    continue;
                ++total;
                // An ink pixel is alone when the other image has no ink of the same kind in the 5
                // x 5 square centred on it, which tolerates a shift of up to 2 pixels. An image
                // with no ink at all yields 1.0, which fails the check.
                alone += CountIn(b, QRect(x - 2, y - 2, 5, 5), ink) == 0;
            }
        }
        return total == 0 ? 1.0 : double(alone) / total;
    };
    // Checking both directions catches ink found only in the dense image as well as ink found only
    // in the scaled one; each share must stay under 3%.
    for (auto ink : {&IsBlack, &IsOrange}) {
        EXPECT_LT(unmatched(dense, scaled, ink), 0.03);
        EXPECT_LT(unmatched(scaled, dense, ink), 0.03);
    }
    // The labels carry as much ink as the scaled ones.
    for (const QRect labels : {QRect(0, 0, 700, 86), QRect(0, 110, 84, 590)}) {
        // The black ink of the dense image in each strip must be between 0.7 and 1.4 times that of
        // the scaled frame.
        const double ratio = double(CountIn(dense, labels, IsBlack)) / CountIn(scaled, labels, IsBlack);
        EXPECT_GT(ratio, 0.7) << labels.x();
        EXPECT_LT(ratio, 1.4) << labels.x();
    }
}

} // namespace
} // namespace lomarek
