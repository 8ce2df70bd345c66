#pragma once

#include <QFont>

#include "lomarek/plot_frame.h"

class QPainter;

namespace lomarek {

// Pixels a side of the plot at scale 1: the window's viewport.
inline constexpr int kPlotPixels = 350;

// Draws a frame as the OpenGL renderer draws it on the window's surface, with
// every length multiplied by scale, on a painter whose device is
// kPlotPixels * scale units a side: white, the diamonds behind the lines, the
// lines with the colour blended away from each red vertex, and the labels as
// text in the label font at the window's pixel positions. Edges are smoothed
// only above scale 1, so that scale 1 gives the window's own pixels.
void PaintPlotFrame(QPainter& painter, const PlotFrame& frame, const QFont& labelFont, double scale);

} // namespace lomarek
