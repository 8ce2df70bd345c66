#include "plot_command.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <regex>
#include <set>

#include "lomarek/axis_scaling.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/label_font.h"
#include "lomarek/paper_frame.h"
#include "lomarek/paper_painter.h"
#include "lomarek/plot_figure.h"
#include "lomarek/plot_frame.h"

namespace lomarek {
namespace {

// Large enough for print resolution; a PNG of the largest scale still fits
// comfortably in memory (3500 pixels a side).
constexpr double kMinScale = 1;
constexpr double kMaxScale = 10;

// Sides of a printed figure, and its PNG resolution.
constexpr double kMinSideMm = 40;
constexpr double kMaxSideMm = 500;
constexpr double kMinDpi = 50;
constexpr double kMaxDpi = 2400;
constexpr double kMaxPngPixels = 100e6;

constexpr const char* kUsage =
    "usage: lomarek-plot --table FILE [--method linear|\"cubic spline\"] [--style paper] [--size WxH]\n"
    "                    [--dpi N] [--age-title TEXT] [--depth-title TEXT] [--age-axis top|bottom] -o OUTPUT\n"
    "       lomarek-plot --table FILE [--method linear|\"cubic spline\"] --style window [--scale K] -o OUTPUT\n"
    "\n"
    "Draws the depth-age curve of a setting file into OUTPUT: a PNG image, an SVG\n"
    "drawing or a PDF document, chosen by the name's ending (.png, .svg or .pdf).\n"
    "\n"
    "  --table FILE   the depth-age setting file (required)\n"
    "  --method M     linear (the default) or \"cubic spline\" (also: spline, cubic-spline)\n"
    "  --style S      paper (the default): a figure for print, with axes, titles,\n"
    "                 labelled ticks and a legend; window: the plot as the Lomarek\n"
    "                 window shows it\n"
    "  -o, --output OUTPUT\n"
    "                 the figure to write (required); it is replaced only once\n"
    "                 it is complete\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "Paper figures:\n"
    "  --size WxH     width and height in mm or inches: 85x85mm (the default), 3.5x4in;\n"
    "                 sides from 40 to 500 mm\n"
    "  --dpi N        pixels to the inch of a PNG, from 50 to 2400 (default 300)\n"
    "  --age-title TEXT, --depth-title TEXT\n"
    "                 the axis titles with their units, e.g. \"Age (cal yr BP)\";\n"
    "                 \"Age\" and \"Depth\" by default\n"
    "  --age-axis top|bottom\n"
    "                 the edge that carries the ages (top by default); depth runs\n"
    "                 down the left edge\n"
    "\n"
    "Window figures:\n"
    "  --scale K      multiply every length by K, from 1 (the window's 350 pixels,\n"
    "                 the default) to 10; a PNG at 4 is 1400 pixels a side\n";

enum class Style { Paper, Window };

PaperLayout WholePoints(PaperLayout layout)
{
    layout.width = std::round(layout.width);
    layout.height = std::round(layout.height);
    return layout;
}

struct Options {
    std::string table;
    std::string method = "linear";
    Style style = Style::Paper;
    double scale = 1;
    PaperLayout layout = WholePoints(PaperLayout{});
    double dpi = 300;
    std::string output;
    bool help = false;
    bool version = false;
    std::set<std::string> given; // the options named, for those of one style only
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

// Width and height in points from "85x60mm" or "3.5x2.5in".
std::optional<std::pair<double, double>> SizeNamed(const std::string& text)
{
    static const std::regex pattern(R"(([0-9]+(?:\.[0-9]+)?)x([0-9]+(?:\.[0-9]+)?)(mm|in))");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    const double pointsPerUnit = match[3] == "mm" ? 72 / 25.4 : 72;
    auto side = [&](const std::string& number) {
        double value = 0;
        std::from_chars(number.data(), number.data() + number.size(), value);
        return value * pointsPerUnit;
    };
    return std::pair(side(match[1]), side(match[2]));
}

bool IsUtf8(const std::string& text)
{
    return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text);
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
            options.given.insert(arg);
        } else if (arg == "--style" || arg == "--size" || arg == "--dpi" || arg == "--age-title" ||
                   arg == "--depth-title" || arg == "--age-axis") {
            // The options of the two styles: each belongs to one of them.
            const auto text = takeValue();
            if (!text)
                return "option '" + arg + "' needs a value";
            options.given.insert(arg);
            if (arg == "--style") {
                if (*text != "paper" && *text != "window")
                    return "unknown style '" + *text + "' (use paper or window)";
                options.style = *text == "paper" ? Style::Paper : Style::Window;
            } else if (arg == "--size") {
                const auto size = SizeNamed(*text);
                if (!size)
                    return "size '" + *text + "' is not WxH in mm or in, such as 85x85mm or 3.5x3.5in";
                constexpr double kPointsPerMm = 72 / 25.4;
                const double low = kMinSideMm * kPointsPerMm * (1 - 1e-12);
                const double high = kMaxSideMm * kPointsPerMm * (1 + 1e-12);
                if (!(size->first >= low && size->first <= high && size->second >= low && size->second <= high))
                    return "size '" + *text + "' needs sides from 40 to 500 mm";
                // Whole points, as a PDF page has them, so that every format has one size.
                options.layout.width = std::round(size->first);
                options.layout.height = std::round(size->second);
            } else if (arg == "--dpi") {
                double dpi = 0;
                const char* end = text->data() + text->size();
                const auto result = std::from_chars(text->data(), end, dpi);
                if (result.ec != std::errc() || result.ptr != end || !(dpi >= kMinDpi && dpi <= kMaxDpi))
                    return "dpi '" + *text + "' is not a number from 50 to 2400";
                options.dpi = dpi;
            } else if (arg == "--age-axis") {
                if (*text != "top" && *text != "bottom")
                    return "unknown age axis '" + *text + "' (use top or bottom)";
                options.layout.ageAxis = *text == "top" ? AgeAxisSide::Top : AgeAxisSide::Bottom;
            } else {
                if (!IsUtf8(*text))
                    return "the text of option '" + arg + "' is not UTF-8";
                (arg == "--age-title" ? options.layout.ageTitle : options.layout.depthTitle) = *text;
            }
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
    const auto format = FigureFormatOf(QFile::decodeName(options.output.c_str()));
    if (!format)
        return "the OUTPUT '" + options.output + "' must end in .png, .svg or .pdf";
    const char* const paperOnly[] = {"--size", "--dpi", "--age-title", "--depth-title", "--age-axis"};
    for (const char* name : paperOnly) {
        if (options.style == Style::Window && options.given.count(name))
            return std::string("option '") + name + "' is for --style paper, not window";
    }
    if (options.style == Style::Paper && options.given.count("--scale"))
        return "option '--scale' is for --style window; paper figures take --size and --dpi";
    if (options.given.count("--dpi") && *format != FigureFormat::Png)
        return "option '--dpi' is for a PNG OUTPUT; SVG and PDF figures have no pixels";
    if (options.style == Style::Paper && *format == FigureFormat::Png) {
        const double pixels = (options.layout.width / 72 * options.dpi) * (options.layout.height / 72 * options.dpi);
        if (pixels > kMaxPngPixels)
            return "a PNG of this size at " + std::to_string(static_cast<int>(options.dpi)) +
                   " dpi would exceed 100 million pixels";
    }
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
    const QString output = QFile::decodeName(options.output.c_str());
    if (options.style == Style::Paper) {
        const FigureSeries series = SeriesOfTable(table, *InterpolationNamed(options.method));
        if (const auto problem = SeriesProblem(series)) {
            err << "lomarek-plot: " << options.table << ": " << *problem << "\n";
            return 1;
        }
        const QFont font = PaperFont();
        const PaperFrame frame = BuildPaperFrame(series, options.layout, PaperTextMetrics(font));
        for (const std::string& warning : frame.warnings)
            err << "lomarek-plot: warning: " << warning << "\n";
        if (const auto failure = WritePaperFigure(frame, font, options.dpi, *FigureFormatOf(output), output)) {
            err << "lomarek-plot: cannot write " << options.output << ": " << failure->toStdString() << "\n";
            return 1;
        }
        return 0;
    }
    PlotScales scales;
    UpdatePlotScales(table, scales);

    RegisterLabelFontSubstitutes();
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    const PlotFrame frame = BuildPlotFrame(table, options.method, scales,
                                           [&font](std::string_view text) { return LabelTextWidth(font, text); });
    if (const auto failure = WriteFigure(frame, font, options.scale, *FigureFormatOf(output), output)) {
        err << "lomarek-plot: cannot write " << options.output << ": " << failure->toStdString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace lomarek
