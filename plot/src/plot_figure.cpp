/*
 * Turns plot frames and paper frames into PNG, SVG or PDF bytes in memory and writes them to the
 * target file only after drawing has succeeded. A PlotFrame is drawn by PaintPlotFrame on a square
 * whose side is kPlotPixels times the scale. A PaperFrame is drawn by PaintPaperFrame at its own
 * width and height in points, and for PNG the dpi sets the pixel count. FigureFormatOf picks the
 * format from the path's suffix. Failures come back as a message string, and success comes back as
 * nullopt.
 */
#include "lomarek/plot_figure.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

#include "lomarek/paper_painter.h"
#include "lomarek/plot_painter.h"
#include "lomarek/replace_file.h"

namespace lomarek {
namespace {

// A pixel of the plot is a point (72 to the inch): the PDF page is then a
// whole number of points at whole scales, and the three formats print at
// the same size.
constexpr double kPixelsPerInch = 72.0;

int Side(double scale)
{
    // Rounded to the nearest whole pixel, so a fractional scale still gives an integer side.
    return static_cast<int>(std::lround(kPlotPixels * scale));
}

bool WritePng(const PlotFrame& frame, const QFont& labelFont, double scale, QIODevice& device)
{
    return PlotImage(frame, labelFont, scale).save(&device, "PNG");
}

bool WriteSvg(const PlotFrame& frame, const QFont& labelFont, double scale, QIODevice& device)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    // With 72 dots to the inch and a view box in plot pixels, one plot pixel is one SVG point.
    svg.setResolution(static_cast<int>(kPixelsPerInch));
    svg.setSize(QSize(Side(scale), Side(scale)));
    svg.setViewBox(QRectF(0, 0, kPlotPixels * scale, kPlotPixels * scale));
    svg.setTitle(QStringLiteral("Depth-age plot"));
    svg.setDescription(QStringLiteral("Drawn by Lomarek"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    PaintPlotFrame(painter, frame, labelFont, scale);
    // end() flushes the generator, so its result also reports whether writing to the device
    // worked.
    return painter.end();
}

bool WritePdf(const PlotFrame& frame, const QFont& labelFont, double scale, QIODevice& device)
{
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("Lomarek"));
    pdf.setTitle(QStringLiteral("Depth-age plot"));
    pdf.setResolution(static_cast<int>(kPixelsPerInch));
    const double points = kPlotPixels * scale;
    // ExactMatch keeps the custom square size instead of letting Qt snap it to the nearest
    // standard page; zero margins put the painting origin at the page corner.
    pdf.setPageSize(QPageSize(QSizeF(points, points), QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    PaintPlotFrame(painter, frame, labelFont, scale);
    return painter.end();
}

bool PaintOn(QPaintDevice& device, const PaperFrame& frame, const QFont& font)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PaintPaperFrame(painter, frame, font);
    return painter.end();
}

void SetDotsPerInch(QImage& image, double dpi)
{
    // There are 0.0254 metres to the inch, so 72 dpi gives 72 / 0.0254 = 2834.6, which rounds to
    // 2835 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

// Writes the bytes through a temporary file that replaces the file only
// once it is complete; returns why it failed.
std::optional<QString> SaveBytes(const QByteArray& bytes, const QString& path)
{
    const ReplaceResult replaced = ReplaceFile(QFile::encodeName(path).toStdString(),
                                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!replaced.ok())
        return QString::fromStdString(replaced.reason);
    return std::nullopt;
}

} // namespace

std::optional<FigureFormat> FigureFormatOf(const QString& path)
{
    // The suffix is taken after the last dot and lowercased, so "Fig.PNG" gives Png and
    // "a.tar.pdf" gives Pdf. Any other suffix, or no suffix, gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return FigureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return FigureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return FigureFormat::Pdf;
    return std::nullopt;
}

QImage PlotImage(const PlotFrame& frame, const QFont& labelFont, double scale)
{
    QImage image(Side(scale), Side(scale), QImage::Format_RGB32);
    // The resolution grows with the scale, so the PNG prints at the same physical size as the SVG
    // and PDF. For example, scale 2 gives 144 dpi, which is 5669 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(kPixelsPerInch * scale / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    PaintPlotFrame(painter, frame, labelFont, scale);
    return image;
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    // Encodes in memory through a buffer over the returned byte array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<QString> WriteFigure(const PlotFrame& frame, const QFont& labelFont, double scale, FigureFormat format,
                                   const QString& path)
{
    // Drawing into memory first means a failed draw leaves the file at path untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    // There is no default case: a value outside the three formats leaves drawn false and yields
    // the error message.
    switch (format) {
    case FigureFormat::Png:
        drawn = WritePng(frame, labelFont, scale, buffer);
        break;
    case FigureFormat::Svg:
        drawn = WriteSvg(frame, labelFont, scale, buffer);
        break;
    case FigureFormat::Pdf:
        drawn = WritePdf(frame, labelFont, scale, buffer);
        break;
    }
    if (!drawn)
        return QStringLiteral("the figure could not be drawn");
    return SaveBytes(bytes, path);
}

QSize PaperImageSize(const PaperFrame& frame, double dpi)
{
    // Points are converted to pixels at the requested dpi; for example, a frame 360 points wide at
    // 300 dpi becomes 360 * 300 / 72 = 1500 pixels.
    return QSize(static_cast<int>(std::lround(frame.width * dpi / kPixelsPerInch)),
                 static_cast<int>(std::lround(frame.height * dpi / kPixelsPerInch)));
}

QImage PaperImage(const PaperFrame& frame, const QFont& font, double dpi)
{
    QImage image(PaperImageSize(frame, dpi), QImage::Format_RGB32);
    // A null image, such as one from a zero-sized frame, is returned as is; WritePaperFigure
    // treats it as a failure.
    if (image.isNull())
        return image;
    // Painted at 72 dots to the inch, so that a point is a unit and fonts
    // take their size in points; the scale brings it to the image's pixels.
    SetDotsPerInch(image, kPixelsPerInch);
    {
        QPainter painter(&image);
        // Each axis is scaled by its own factor, such as 1500 / 360 ≈ 4.17, so the rounding of
        // each side is absorbed into the drawing.
        painter.scale(image.width() / frame.width, image.height() / frame.height);
        PaintPaperFrame(painter, frame, font);
    }
    // Set only after the inner block has ended the painter, so the saved PNG records the requested
    // dpi while painting used 72.
    SetDotsPerInch(image, dpi);
    return image;
}

std::optional<QString> WritePaperFigure(const PaperFrame& frame, const QFont& font, double dpi, FigureFormat format,
                                        const QString& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    switch (format) {
    case FigureFormat::Png: {
        const QImage image = PaperImage(frame, font, dpi);
        drawn = !image.isNull() && image.save(&buffer, "PNG");
        break;
    }
    case FigureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(static_cast<int>(kPixelsPerInch));
        // Rounded up so the integer size covers a fractional frame, while the view box keeps the
        // exact extent.
        svg.setSize(QSize(static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height))));
        svg.setViewBox(QRectF(0, 0, frame.width, frame.height));
        svg.setTitle(QStringLiteral("Depth-age figure"));
        svg.setDescription(QStringLiteral("Drawn by Lomarek"));
        drawn = PaintOn(svg, frame, font);
        break;
    }
    case FigureFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Lomarek"));
        pdf.setTitle(QStringLiteral("Depth-age figure"));
        pdf.setResolution(static_cast<int>(kPixelsPerInch));
        pdf.setPageSize(QPageSize(QSizeF(frame.width, frame.height), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        drawn = PaintOn(pdf, frame, font);
        break;
    }
    }
    if (!drawn)
        return QStringLiteral("the figure could not be drawn");
    return SaveBytes(bytes, path);
}

} // namespace lomarek
