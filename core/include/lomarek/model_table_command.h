#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/model_table.h"
#include "lomarek/option_reader.h"
#include "lomarek/stream_io.h"

namespace lomarek {

// The --table-* options of both command-line tools, which read the model
// from the columns of a delimited table.
struct ModelTableCommand {
    ModelTableOptions table;
    bool byColumn() const { return !table.depthColumn.empty(); }
};

// --table-depth, --table-age, --table-header, --table-delimiter,
// --table-decimal-comma, --table-na, --table-depth-scale, --table-age-scale.
std::vector<Option> ModelTableOptionList(ModelTableCommand& command);

// The checks across them, given the options as typed: each --table-* option
// needs --table-depth, which needs a --table-age.
UsageProblem CheckModelTableOptions(const ModelTableCommand& command, const std::vector<std::string>& given);

// Reads the model from path (a file, a pipe or a FIFO), opened with open.
// Writes "PROGRAM: PATH: skipped ..." on err when lines were skipped or rows
// left out; on failure writes "PROGRAM: PATH:LINE: why" and returns nothing.
std::optional<ModelTable> LoadModelTable(std::string_view program, const std::string& path,
                                         const ModelTableOptions& options, const InputOpener& open, std::ostream& err);

} // namespace lomarek
