#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

#include "lomarek/paper_frame.h"
#include "lomarek/plot_frame.h"

namespace lomarek {

// The plot as a figure file: a raster image, or text and vector paths.
enum class FigureFormat { Png, Svg, Pdf };

// The format that a file name's suffix names, letter case ignored.
std::optional<FigureFormat> FigureFormatOf(const QString& path);

// The frame as a white image of kPlotPixels * scale pixels a side.
QImage PlotImage(const PlotFrame& frame, const QFont& labelFont, double scale);

// An image as the bytes of a PNG file.
QByteArray PngBytes(const QImage& image);

// Writes the frame to the file through a temporary file in the same folder,
// which replaces the file only once it is complete; a link is written through
// to its file, and a path that is no regular file (a FIFO, a device, a
// directory) is refused. Returns why it failed; a failure leaves no new file
// behind and an existing file as it was.
std::optional<QString> WriteFigure(const PlotFrame& frame, const QFont& labelFont, double scale, FigureFormat format,
                                   const QString& path);

// A printed figure as a white image at dpi pixels to the inch; the PNG
// records that resolution, so it prints at the figure's size.
QImage PaperImage(const PaperFrame& frame, const QFont& font, double dpi);

// The pixels a side of a printed figure's image at dpi.
QSize PaperImageSize(const PaperFrame& frame, double dpi);

// Writes a printed figure as WriteFigure writes the window's: an SVG or PDF
// of the figure's size in points, with text as text (the PDF embeds the
// font), or a PNG at dpi.
std::optional<QString> WritePaperFigure(const PaperFrame& frame, const QFont& font, double dpi, FigureFormat format,
                                        const QString& path);

} // namespace lomarek
