/*
 * Parses a command's argument list against its Option table plus shared --help and --version
 * flags. ReadArgumentList walks the arguments once: operands go to line.operand and each option's
 * value goes to that option's take callback. It then checks required options and line.check.
 * ReadCommandLine turns the outcome into an exit code or lets the command run. The remaining
 * functions build common Option shapes whose callbacks write through references, so the referenced
 * variables must outlive the parse.
 */
#include "lomarek/option_reader.h"

#include <algorithm>
#include <ostream>

#include "lomarek/shown_path.h"
#include "lomarek/version.h"

namespace lomarek {
namespace {

// Linear search by any of an option's names. The first match wins, and the caller searches the
// command's list before the shared one.
const Option* OptionNamed(const std::vector<Option>& options, std::string_view name)
{
    for (const Option& option : options)
        if (std::find(option.names.begin(), option.names.end(), name) != option.names.end())
            return &option;
    return nullptr;
}

struct ReadArguments {
    bool help = false;
    bool version = false;
};

// Returns the first problem met and stops there; options taken before it have already written
// their values.
UsageProblem ReadArgumentList(const CommandLine& line, const std::vector<std::string>& args, ReadArguments& read)
{
    // The shared flags are searched only after line.options, so a command option named --help or
    // --version takes precedence.
    const std::vector<Option> shared = {FlagOption("--help", read.help), FlagOption("--version", read.version)};
    // given keeps each distinct option name as typed, in first-seen order, for line.check. taken
    // keeps each distinct Option, for the required test.
    std::vector<std::string> given;
    std::vector<const Option*> taken;
    bool optionsEnded = false;
    for (std::size_t a = 0; a < args.size(); ++a) {
        std::string arg = args[a];
        // "-" names standard input, for the tools that take operands.
        if (optionsEnded || arg.empty() || arg[0] != '-' || (arg == "-" && line.operand)) {
            // An argument is an operand after '--', when empty, when it does not start with '-',
            // or when it is '-' and the command takes operands. Without an operand handler, '-'
            // falls through and is reported as an unknown option.
            if (!line.operand)
                return "unexpected argument " + QuotedText(arg);
            if (auto problem = line.operand(arg))
                return problem;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> value;
        // Only long options may carry '=value'. For '--table-na=x' the name becomes '--table-na'
        // and the value 'x'; a short option keeps any '=' in its name.
        if (arg.compare(0, 2, "--") == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        const Option* option = OptionNamed(line.options, arg);
        if (!option)
            option = OptionNamed(shared, arg);
        if (!option)
            return "unknown option " + QuotedText(arg);
        if (std::find(given.begin(), given.end(), arg) == given.end())
            given.push_back(arg);
        if (std::find(taken.begin(), taken.end(), option) == taken.end())
            taken.push_back(option);
        // A flag refuses an attached value. An option that needs a value takes the next argument
        // as it is, even if it starts with '-': '--table-na -' gives the value '-'.
        if (option->needs.empty()) {
            if (value)
                return "option " + QuotedText(arg) + " takes no value";
        } else if (!value) {
            if (a + 1 == args.size())
                return "option " + QuotedText(arg) + " needs " + option->needs;
            value = args[++a];
        }
        // Flags receive an empty string. A repeated option calls take again, so a list option
        // collects every occurrence.
        if (auto problem = option->take(value.value_or(std::string())))
            return problem;
    }
    // Help or version skips the required and combination checks, so '--help' works with nothing
    // else given.
    if (read.help || read.version)
        return std::nullopt;
    for (const Option& option : line.options)
        if (option.required && std::find(taken.begin(), taken.end(), &option) == taken.end())
            return "option " + QuotedText(option.names.front()) + " is required";
    return line.check ? line.check(given) : std::nullopt;
}

} // namespace

// The flag is only ever set to true, so giving it twice is the same as giving it once.
Option FlagOption(std::string name, bool& flag)
{
    return {{std::move(name)}, "", false, [&flag](const std::string&) -> UsageProblem {
                flag = true;
                return std::nullopt;
            }};
}

// Joins the choices with commas and a final 'or'. {a, b, c} gives 'a, b or c', {a, b} gives 'a or
// b', a single choice is returned alone, and no choices give an empty string.
std::string ChoiceList(const std::vector<std::string>& choices)
{
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    return list;
}

Option ListOption(std::string name, std::string needs, std::vector<std::string>& list)
{
    return {{std::move(name)}, std::move(needs), false, [&list](const std::string& value) -> UsageProblem {
                list.push_back(value);
                return std::nullopt;
            }};
}

// Marked required, so ReadArgumentList reports it when no occurrence was taken and neither help
// nor version was asked for.
Option TableOption(std::string& table)
{
    Option option = TextOption("--table", "a FILE", table);
    option.required = true;
    return option;
}

// On an unknown name, method keeps its earlier value and the parse stops with the problem.
Option MethodOption(Interpolation& method)
{
    return {{"--method"}, "linear or \"cubic spline\"", false, [&method](const std::string& value) -> UsageProblem {
                const auto named = InterpolationOption(value);
                if (!named)
                    return "unknown method " + QuotedText(value) + " (use linear or \"cubic spline\")";
                method = *named;
                return std::nullopt;
            }};
}

std::optional<int> ReadCommandLine(const CommandLine& line, const std::vector<std::string>& args, OutputSink& out,
                                   std::ostream& err)
{
    ReadArguments read;
    // A usage problem prints the message, then the usage text, and exits with status 2.
    if (const auto problem = ReadArgumentList(line, args, read)) {
        err << line.program << ": " << *problem << "\n" << line.usage;
        return 2;
    }
    // An empty result means neither help nor version was asked for, and the command should go on.
    if (!read.help && !read.version)
        return std::nullopt;
    // Help wins when both flags are given.
    const std::string text = read.help ? std::string(line.usage) : std::string(line.program) + " " + kVersion + "\n";
    return out.Write(text) ? 0 : ReportWriteFailure(line.program, out, err);
}

// Always returns status 1, which is distinct from the usage status 2.
int ReportWriteFailure(std::string_view program, const OutputSink& out, std::ostream& err)
{
    err << program << ": cannot write the output: " << out.ErrorText() << "\n";
    return 1;
}

} // namespace lomarek
