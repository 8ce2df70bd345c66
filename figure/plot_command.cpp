#include "plot_command.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <regex>

#include "lomarek/axis_scaling.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/label_font.h"
#include "lomarek/model_table_command.h"
#include "lomarek/option_reader.h"
#include "lomarek/paper_frame.h"
#include "lomarek/paper_painter.h"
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

// Sides of a printed figure, and its PNG resolution.
constexpr double kMinSideMm = 40;
constexpr double kMaxSideMm = 500;
constexpr double kMinDpi = 50;
constexpr double kMaxDpi = 2400;
constexpr double kMaxPngPixels = 100e6;
constexpr double kPointsPerMm = 72 / 25.4;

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
    "  --table-depth COL, --table-age COL\n"
    "                 read the model from these columns of a delimited table FILE\n"
    "                 (with --table-header N, --table-delimiter D,\n"
    "                 --table-decimal-comma, --table-na TOKEN, --table-depth-scale K,\n"
    "                 --table-age-scale K, as lomarek-convert reads them)\n"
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

// Whole points, as a PDF page has them, so that every format has one size.
PaperLayout WholePoints(PaperLayout layout)
{
    layout.width = std::round(layout.width);
    layout.height = std::round(layout.height);
    return layout;
}

struct Options {
    std::string table;
    Interpolation method = Interpolation::Linear;
    Style style = Style::Paper;
    double scale = 1;
    PaperLayout layout = WholePoints(PaperLayout{});
    double dpi = 300;
    std::string output;
    ModelTableCommand model;
};

// A number from low to high written wholly as one, or nothing.
std::optional<double> NumberWithin(const std::string& text, double low, double high)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !(value >= low && value <= high))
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
    const double pointsPerUnit = match[3] == "mm" ? kPointsPerMm : 72;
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

Option TitleOption(std::string name, std::string& title)
{
    return {{name}, "a TEXT", false, [name, &title](const std::string& text) -> UsageProblem {
                if (!IsUtf8(text))
                    return "the text of option '" + name + "' is not UTF-8";
                title = text;
                return std::nullopt;
            }};
}

// The options of paper figures; each belongs to that style alone.
std::vector<Option> PaperOptions(Options& options)
{
    return {
        {{"--size"}, "a size WxH in mm or in", false,
         [&options](const std::string& text) -> UsageProblem {
             const auto size = SizeNamed(text);
             if (!size)
                 return "size " + QuotedText(text) + " is not WxH in mm or in, such as 85x85mm or 3.5x3.5in";
             const double low = kMinSideMm * kPointsPerMm * (1 - 1e-12);
             const double high = kMaxSideMm * kPointsPerMm * (1 + 1e-12);
             if (!(size->first >= low && size->first <= high && size->second >= low && size->second <= high))
                 return "size " + QuotedText(text) + " needs sides from 40 to 500 mm";
             options.layout.width = size->first;
             options.layout.height = size->second;
             options.layout = WholePoints(options.layout);
             return std::nullopt;
         }},
        {{"--dpi"}, "a number from 50 to 2400", false,
         [&options](const std::string& text) -> UsageProblem {
             const auto dpi = NumberWithin(text, kMinDpi, kMaxDpi);
             if (!dpi)
                 return "dpi " + QuotedText(text) + " is not a number from 50 to 2400";
             options.dpi = *dpi;
             return std::nullopt;
         }},
        TitleOption("--age-title", options.layout.ageTitle),
        TitleOption("--depth-title", options.layout.depthTitle),
        ChoiceOption<AgeAxisSide>("--age-axis", "age axis", {{"top", AgeAxisSide::Top}, {"bottom", AgeAxisSide::Bottom}},
                                  options.layout.ageAxis),
    };
}

// The options given that do not go with the style, the format or each other.
UsageProblem CheckCombination(const Options& options, const std::vector<std::string>& given)
{
    const auto format = FigureFormatOf(QFile::decodeName(options.output.c_str()));
    if (!format)
        return "the OUTPUT " + QuotedText(options.output) + " must end in .png, .svg or .pdf";
    auto named = [&given](const std::string& name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    if (options.style == Style::Window) {
        for (const char* name : {"--size", "--dpi", "--age-title", "--depth-title", "--age-axis"}) {
            if (named(name))
                return std::string("option '") + name + "' is for --style paper, not window";
        }
        return std::nullopt;
    }
    if (named("--scale"))
        return "option '--scale' is for --style window; paper figures take --size and --dpi";
    if (named("--dpi") && *format != FigureFormat::Png)
        return "option '--dpi' is for a PNG OUTPUT; SVG and PDF figures have no pixels";
    if (*format == FigureFormat::Png) {
        const double pixels = (options.layout.width / 72 * options.dpi) * (options.layout.height / 72 * options.dpi);
        if (pixels > kMaxPngPixels)
            return "a PNG of this size at " + std::to_string(static_cast<int>(options.dpi)) +
                   " dpi would exceed 100 million pixels";
    }
    return std::nullopt;
}

CommandLine PlotCommandLine(Options& options)
{
    Option output = TextOption("-o", "an OUTPUT file", options.output);
    output.names.push_back("--output");
    output.required = true;
    std::vector<Option> all = {
        TableOption(options.table),
        MethodOption(options.method),
        ChoiceOption<Style>("--style", "style", {{"paper", Style::Paper}, {"window", Style::Window}}, options.style),
        {{"--scale"}, "a number from 1 to 10", false,
         [&options](const std::string& text) -> UsageProblem {
             const auto scale = NumberWithin(text, kMinScale, kMaxScale);
             if (!scale)
                 return "scale " + QuotedText(text) + " is not a number from 1 to 10";
             options.scale = *scale;
             return std::nullopt;
         }},
        output,
    };
    for (Option& option : PaperOptions(options))
        all.push_back(std::move(option));
    for (Option& option : ModelTableOptionList(options.model))
        all.push_back(std::move(option));
    return {
        "lomarek-plot",
        kUsage,
        std::move(all),
        nullptr,
        [&options](const std::vector<std::string>& given) -> UsageProblem {
            if (auto problem = CheckModelTableOptions(options.model, given))
                return problem;
            if (options.model.table.ageColumns.size() > 1)
                return "lomarek-plot takes one '--table-age'";
            return CheckCombination(options, given);
        },
    };
}

int WritePaper(const Options& options, const DepthAgeTable& table, std::ostream& err)
{
    const FigureSeries series = SeriesOfTable(table, options.method);
    if (const auto problem = SeriesProblem(series)) {
        err << "lomarek-plot: " << ShownPath(options.table) << ": " << *problem << "\n";
        return 1;
    }
    const QFont font = PaperFont();
    const PaperFrame frame = BuildPaperFrame(series, options.layout, PaperTextMetrics(font));
    for (const std::string& warning : frame.warnings)
        err << "lomarek-plot: warning: " << warning << "\n";
    const QString output = QFile::decodeName(options.output.c_str());
    if (const auto failure = WritePaperFigure(frame, font, options.dpi, *FigureFormatOf(output), output)) {
        err << "lomarek-plot: cannot write " << ShownPath(options.output) << ": " << failure->toStdString() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunPlot(const std::vector<std::string>& args, OutputSink& out, std::ostream& err)
{
    Options options;
    if (const auto status = ReadCommandLine(PlotCommandLine(options), args, out, err))
        return *status;

    DepthAgeTable table;
    if (options.model.byColumn()) {
        // A table by column may come through a pipe (--table <(...)).
        auto model = LoadModelTable("lomarek-plot", options.table, options.model.table, OpenInputFile, err);
        if (!model)
            return 1;
        table.m_depths = std::move(model->depths);
        table.m_ages = std::move(model->ages.front());
        table.m_nPoints = static_cast<std::uint32_t>(table.m_depths.size());
    } else {
        // The check's counts cost little more than the load and read the same numbers.
        const TableCheck check = CheckSettingFile(options.table, Interpolation::Linear, table, CheckDetail::Counts);
        if (!check.load.ok()) {
            err << DescribeLoadError(options.table, check.load) << "\n";
            return 1;
        }
        // A figure shows what the table holds, falling or repeated values too;
        // only lines that may be misread draw something other than the file means.
        if (check.misread.count > 0)
            err << CheckWarningLine("lomarek-plot", ShownPath(options.table), check, "lomarek-convert --check")
                << "\n";
    }
    table.m_bTableLoaded = true;
    if (options.style == Style::Paper)
        return WritePaper(options, table, err);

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
