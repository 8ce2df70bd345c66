#include "convert_command.h"

#include <memory>
#include <optional>
#include <ostream>

#include "lomarek/depth_age_table.h"
#include "lomarek/table_check.h"
#include "lomarek/value_list.h"
#include "lomarek_version.h"

namespace lomarek {
namespace {

constexpr std::size_t kInputBlock = 1 << 16;

// The --check exit status when the table loads with warnings; 1 and 2 keep
// their meanings, 3 belongs to unreadable cells of a data table.
constexpr int kCheckWarnings = 4;

constexpr const char* kUsage =
    "usage: lomarek-convert --table FILE [--method linear|\"cubic spline\"] [--to age|depth] [--crlf] [INPUT]\n"
    "       lomarek-convert --check --table FILE [--method linear|\"cubic spline\"] [--crlf]\n"
    "\n"
    "Converts a list of depths into ages (--to age, the default) or of ages into\n"
    "depths (--to depth) through the tie points of a depth-age setting file.\n"
    "The values are read from INPUT, or from standard input when INPUT is absent\n"
    "or -, one per line; each gives one line: the converted value, or \"error\"\n"
    "where it lies outside the table.\n"
    "\n"
    "  --table FILE   the depth-age setting file (required)\n"
    "  --method M     linear (the default) or \"cubic spline\" (also: spline, cubic-spline)\n"
    "  --to age       convert depths to ages (the default)\n"
    "  --to depth     convert ages to depths\n"
    "  --crlf         end the output lines with CR-LF instead of LF\n"
    "  --check        report what in the table may give wrong values, one\n"
    "                 FILE:LINE: warning: (or note:) line each, and a summary;\n"
    "                 exit status 0 without warnings, 4 with warnings\n"
    "  --help         show this help\n"
    "  --version      show the version\n";

struct Options {
    std::string table;
    Interpolation method = Interpolation::Linear;
    bool toDepth = false;
    bool crlf = false;
    bool check = false;
    std::string input = "-";
    bool help = false;
    bool version = false;
};

// The names of the desktop program, and two that need no quotes in a shell.
std::optional<Interpolation> MethodNamed(const std::string& name)
{
    if (name == "spline" || name == "cubic-spline")
        return Interpolation::Spline;
    return InterpolationNamed(name);
}

// A path as a message shows it: as it is, or quoted with escapes where it holds
// a control character that would break the one-line message.
std::string Shown(const std::string& path)
{
    bool plain = true;
    for (const char c : path)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != '\x7f';
    if (plain)
        return path;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\\' || c == '\'') {
            shown += '\\';
            shown += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown + "'";
}

// Returns the message of a usage error, or nothing.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, Options& options)
{
    bool haveTable = false;
    bool haveInput = false;
    bool optionsEnded = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        std::string arg = args[a];
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && arg != "-")
                return "unknown option '" + arg + "'";
            if (haveInput)
                return "more than one INPUT given";
            options.input = arg;
            haveInput = true;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> value;
        if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto takeValue = [&]() -> std::optional<std::string> {
            if (value)
                return value;
            if (a + 1 < args.size())
                return args[++a];
            return std::nullopt;
        };
        if (arg == "--help" || arg == "--version" || arg == "--crlf" || arg == "--check") {
            if (value)
                return "option '" + arg + "' takes no value";
            if (arg == "--help")
                options.help = true;
            else if (arg == "--version")
                options.version = true;
            else if (arg == "--check")
                options.check = true;
            else
                options.crlf = true;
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
            const auto method = MethodNamed(*name);
            if (!method)
                return "unknown method '" + *name + "' (use linear or \"cubic spline\")";
            options.method = *method;
        } else if (arg == "--to") {
            const auto target = takeValue();
            if (!target)
                return "option '--to' needs age or depth";
            if (*target == "age")
                options.toDepth = false;
            else if (*target == "depth")
                options.toDepth = true;
            else
                return "unknown target '" + *target + "' (use age or depth)";
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    if (!options.help && !options.version && !haveTable)
        return "option '--table' is required";
    if (options.check && haveInput)
        return "option '--check' takes no INPUT";
    return std::nullopt;
}

int WriteFailed(const OutputSink& output, std::ostream& err)
{
    err << "lomarek-convert: cannot write the output: " << output.ErrorText() << "\n";
    return 1;
}

int RunCheck(const Options& options, OutputSink& output, std::ostream& err)
{
    DepthAgeTable table;
    const TableCheck check = CheckSettingFile(options.table, options.method, table);
    std::string report = FormatCheckReport(options.table, check);
    if (options.crlf) {
        std::string lines;
        for (const char c : report) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        report = std::move(lines);
    }
    if (!output.Write(report))
        return WriteFailed(output, err);
    if (!check.load.ok()) {
        err << "Depth-Age Setting File Error: " << Shown(options.table) << ": " << DescribeLoadFailure(check.load)
            << "\n";
        return 1;
    }
    return check.warnings > 0 ? kCheckWarnings : 0;
}

// Converts everything the input holds, writing as the entries complete: a
// read is satisfied with what is available, so a slow pipe gets its answers
// as its lines arrive. Stops at the first failure; returns the exit status.
int ConvertStream(InputStream& input, const std::string& inputName, ValueListConverter& converter,
                  OutputSink& output, std::ostream& err)
{
    const auto block = std::make_unique_for_overwrite<char[]>(kInputBlock);
    std::string converted;
    for (;;) {
        const std::ptrdiff_t count = input.Read(block.get(), kInputBlock);
        if (count < 0) {
            err << "lomarek-convert: cannot read " << inputName << ": " << input.ErrorText() << "\n";
            return 1;
        }
        if (count == 0)
            break;
        converter.Feed(std::string_view(block.get(), static_cast<std::size_t>(count)), converted);
        if (!converted.empty()) {
            if (!output.Write(converted))
                return WriteFailed(output, err);
            converted.clear();
        }
    }
    converter.Finish(converted);
    if (!converted.empty() && !output.Write(converted))
        return WriteFailed(output, err);
    return 0;
}

} // namespace

int RunConvert(const std::vector<std::string>& args, const InputOpener& openInput, InputStream& standardInput,
               OutputSink& output, std::ostream& err)
{
    Options options;
    if (const auto problem = ParseArguments(args, options)) {
        err << "lomarek-convert: " << *problem << "\n" << kUsage;
        return 2;
    }
    if (options.help || options.version) {
        const std::string text =
            options.help ? std::string(kUsage) : std::string("lomarek-convert ") + LOMAREK_VERSION + "\n";
        return output.Write(text) ? 0 : WriteFailed(output, err);
    }

    if (options.check)
        return RunCheck(options, output, err);

    DepthAgeTable table;
    const LoadResult loaded = LoadSettingFile(options.table, table);
    if (!loaded.ok()) {
        err << "Depth-Age Setting File Error: " << Shown(options.table) << ": " << DescribeLoadFailure(loaded) << "\n";
        return 1;
    }

    std::unique_ptr<InputStream> opened;
    InputStream* input = &standardInput;
    std::string inputName = "standard input";
    if (options.input != "-") {
        OpenedInput file = openInput(options.input);
        if (!file.stream) {
            err << "lomarek-convert: cannot open input " << Shown(options.input) << ": " << file.error << "\n";
            return 1;
        }
        opened = std::move(file.stream);
        input = opened.get();
        inputName = "input " + Shown(options.input);
    }
    // Reading what is being written would never end.
    if (const auto source = input->Identity(); source && source == output.Identity()) {
        err << "lomarek-convert: " << (opened ? Shown(options.input) : inputName) << ": input file is output file\n";
        return 1;
    }

    const std::vector<double>& X = options.toDepth ? table.m_ages : table.m_depths;
    const std::vector<double>& Y = options.toDepth ? table.m_depths : table.m_ages;
    ValueListConverter converter(options.method, X.data(), Y.data(), table.m_nPoints,
                                 options.crlf ? LineEnd::CrLf : LineEnd::Lf);
    return ConvertStream(*input, inputName, converter, output, err);
}

} // namespace lomarek
