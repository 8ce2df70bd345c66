#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/shown_path.h"
#include "lomarek/stream_io.h"

namespace lomarek {

// A usage error's message, or nothing when the argument is taken.
using UsageProblem = std::optional<std::string>;

// One option of a command-line tool.
struct Option {
    // Its names: "--table"; "-o", "--output". A long name takes its value as
    // "--name=VALUE" too.
    std::vector<std::string> names;
    // What its value is, as the message "option '--table' needs a FILE" says
    // it; empty for an option that takes no value.
    std::string needs;
    // Whether it must be given (unless --help or --version is).
    bool required = false;
    // Takes the value (empty for an option without one).
    std::function<UsageProblem(const std::string& value)> take;
};

// An option without a value that sets a flag.
Option FlagOption(std::string name, bool& flag);

// An option whose value, as it stands, goes to target (a string, or an
// optional one).
template <typename Target>
Option TextOption(std::string name, std::string needs, Target& target)
{
    return {{std::move(name)}, std::move(needs), false, [&target](const std::string& value) -> UsageProblem {
                target = value;
                return std::nullopt;
            }};
}

// An option that may be given again, each value added to list.
Option ListOption(std::string name, std::string needs, std::vector<std::string>& list);

// An option whose value is one of choices, which sets target to the value's
// meaning: "option '--to' needs age or depth", "unknown target 'x' (use age
// or depth)" with what "target".
template <typename Meaning, typename Target>
Option ChoiceOption(std::string name, std::string what, std::vector<std::pair<std::string, Meaning>> choices,
                    Target& target);

// "a, b or c"
std::string ChoiceList(const std::vector<std::string>& choices);

// The options both tools share, with the same names and messages.
Option TableOption(std::string& table);
Option MethodOption(Interpolation& method);

struct CommandLine {
    std::string_view program; // "lomarek-convert", the start of every message
    std::string_view usage;   // the --help text, also shown after a usage error
    std::vector<Option> options;
    // Takes an argument that is no option ("-" included, and all after "--");
    // without it the tool takes none: "unexpected argument 'X'".
    std::function<UsageProblem(const std::string& operand)> operand;
    // The checks across options, once all are read; given holds the option
    // names as typed, each once, in the order first met.
    std::function<UsageProblem(const std::vector<std::string>& given)> check;
};

// Reads args, the arguments after the program name, with --help and --version
// besides line.options. Returns the exit status when the tool has nothing more
// to do: 2 after a usage error (its message and the usage on err), 0 after
// --help or --version written to out, 1 when that write failed (said on err).
// Returns nothing when every option is taken and the tool goes on.
std::optional<int> ReadCommandLine(const CommandLine& line, const std::vector<std::string>& args, OutputSink& out,
                                   std::ostream& err);

// The message of an output that cannot be written, and its exit status 1.
int ReportWriteFailure(std::string_view program, const OutputSink& out, std::ostream& err);

template <typename Meaning, typename Target>
Option ChoiceOption(std::string name, std::string what, std::vector<std::pair<std::string, Meaning>> choices,
                    Target& target)
{
    std::vector<std::string> names;
    for (const auto& choice : choices)
        names.push_back(choice.first);
    std::string list = ChoiceList(names);
    return {{std::move(name)}, list, false,
            [&target, what = std::move(what), list, choices = std::move(choices)](const std::string& value) -> UsageProblem {
                for (const auto& [text, meaning] : choices)
                    if (value == text) {
                        target = meaning;
                        return std::nullopt;
                    }
                return "unknown " + what + " " + QuotedText(value) + " (use " + list + ")";
            }};
}

} // namespace lomarek
