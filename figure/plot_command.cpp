#include "plot_command.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "lomarek/axis_scaling.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/label_font.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_frame.h"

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
    std::string method = "linear";
    double scale = 1;
    std::string output;
    bool help = false;
    bool version = false;
};

std::optional<double> ScaleNamed(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !(value >= kMinScale && value <= kMaxScale))
        return std::nullopt;
    return value;
}

// Returns the message of a usage error, or nothing.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, Options& options)
{
    bool haveTable = false;
    bool haveOutput = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        std::string arg = args[a];
        std::optional<std::string> value;
        if (arg.compare(0, 2, "--") == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        auto takeValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (a + 1 < args.size())
                return args[++a];
            return std::nullopt;
        };
        if (arg == "--help" || arg == "--version") {
            if (value)
                return "option '" + arg + "' takes no value";
            (arg == "--help" ? options.help : options.version) = true;
        } else if (arg == "--table") {
            const auto table = takeValue();
            if (!table)
                return "option '--table' needs a FILE";
            options.table = *table;
            haveTable = true;
        } else if (arg == "--method") {
            const auto name = takeValue();
            if (!name)
                return "option '--method' needs linear or \"cubic spline\"";
            const auto method = InterpolationOption(*name);
            if (!method)
                return "unknown method '" + *name + "' (use linear or \"cubic spline\")";
            options.method = InterpolationText(*method);
        } else if (arg == "--scale") {
            const auto text = takeValue();
            if (!text)
                return "option '--scale' needs a number from 1 to 10";
            const auto scale = ScaleNamed(*text);
            if (!scale)
                return "scale '" + *text + "' is not a number from 1 to 10";
            options.scale = *scale;
        } else if (arg == "-o" || arg == "--output") {
            const auto output = takeValue();
            if (!output)
                return "option '" + arg + "' needs an OUTPUT file";
            options.output = *output;
            haveOutput = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else {
            return "unexpected argument '" + arg + "'";
        }
    }
    if (options.help || options.version)
        return std::nullopt;
    if (!haveTable)
        return "option '--table' is required";
    if (!haveOutput)
        return "option '-o' is required";
    if (!FigureFormatOf(QFile::decodeName(options.output.c_str())))
        return "the OUTPUT '" + options.output + "' must end in .png, .svg or .pdf";
    return std::nullopt;
}

} // namespace

int RunPlot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    if (const auto problem = ParseArguments(args, options)) {
        err << "lomarek-plot: " << *problem << "\n" << kUsage;
        return 2;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (options.version) {
        out << "lomarek-plot " << LOMAREK_VERSION << "\n";
        return 0;
    }

    DepthAgeTable table;
    const LoadResult loaded = LoadSettingFile(options.table, table);
    if (!loaded.ok()) {
        err << DescribeLoadError(options.table, loaded) << "\n";
        return 1;
    }
    table.m_bTableLoaded = true;
    PlotScales scales;
    UpdatePlotScales(table, scales);

    RegisterLabelFontSubstitutes();
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    const PlotFrame frame = BuildPlotFrame(table, options.method, scales,
                                           [&font](std::string_view text) { return LabelTextWidth(font, text); });
    const QString output = QFile::decodeName(options.output.c_str());
    if (const auto failure = WriteFigure(frame, font, options.scale, *FigureFormatOf(output), output)) {
        err << "lomarek-plot: cannot write " << options.output << ": " << failure->toStdString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace lomarek
