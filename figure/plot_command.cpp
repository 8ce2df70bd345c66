/*
 * Turns the figure tool's arguments into a figure file. PlotCommandLine builds a parser whose
 * option callbacks write straight into one Options value, and whose final check runs once every
 * option has been read. RunPlot then loads the model, either by column through LoadModelTable or
 * from a setting file through CheckSettingFile, and picks one of two styles. The paper style goes
 * to WritePaper, which can add error bars and an ensemble quantile band before laying out and
 * writing the figure. The window style builds the window's plot frame and writes it at a scale.
 */
#include "plot_command.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <regex>

#include "lomarek/axis_scaling.h"
#include "lomarek/conversion.h"
#include "lomarek/decimal.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/ensemble.h"
#include "lomarek/ensemble_command.h"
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
// The side limits are compared in points, after SizeNamed has converted the text, so 500 mm is
// about 1417.3 points.
constexpr double kMaxSideMm = 500;
constexpr double kMinDpi = 50;
constexpr double kMaxDpi = 2400;
// This caps the product of a PNG's two pixel counts. It is checked in CheckCombination once every
// option has been read, so the order of --size and --dpi does not matter.
constexpr double kMaxPngPixels = 100e6;
// 72 points to the inch over 25.4 mm to the inch is about 2.835. The default 85 mm side is
// therefore about 240.9 points, which WholePoints turns into 241.
constexpr double kPointsPerMm = 72 / 25.4;

// At least this many depths along the band: between tie points it narrows
// and widens along a curve, however straight the curve it surrounds.
constexpr std::size_t kBandSamples = 1024;

constexpr const char* kUsage =
    "usage: lomarek-plot --table FILE [--method linear|\"cubic spline\"] [--style paper] [--size WxH]\n"
    "                    [--dpi N] [--age-title TEXT] [--depth-title TEXT] [--age-axis top|bottom] -o OUTPUT\n"
    "       lomarek-plot --table FILE --table-depth COL --table-age COL --table-age-error COL\n"
    "                    [--ensemble N] [--seed S] [--keep-reversals] [--quantiles Q,Q,...]\n"
    "                    [other options of paper figures] -o OUTPUT\n"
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
    "  --table-age-error COL\n"
    "                 the 1-sigma error of each tie age, in the age column's unit:\n"
    "                 paper figures draw it as a bar across the tie point\n"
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
    "  --ensemble N   draw N age models from the tie ages and their errors, as\n"
    "                 lomarek-convert does (1000 with --quantiles alone), and shade\n"
    "                 the range between the outer quantiles light grey\n"
    "  --seed S       the seed of the draws, 0 to 18446744073709551615 (1)\n"
    "  --keep-reversals\n"
    "                 keep drawn models whose ages reverse instead of drawing them again\n"
    "  --quantiles Q,...\n"
    "                 percentiles; the band runs from the lowest to the highest\n"
    "                 (2.5,50,97.5: the 95 % range)\n"
    "\n"
    "Window figures:\n"
    "  --scale K      multiply every length by K, from 1 (the window's 350 pixels,\n"
    "                 the default) to 10; a PNG at 4 is 1400 pixels a side\n";

// Selects between WritePaper and the window branch in RunPlot. CheckCombination refuses the
// options that belong to the other style.
enum class Style { Paper, Window };

// Whole points, as a PDF page has them, so that every format has one size.
PaperLayout WholePoints(PaperLayout layout)
{
    // std::round takes halves away from zero, so 240.94 becomes 241 and 113.39 (40 mm) becomes
    // 113.
    layout.width = std::round(layout.width);
    layout.height = std::round(layout.height);
    return layout;
}

// The option callbacks capture this object by reference. It must therefore stay where it is for as
// long as the CommandLine built from it is in use.
struct Options {
    std::string table;
    Interpolation method = Interpolation::Linear;
    Style style = Style::Paper;
    double scale = 1;
    // The default is rounded here too, so the default size and a --size both reach the frame in
    // whole points.
    PaperLayout layout = WholePoints(PaperLayout{});
    double dpi = 300;
    std::string output;
    ModelTableCommand model;
    // The band of an ensemble: on when --ensemble or --quantiles is given.
    EnsembleCommand ensemble;

    // True when either --ensemble or --quantiles set its field. The rest of the band logic depends
    // on this one test.
    bool Ensemble() const { return ensemble.members || ensemble.percents; }
};

// A number from low to high written wholly as one, or nothing.
std::optional<double> NumberWithin(const std::string& text, double low, double high)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no leading '+'. Comparing ptr with end rejects trailing
    // text such as "300dpi".
    const auto result = std::from_chars(text.data(), end, value);
    // The negated comparison also rejects a NaN, such as "nan" parsed by from_chars, because every
    // comparison with NaN is false.
    if (result.ec != std::errc() || result.ptr != end || !(value >= low && value <= high))
        return std::nullopt;
    return value;
}

// Width and height in points from "85x60mm" or "3.5x2.5in".
std::optional<std::pair<double, double>> SizeNamed(const std::string& text)
{
    // Compiled once because it is static. The pattern accepts only lowercase "x", "mm" and "in",
    // no spaces and no bare leading dot, so "85X85MM" and ".5x.5in" do not match.
    static const std::regex pattern(R"(([0-9]+(?:\.[0-9]+)?)x([0-9]+(?:\.[0-9]+)?)(mm|in))");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    // For example, "3.5x2.5in" gives 252 by 180 points, and "85x60mm" gives about 240.9 by 170.1.
    const double pointsPerUnit = match[3] == "mm" ? kPointsPerMm : 72;
    auto side = [&](const std::string& number) {
        double value = 0;
        // The regex has already ensured a plain decimal. If the number is out of range, from_chars
        // leaves value at 0, and the side check then refuses it.
        std::from_chars(number.data(), number.data() + number.size(), value);
        return value * pointsPerUnit;
    };
    return std::pair(side(match[1]), side(match[2]));
}

bool IsUtf8(const std::string& text)
{
    // Invalid bytes decode to U+FFFD, so the round trip comes back different and the text is
    // refused before it can reach a title.
    return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text);
}

Option TitleOption(std::string name, std::string& title)
{
    // The option's name is copied into the lambda, but title is held by reference and must outlive
    // the parser.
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
             // The relative margin of 1e-12 keeps exactly 40 mm or 500 mm, or an equal length in
             // inches, from being refused over rounding in the unit conversion.
             const double low = kMinSideMm * kPointsPerMm * (1 - 1e-12);
             const double high = kMaxSideMm * kPointsPerMm * (1 + 1e-12);
             if (!(size->first >= low && size->first <= high && size->second >= low && size->second <= high))
                 return "size " + QuotedText(text) + " needs sides from 40 to 500 mm";
             options.layout.width = size->first;
             options.layout.height = size->second;
             // The range check above uses the unrounded size. A 40 mm side is therefore accepted
             // and then drawn at 113 points, slightly under 40 mm.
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
        TextOption("--table-age-error", "a column name or number", options.model.table.ageErrorColumn),
    };
}

// The options given that do not go with the style, the format or each other.
UsageProblem CheckCombination(const Options& options, const std::vector<std::string>& given)
{
    // This is checked first, so every later check may dereference the format. WritePaper and
    // RunPlot also dereference FigureFormatOf without testing it, and rely on this check having
    // run.
    const auto format = FigureFormatOf(QFile::decodeName(options.output.c_str()));
    if (!format)
        return "the OUTPUT " + QuotedText(options.output) + " must end in .png, .svg or .pdf";
    auto named = [&given](const std::string& name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    // A window figure returns here, so none of the ensemble or PNG-size checks below apply to it.
    if (options.style == Style::Window) {
        for (const char* name : {"--size", "--dpi", "--age-title", "--depth-title", "--age-axis", "--table-age-error",
                                 "--ensemble", "--seed", "--keep-reversals", "--quantiles"}) {
            if (named(name))
                return std::string("option '") + name + "' is for --style paper, not window";
        }
        return std::nullopt;
    }
    if (named("--scale"))
        return "option '--scale' is for --style window; paper figures take --size and --dpi";
    // In this chain, the seed and reversal options need an ensemble, an ensemble needs an error
    // column, and the band needs two distinct edges.
    if (!options.Ensemble()) {
        for (const char* name : {"--seed", "--keep-reversals"}) {
            if (named(name))
                return std::string("option '") + name + "' works only with '--ensemble' or '--quantiles'";
        }
    } else if (options.model.table.ageErrorColumn.empty()) {
        return "an ensemble needs the errors of the tie ages: '--table-age-error COL' with a model read by column";
    } else if (const std::vector<double>& percents = options.ensemble.Percents();
               *std::min_element(percents.begin(), percents.end()) == *std::max_element(percents.begin(), percents.end())) {
        return "option '--quantiles' needs two different percentages for the band's edges";
    }
    if (named("--dpi") && *format != FigureFormat::Png)
        return "option '--dpi' is for a PNG OUTPUT; SVG and PDF figures have no pixels";
    if (*format == FigureFormat::Png) {
        // Pixels per side are points / 72 × dpi. At the default 241 points and 300 dpi that is
        // about 1004 pixels a side, roughly 1 million in all. A 500 mm square at 2400 dpi is about
        // 47244 a side, roughly 2.2 billion in all, and is refused.
        const double pixels = (options.layout.width / 72 * options.dpi) * (options.layout.height / 72 * options.dpi);
        if (pixels > kMaxPngPixels)
            return "a PNG of this size at " + std::to_string(static_cast<int>(options.dpi)) +
                   " dpi would exceed 100 million pixels";
    }
    return std::nullopt;
}

CommandLine PlotCommandLine(Options& options)
{
    // The option takes both "-o" and "--output", and is marked required so that the parser itself
    // reports it when it is absent.
    Option output = TextOption("-o", "an OUTPUT file", options.output);
    output.names.push_back("--output");
    output.required = true;
    // Every callback here writes into options. The returned CommandLine is used straight away by
    // RunPlot while options is still alive.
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
    // The style, ensemble and model-table options are moved into one list, so that a single parser
    // reads and reports them all.
    for (Option& option : PaperOptions(options))
        all.push_back(std::move(option));
    for (Option& option : EnsembleOptionList(options.ensemble))
        all.push_back(std::move(option));
    for (Option& option : ModelTableOptionList(options.model))
        all.push_back(std::move(option));
    return {
        "lomarek-plot",
        kUsage,
        std::move(all),
        nullptr,
        [&options](const std::vector<std::string>& given) -> UsageProblem {
            // Model-table rules are checked first, then the single age column, then the style and
            // format combination. The first problem found is the one reported.
            if (auto problem = CheckModelTableOptions(options.model, given))
                return problem;
            // The figure draws one curve, and RunPlot takes model->ages.front() as its ages.
            if (options.model.table.ageColumns.size() > 1)
                return "lomarek-plot takes one '--table-age'";
            return CheckCombination(options, given);
        },
    };
}

// The depths the band is computed at, in increasing order: the tie points'
// (where the band is narrowest) and the curve's samples, with even steps
// between them so that the band's edges bend as the quantiles do.
std::vector<double> BandDepths(const FigureSeries& series)
{
    std::vector<double> corners = series.curveDepths;
    corners.insert(corners.end(), series.tieDepths.begin(), series.tieDepths.end());
    // The depths are sorted and then duplicates are removed, so every interval below has a
    // positive width.
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    // With zero or one distinct depth there is no interval to fill. The band then has fewer than
    // two positions, and WritePaper leaves it out.
    if (corners.size() < 2)
        return corners;
    // This is 1024 divided by the number of intervals, rounded up. With 3 corners: steps = 1025 /
    // 2 = 512, giving 2 × 512 + 1 = 1025 depths. With 2000 corners: steps = 1, giving 2000 depths.
    const std::size_t steps = (kBandSamples + corners.size() - 2) / (corners.size() - 1);
    std::vector<double> depths;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        // Step 0 lands exactly on corner i, so every tie point and curve depth appears unchanged
        // in the output.
        for (std::size_t step = 0; step < steps; ++step)
            depths.push_back(corners[i] + (corners[i + 1] - corners[i]) * static_cast<double>(step) / static_cast<double>(steps));
    }
    depths.push_back(corners.back());
    return depths;
}

// The legend's name of the band, the percentages as typed: "2.5–97.5 % range (1000 members)".
std::string BandName(const Options& options, std::uint32_t members)
{
    const std::vector<double>& percents = options.ensemble.Percents();
    const auto low = std::min_element(percents.begin(), percents.end());
    const auto high = std::max_element(percents.begin(), percents.end());
    // The index of the lowest value in Percents is reused in PercentTexts, which relies on the two
    // lists running in parallel. A typed "2.50" therefore stays "2.50" in the legend. With ties,
    // min_element and max_element each pick the first match.
    const std::string& lowText = options.ensemble.PercentTexts()[static_cast<std::size_t>(low - percents.begin())];
    const std::string& highText = options.ensemble.PercentTexts()[static_cast<std::size_t>(high - percents.begin())];
    return lowText + "\u2013" + highText + " % range (" + std::to_string(members) + " members)";
}

// The band between the outer quantiles of an ensemble drawn from the model,
// as lomarek-convert converts the same depths with the same seed; nothing
// after a message on err.
std::optional<QuantileBand> EnsembleBand(const Options& options, const ModelTable& model,
                                         const FigureSeries& series, std::ostream& err)
{
    // DrawEnsembleMembers reports its own failures on err, so this function adds no message of its
    // own.
    const auto members = DrawEnsembleMembers("lomarek-plot", options.table, model, options.ensemble, err);
    if (!members)
        return std::nullopt;
    const auto n = static_cast<std::uint32_t>(model.depths.size());
    // The converter maps depths to ages through every member. Outside::Reject makes depths beyond
    // a member's span show up in coverage rather than being extrapolated.
    const EnsembleConverter converter(options.method, Direction::ToAge, model.depths.data(), members->data(), n,
                                      options.ensemble.Members(), Outside::Reject);
    const std::vector<double> depths = BandDepths(series);
    const std::vector<double>& percents = options.ensemble.Percents();
    // Only the outer two percentages are computed. A middle one such as 50 has no effect on the
    // band.
    const double edges[2] = {*std::min_element(percents.begin(), percents.end()),
                             *std::max_element(percents.begin(), percents.end())};
    std::vector<double> quantiles(depths.size() * 2);
    std::vector<Coverage> coverage(depths.size());
    // The output interleaves the two edges per depth: quantiles[2k] is the lower edge and
    // quantiles[2k + 1] the upper one.
    converter.Convert(depths.data(), depths.size(), edges, 2, quantiles.data(), coverage.data());
    QuantileBand band;
    // With alongAges false, at holds depths and lower and upper hold ages.
    band.alongAges = false;
    band.name = BandName(options, options.ensemble.Members());
    for (std::size_t k = 0; k < depths.size(); ++k) {
        // Every member covers the tie points' span; the band shows no guess beyond it.
        if (coverage[k] != Coverage::All)
            continue;
        // Because of the skip above, band.at can be shorter than depths, or even empty.
        band.at.push_back(depths[k]);
        band.lower.push_back(quantiles[2 * k]);
        band.upper.push_back(quantiles[2 * k + 1]);
    }
    return band;
}

int WritePaper(const Options& options, const DepthAgeTable& table, const ModelTable* model, std::ostream& err)
{
    FigureSeries series = SeriesOfTable(table, options.method);
    // model is non-null only on the by-column path of RunPlot. A setting file therefore never gets
    // error bars.
    if (model && !options.model.table.ageErrorColumn.empty()) {
        // A row without an error gets no bar.
        series.ageErrors = model->ageErrors;
        for (double& error : series.ageErrors) {
            // error != error is true only for NaN, which marks a row without an error. It becomes
            // 0 so that SeriesProblem does not refuse it.
            if (error != error)
                error = 0;
        }
    }
    if (model && options.Ensemble()) {
        auto band = EnsembleBand(options, *model, series, err);
        // The ensemble's message has already been written, so the exit status 1 is all that
        // remains.
        if (!band)
            return 1;
        // A band with fewer than two positions is dropped without a message, and the figure is
        // still written without it.
        if (band->at.size() >= 2)
            series.band = std::move(*band);
    }
    // BuildPaperFrame requires a series that SeriesProblem accepts, so this check must come first.
    if (const auto problem = SeriesProblem(series)) {
        err << "lomarek-plot: " << ShownPath(options.table) << ": " << *problem << "\n";
        return 1;
    }
    const QFont font = PaperFont();
    const PaperFrame frame = BuildPaperFrame(series, options.layout, PaperTextMetrics(font));
    // Warnings are reported but leave the exit status at 0.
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
    // A status here ends the run, for help, version or a usage problem. Otherwise options has been
    // filled and checked.
    if (const auto status = ReadCommandLine(PlotCommandLine(options), args, out, err))
        return *status;

    DepthAgeTable table;
    std::optional<ModelTable> model;
    if (options.model.byColumn()) {
        // Lines for the messages about rows without an error.
        options.model.table.rowLines = options.Ensemble();
        // A table by column may come through a pipe (--table <(...)).
        model = LoadModelTable("lomarek-plot", options.table, options.model.table, OpenInputFile, err);
        if (!model)
            return 1;
        // The figure's table is built from the first age column, the only one that the final check
        // allows.
        table.m_depths = model->depths;
        table.m_ages = model->ages.front();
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
    // Set on both paths, since the by-column path fills the table's members directly.
    table.m_bTableLoaded = true;
    if (options.style == Style::Paper)
        return WritePaper(options, table, model ? &*model : nullptr, err);

    PlotScales scales;
    UpdatePlotScales(table, scales);
    // The substitutes are registered before the label font is created from its description.
    RegisterLabelFontSubstitutes();
    const QFont font = CreateLabelFont(PlotLabelFontDescription());
    // Label widths are measured in this font's pixels, so the frame's layout matches what the
    // painter draws.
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
