#include "plot_command.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <ostream>

#include "lomarek/axis_scaling.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/label_font.h"
#include "lomarek/option_reader.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_frame.h"
#include "lomarek/shown_path.h"
#include "lomarek/table_check.h"

namespace lomarek {
namespace {

// Large enough for print resolution; a PNG of the largest scale still fits
// comfortably in memory (3500 pixels a side).
constexpr double kMinScale = 1;
constexpr double kMaxScale = 10;

constexpr const char* kUsage =
    "usage: lomarek-plot --table FILE [--method linear|\"cubic spline\"] [--scale K] -o OUTPUT\n"
    "\n"
    "Draws the depth-age plot of a setting file, as the Lomarek window shows it,\n"
    "into OUTPUT: a PNG image, an SVG drawing or a PDF document, chosen by the\n"
    "name's ending (.png, .svg or .pdf).\n"
    "\n"
    "  --table FILE   the depth-age setting file (required)\n"
    "  --method M     linear (the default) or \"cubic spline\" (also: spline, cubic-spline)\n"
    "  --scale K      multiply every length by K, from 1 (the window's 350 pixels,\n"
    "                 the default) to 10; a PNG at 4 is 1400 pixels a side\n"
    "  -o, --output OUTPUT\n"
    "                 the figure to write (required); it is replaced only once\n"
    "                 it is complete\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

struct Options {
    std::string table;
    Interpolation method = Interpolation::Linear;
    double scale = 1;
    std::string output;
};

CommandLine PlotCommandLine(Options& options)
{
    Option output = TextOption("-o", "an OUTPUT file", options.output);
    output.names.push_back("--output");
    output.required = true;
    return {
        "lomarek-plot",
        kUsage,
        {
            TableOption(options.table),
            MethodOption(options.method),
            {{"--scale"}, "a number from 1 to 10", false,
             [&options](const std::string& text) -> UsageProblem {
                 double value = 0;
                 const char* end = text.data() + text.size();
                 const auto result = std::from_chars(text.data(), end, value);
                 if (result.ec != std::errc() || result.ptr != end || !(value >= kMinScale && value <= kMaxScale))
                     return "scale " + QuotedText(text) + " is not a number from 1 to 10";
                 options.scale = value;
                 return std::nullopt;
             }},
            output,
        },
        nullptr,
        [&options](const std::vector<std::string>&) -> UsageProblem {
            if (!FigureFormatOf(QFile::decodeName(options.output.c_str())))
                return "the OUTPUT " + QuotedText(options.output) + " must end in .png, .svg or .pdf";
            return std::nullopt;
        },
    };
}

} // namespace

int RunPlot(const std::vector<std::string>& args, OutputSink& out, std::ostream& err)
{
    Options options;
    if (const auto status = ReadCommandLine(PlotCommandLine(options), args, out, err))
        return *status;

    DepthAgeTable table;
    // The check's counts cost little more than the load and read the same numbers.
    const TableCheck check = CheckSettingFile(options.table, Interpolation::Linear, table, CheckDetail::Counts);
    if (!check.load.ok()) {
        err << DescribeLoadError(options.table, check.load) << "\n";
        return 1;
    }
    if (const std::string warning =
            CheckWarningLine("lomarek-plot", ShownPath(options.table), check, "lomarek-convert --check");
        !warning.empty())
        err << warning << "\n";
    table.m_bTableLoaded = true;
    PlotScales scales;
    UpdatePlotScales(table, scales);

    RegisterLabelFontSubstitutes();
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    const PlotFrame frame = BuildPlotFrame(table, std::string(InterpolationText(options.method)), scales,
                                           [&font](std::string_view text) { return LabelTextWidth(font, text); });
    const QString output = QFile::decodeName(options.output.c_str());
    if (const auto failure = WriteFigure(frame, font, options.scale, *FigureFormatOf(output), output)) {
        err << "lomarek-plot: cannot write " << ShownPath(options.output) << ": " << failure->toStdString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace lomarek
