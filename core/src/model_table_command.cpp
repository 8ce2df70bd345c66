/*
 * Builds the command-line options for a column-based model table, checks how they combine, and
 * loads the table. Each option's callback writes straight into command.table, so the
 * ModelTableCommand must outlive the returned options and the parse that runs them. LoadModelTable
 * reads the opened input in blocks into a ModelTableReader. It stops at end of input or when Feed
 * refuses more, and Finish then decides success. Every failure is one message on err and an empty
 * result.
 */
#include "lomarek/model_table_command.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "lomarek/decimal.h"
#include "lomarek/shown_path.h"
#include "lomarek/table_columns.h"

namespace lomarek {
namespace {

// Bytes per read. The reader receives the input in order, in blocks of at most this size.
constexpr std::size_t kReadBlock = 1 << 16;

// Makes a value option that stores a nonzero, finite factor in scale. Text that IsWholeNumber
// refuses is read as 0, so it gets the same message as 0, infinity or NaN. For example, '0' and
// 'abc' both fail and leave scale unchanged.
Option ScaleOption(std::string name, double& scale)
{
    return {{name}, "a factor K", false, [name, &scale](const std::string& value) -> UsageProblem {
                const double factor = IsWholeNumber(value, '.') ? ParseDecimal(value) : 0;
                if (factor == 0 || !std::isfinite(factor))
                    return "option " + QuotedText(name) + " takes a number other than 0, not " + QuotedText(value);
                scale = factor;
                return std::nullopt;
            }};
}

} // namespace

std::vector<Option> ModelTableOptionList(ModelTableCommand& command)
{
    // The callbacks capture this reference, not a copy, so parsing fills the command in place.
    ModelTableOptions& table = command.table;
    return {
        TextOption("--table-depth", "a column name or number", table.depthColumn),
        ListOption("--table-age", "a column name or number", table.ageColumns),
        {{"--table-header"}, "a line number", false, [&table](const std::string& value) -> UsageProblem {
             // Zero is refused along with unreadable text and numbers beyond 32 bits, because
             // header lines count from 1.
             const auto number = ColumnNumber(value);
             if (!number || *number == 0 || *number > UINT32_MAX)
                 return "option '--table-header' takes a line number from 1, not " + QuotedText(value);
             table.headerLine = *number;
             return std::nullopt;
         }},
        ChoiceOption<Delimiter>("--table-delimiter", "delimiter",
                                {{"auto", Delimiter::Auto},
                                 {"comma", Delimiter::Comma},
                                 {"semicolon", Delimiter::Semicolon},
                                 {"tab", Delimiter::Tab},
                                 {"space", Delimiter::Space}},
                                table.delimiter),
        FlagOption("--table-decimal-comma", table.decimalComma),
        ListOption("--table-na", "a TOKEN", table.naTokens),
        ScaleOption("--table-depth-scale", table.depthScale),
        ScaleOption("--table-age-scale", table.ageScale),
    };
}

UsageProblem CheckModelTableOptions(const ModelTableCommand& command, const std::vector<std::string>& given)
{
    // When byColumn() is false, any option whose name starts with --table- is refused. The message
    // names the first such option in the order the options were first typed.
    if (!command.byColumn()) {
        for (const std::string& name : given)
            if (name.starts_with("--table-"))
                return "option " + QuotedText(name) + " works only with '--table-depth'";
        return std::nullopt;
    }
    // A by-column table needs at least one age column; a depth column alone is refused.
    if (command.table.ageColumns.empty())
        return "option '--table-depth' needs a '--table-age'";
    return std::nullopt;
}

std::optional<ModelTable> LoadModelTable(std::string_view program, const std::string& path,
                                         const ModelTableOptions& options, const InputOpener& open, std::ostream& err)
{
    const std::string shown = ShownPath(path);
    OpenedInput file = open(path);
    if (!file.stream) {
        err << program << ": cannot open the table " << shown << ": " << file.error << "\n";
        return std::nullopt;
    }
    ModelTableReader reader(options);
    // One buffer serves every read. It is left uninitialized because Read fills the part that is
    // used.
    const auto block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    for (;;) {
        const std::ptrdiff_t count = file.stream->Read(block.get(), kReadBlock);
        if (count < 0) {
            err << program << ": cannot read the table " << shown << ": " << file.stream->ErrorText() << "\n";
            return std::nullopt;
        }
        // A read of 0 bytes ends the input. Feed returning false ends reading early, and Finish
        // then decides whether that was an error.
        if (count == 0 || !reader.Feed(std::string_view(block.get(), static_cast<std::size_t>(count))))
            break;
    }
    if (!reader.Finish()) {
        err << program << ": " << DescribeModelTableError(shown, *reader.Error()) << "\n";
        return std::nullopt;
    }
    // The model is moved out of the reader, which is not used after this.
    ModelTable model = std::move(reader.Model());
    // A non-empty note is only a warning: it is printed and the table is still returned.
    if (const std::string note = DescribeModelTableNote(model); !note.empty())
        err << program << ": " << shown << ": " << note << "\n";
    return model;
}

} // namespace lomarek
