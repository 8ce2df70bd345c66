// The table reader's seams on any bytes: records cut from pieces of any size
// give back every input byte in order, each record's line end last; a data
// table and a model by column read the same fed whole or in pieces, save the
// error that binary data with a late NUL byte may give. The
// first byte chooses the piece size, the cap and the columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/binary_input.h"
#include "lomarek/data_table.h"
#include "lomarek/model_table.h"
#include "lomarek/table_records.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

class Joiner final : public lomarek::RecordHandler {
public:
    std::string joined;
    void OnRecord(const lomarek::TableRecord& record, bool) override
    {
        Require(record.bytes.size() == record.content.size() + record.lineEnd.size());
        joined.append(record.bytes);
    }
    void OnLongStart(std::uint64_t, lomarek::RecordKind) override {}
    void OnLongBytes(std::string_view bytes) override { joined.append(bytes); }
    void OnLongEnd(std::string_view lineEnd) override { joined.append(lineEnd); }
};

const std::vector<double> kDepths{0, 10, 20};
const std::vector<double> kAges{0, 1000, 3000};

std::string Converted(std::string_view input, const lomarek::DataTableOptions& options, std::size_t piece)
{
    lomarek::DataTableConverter converter(lomarek::Interpolation::Spline, kDepths.data(), kAges.data(), 3, options);
    std::string output;
    for (std::size_t at = 0; at < input.size(); at += piece)
        converter.Feed(input.substr(at, piece), output);
    converter.Finish(output);
    // Binary data may show its NUL byte after lines were written; the answer is the same.
    if (converter.Error() && converter.Error()->kind == lomarek::DataTableErrorKind::BinaryInput)
        return "!" + converter.Error()->message;
    return output + (converter.Error() ? "\n!" + converter.Error()->message : std::string());
}

std::string ModelRead(std::string_view input, const lomarek::ModelTableOptions& options, std::size_t piece)
{
    lomarek::ModelTableReader reader(options);
    for (std::size_t at = 0; at < input.size(); at += piece)
        reader.Feed(input.substr(at, piece));
    if (!reader.Finish())
        return "!" + reader.Error()->message;
    std::string shown = std::to_string(reader.Model().skippedLines) + ' ' + std::to_string(reader.Model().leftOutRows);
    for (const double depth : reader.Model().depths)
        shown += ' ' + std::to_string(depth);
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t piece = 1 + (choice & 7);
    const std::size_t cap = (choice & 8) ? 16 : 1 << 20;

    lomarek::RecordReader reader(cap);
    reader.SetBlockComments((choice & 16) != 0);
    Joiner joiner;
    for (std::size_t at = 0; at < input.size(); at += piece)
        reader.Feed(input.substr(at, piece), joiner);
    reader.Finish(joiner);
    Require(joiner.joined == input);

    lomarek::DataTableOptions table;
    table.columns = {(choice & 32) ? "depth" : "2"};
    table.maxRecordBytes = cap;
    // Binary data: a NUL byte in a later piece may come after an error found
    // in the text before it; fed whole, the binary data is named.
    const bool binary = lomarek::IsBinary(lomarek::RecognizeInput(input.substr(0, lomarek::kRecognitionWindow)));
    const std::string wholeTable = Converted(input, table, input.size() + 1);
    const std::string piecesTable = Converted(input, table, piece);
    Require(wholeTable == piecesTable || (binary && wholeTable.starts_with("!looks like ") &&
                                          piecesTable.find('!') != std::string::npos));

    lomarek::ModelTableOptions model;
    model.depthColumn = (choice & 64) ? "depth" : "1";
    model.ageColumns = {(choice & 128) ? "age" : "2"};
    model.maxRecordBytes = cap;
    const std::string wholeModel = ModelRead(input, model, input.size() + 1);
    const std::string piecesModel = ModelRead(input, model, piece);
    Require(wholeModel == piecesModel || (binary && wholeModel.starts_with("!looks like ") &&
                                          piecesModel.starts_with("!")));
    return 0;
}
