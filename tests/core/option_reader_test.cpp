/*
 * Exercises ReadCommandLine on a made-up tool that has one option of each kind: a required table
 * option, a flag, a list, a text option with two names and a choice. It also has a callback for
 * operands and one for the names given. Read builds that command line over a fresh Taken, runs it,
 * and keeps the status, what reached standard output through a CollectingSink, and the error
 * stream. The cases show the status: no status means the tool goes on, 0 follows help or version,
 * 2 is a usage error printed as the message then the usage, and 1 means the output could not be
 * written.
 */
#include "lomarek/option_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "collecting_sink.h"
#include "lomarek/version.h"

namespace lomarek {
namespace {

constexpr const char* kUsage = "usage: tool --table FILE\n";

// What a tool with every kind of option made of the arguments.
struct Taken {
    std::string table;
    bool flag = false;
    std::vector<std::string> list;
    std::string output;
    int side = 0;
    std::vector<std::string> operands;
    std::vector<std::string> given;
};

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

// Only what was set, so that a case names what it expects.
std::string Described(const Taken& taken)
{
    std::string text = "table=" + taken.table;
    if (taken.flag)
        text += " flag";
    if (!taken.list.empty())
        text += " list=" + Joined(taken.list);
    if (!taken.output.empty())
        text += " output=" + taken.output;
    if (taken.side != 0)
        text += " side=" + std::to_string(taken.side);
    if (!taken.operands.empty())
        text += " operands=" + Joined(taken.operands);
    return text + " given=" + Joined(taken.given);
}

struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
    Taken taken;
};

// failingWrite goes to the CollectingSink. With 1, the help and version cases expect the write to
// fail with "No space left on device" and status 1.
Outcome Read(const std::vector<std::string>& args, bool takesOperands = true, std::size_t failingWrite = 0)
{
    Outcome outcome;
    Taken& taken = outcome.taken;
    Option output = TextOption("-o", "an OUTPUT", taken.output);
    // A second name on the same option makes both -o and --output fill taken.output, and given
    // reports whichever name was typed.
    output.names.push_back("--output");
    const CommandLine line = {
        "tool",
        kUsage,
        {TableOption(taken.table), FlagOption("--flag", taken.flag), ListOption("--list", "an ITEM", taken.list),
         output, ChoiceOption<int>("--side", "side", {{"left", 1}, {"right", 2}}, taken.side)},
        takesOperands ? std::function([&taken](const std::string& operand) -> UsageProblem {
            taken.operands.push_back(operand);
            return std::nullopt;
        })
                      : nullptr,
        [&taken](const std::vector<std::string>& given) -> UsageProblem {
            taken.given = given;
            return std::nullopt;
        },
    };
    testing::CollectingSink out(failingWrite);
    std::ostringstream err;
    outcome.status = ReadCommandLine(line, args, out, err);
    outcome.out = out.text;
    outcome.err = err.str();
    return outcome;
}

TEST(OptionReader, TakesValuesFlagsAndOperands)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string taken;
    };
    // The shown results pin these rules. A value after '=' splits at the first '=' only, so
    // "--table=a=b" gives "a=b". A value in the next argument is taken as it stands, even
    // "--flag". A repeated list keeps every item in order but names --list only once in given.
    // After the first "--" every argument, including a later "--", is an operand.
    const std::vector<Case> cases = {
        {"value_in_the_next_argument", {"--table", "t"}, "table=t given=--table"},
        {"value_after_equals_sign", {"--table=a=b"}, "table=a=b given=--table"},
        {"empty_value_after_equals_sign", {"--table="}, "table= given=--table"},
        {"next_argument_taken_as_it_stands", {"--table", "--flag"}, "table=--flag given=--table"},
        {"short_name_and_long_name", {"-o", "a", "--table", "t", "--output=b"},
         "table=t output=b given=-o,--table,--output"},
        {"list_in_order_given_each_once", {"--list", "x", "--table", "t", "--list=y", "--flag"},
         "table=t flag list=x,y given=--list,--table,--flag"},
        {"choice", {"--table", "t", "--side", "right"}, "table=t side=2 given=--table,--side"},
        {"operands_anywhere", {"a", "--table", "t", "b"}, "table=t operands=a,b given=--table"},
        {"dash_is_an_operand", {"--table", "t", "-"}, "table=t operands=- given=--table"},
        {"empty_operand", {"--table", "t", ""}, "table=t operands= given=--table"},
        {"double_dash_ends_the_options", {"--table", "t", "--", "--flag", "--", "-x"},
         "table=t operands=--flag,--,-x given=--table"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.args);
        EXPECT_EQ(outcome.status, std::nullopt) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.err, "") << c.name;
        EXPECT_EQ(Described(outcome.taken), c.taken) << c.name;
    }
}

TEST(OptionReader, UsageErrorsGiveTheMessageAndTheUsageWithStatus2)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool takesOperands;
        std::string message;
    };
    // first_problem_wins shows that arguments are checked in order, so "--bad" is reported before
    // the missing value of the following --table. choice_missing shows that such problems come
    // before the check for the required --table. An unknown long option is named without its
    // "=value", but a short one is named whole, "=a" included.
    const std::vector<Case> cases = {
        {"required_option_missing", {"--flag"}, true, "option '--table' is required"},
        {"value_missing", {"--flag", "--table"}, true, "option '--table' needs a FILE"},
        {"value_missing_named_as_typed", {"--table", "t", "--output"}, true, "option '--output' needs an OUTPUT"},
        {"flag_with_a_value", {"--table", "t", "--flag=yes"}, true, "option '--flag' takes no value"},
        {"help_with_a_value", {"--help=1"}, true, "option '--help' takes no value"},
        {"unknown_long_option", {"--table", "t", "--size", "2"}, true, "unknown option '--size'"},
        {"unknown_option_without_its_value", {"--size=2", "--table", "t"}, true, "unknown option '--size'"},
        {"unknown_short_option", {"-x", "--table", "t"}, true, "unknown option '-x'"},
        {"short_option_takes_no_equals_sign", {"-o=a", "--table", "t"}, true, "unknown option '-o=a'"},
        {"unknown_choice", {"--side", "up"}, true, "unknown side 'up' (use left or right)"},
        {"choice_missing", {"--side"}, true, "option '--side' needs left or right"},
        {"control_characters_escaped", {"--a\nb\x01"}, true, "unknown option '--a\\nb\\x01'"},
        {"operand_where_none_is_taken", {"--table", "t", "extra"}, false, "unexpected argument 'extra'"},
        {"dash_where_no_operand_is_taken", {"--table", "t", "-"}, false, "unknown option '-'"},
        {"after_double_dash_where_no_operand_is_taken", {"--table", "t", "--", "-x"}, false,
         "unexpected argument '-x'"},
        {"first_problem_wins", {"--bad", "--table"}, true, "unknown option '--bad'"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.args, c.takesOperands);
        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, "tool: " + c.message + "\n" + kUsage) << c.name;
    }
}

TEST(OptionReader, HelpAndVersionAreWrittenAndChecked)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t failingWrite;
        int status;
        std::string out;
        std::string err;
    };
    // The version line is the tool's name, kVersion and a newline, all written to standard output.
    const std::string version = std::string("tool ") + kVersion + "\n";
    // Help wins over version whichever comes first, and help skips the required-option check. A
    // usage error anywhere in the arguments still wins over help, giving status 2 and nothing on
    // standard output.
    const std::vector<Case> cases = {
        {"help", {"--help"}, 0, 0, kUsage, ""},
        {"version", {"--version"}, 0, 0, version, ""},
        {"help_before_version", {"--version", "--help"}, 0, 0, kUsage, ""},
        {"help_needs_no_required_option", {"--flag", "--help"}, 0, 0, kUsage, ""},
        {"help_that_cannot_be_written", {"--help"}, 1, 1, "", "tool: cannot write the output: No space left on device\n"},
        {"version_that_cannot_be_written", {"--version"}, 1, 1, "",
         "tool: cannot write the output: No space left on device\n"},
        {"usage_error_wins_over_help", {"--help", "--bad"}, 0, 2, "", std::string("tool: unknown option '--bad'\n") + kUsage},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.args, true, c.failingWrite);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.out, c.out) << c.name;
        EXPECT_EQ(outcome.err, c.err) << c.name;
    }
}

} // namespace
} // namespace lomarek
