#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "lomarek/stream_io.h"

namespace lomarek {

// The figure tool: args are the arguments after the program name. Draws the
// curve of a setting file as a figure for print, or as the window's plot, and
// writes it as PNG, SVG or PDF.
// Needs a QGuiApplication. --help and --version go to out. Returns the exit
// status: 0 written, 1 table or output failure, 2 usage error.
int RunPlot(const std::vector<std::string>& args, OutputSink& out, std::ostream& err);

} // namespace lomarek
