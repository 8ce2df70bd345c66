// The converter's stream path: a value list or a data table arrives in pieces
// of any size, may end in a read error, and its output may fail at any write.
// The run reports status 1 exactly when something failed, and what it wrote is
// the whole-text conversion of what was read, or a prefix of it where a write
// failed; a data table's status and messages are those of its converter.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert_command.h"
#include "fuzz_invariants.h"
#include "lomarek/binary_input.h"
#include "lomarek/data_table.h"
#include "lomarek/shown_path.h"
#include "lomarek/table_check.h"
#include "lomarek/value_list.h"

namespace {

const double kDepths[] = {0, 1, 2, 2, 5, 4, 9};
const double kAges[] = {0, 10, 40, 50, 90, 70, 400};
std::string tablePath;
// The table repeats a depth and turns back, so every run begins with the
// check's one warning line.
std::string warningLine;

class PiecesInput final : public lomarek::InputStream {
public:
    PiecesInput(std::string_view text, std::vector<std::size_t> sizes, bool fails)
        : m_rest(text), m_sizes(std::move(sizes)), m_fails(fails)
    {
    }
    std::ptrdiff_t Read(char* buffer, std::size_t size) override
    {
        if (m_rest.empty())
            return m_fails ? -1 : 0;
        const std::size_t wanted = m_sizes.empty() ? m_rest.size() : m_sizes[m_next++ % m_sizes.size()];
        const std::size_t count = std::min({size, wanted, m_rest.size()});
        std::memcpy(buffer, m_rest.data(), count);
        m_rest.remove_prefix(count);
        return static_cast<std::ptrdiff_t>(count);
    }
    std::string ErrorText() const override { return "Input/output error"; }

private:
    std::string_view m_rest;
    std::vector<std::size_t> m_sizes;
    std::size_t m_next = 0;
    bool m_fails;
};

class Sink final : public lomarek::OutputSink {
public:
    explicit Sink(std::size_t failingWrite) : m_failingWrite(failingWrite) {}
    bool Write(std::string_view bytes) override
    {
        LOMAREK_FUZZ_CHECK(!failed);
        if (++m_writes == m_failingWrite) {
            failed = true;
            return false;
        }
        text.append(bytes);
        return true;
    }
    std::string ErrorText() const override { return "No space left on device"; }

    std::string text;
    bool failed = false;

private:
    std::size_t m_failingWrite;
    std::size_t m_writes = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char path[] = "/tmp/lomarek-stream-fuzz-XXXXXX";
    const int fd = ::mkstemp(path);
    LOMAREK_FUZZ_CHECK(fd >= 0);
    std::string table = "// depth age\n";
    for (std::size_t k = 0; k < std::size(kDepths); ++k)
        table += std::to_string(kDepths[k]) + " " + std::to_string(kAges[k]) + "\n";
    LOMAREK_FUZZ_CHECK(::write(fd, table.data(), table.size()) == static_cast<ssize_t>(table.size()));
    ::close(fd);
    tablePath = path;
    std::atexit([] { ::unlink(tablePath.c_str()); });
    lomarek::DepthAgeTable checked;
    const lomarek::TableCheck check =
        lomarek::CheckSettingFile(tablePath, lomarek::Interpolation::Linear, checked, lomarek::CheckDetail::Counts);
    warningLine = lomarek::CheckWarningLine("lomarek-convert", lomarek::ShownPath(tablePath), check, "--check") + "\n";
    return 0;
}

// What a whole-text conversion of the table gives: the output, the messages
// and the exit status, as far as the input was read.
struct TableRun {
    std::string output;
    std::string err;
    int status = 0;
};

TableRun ConvertWhole(std::string_view text, bool spline, bool toDepth, bool readFails)
{
    const double* depths = kDepths;
    const double* ages = kAges;
    lomarek::DataTableOptions options;
    options.columns = {"1"};
    options.baseName = toDepth ? "depth" : "age";
    TableRun run;
    run.err = warningLine;
    lomarek::DataTableConverter converter(
        spline ? lomarek::Interpolation::Spline : lomarek::Interpolation::Linear, toDepth ? ages : depths,
        toDepth ? depths : ages, static_cast<std::uint32_t>(std::size(kDepths)), options,
        [&run](const lomarek::UnreadableCell& cell) {
            run.err += "lomarek-convert: " + lomarek::DescribeUnreadable(cell) + "\n";
        },
        [&run](const lomarek::UndefinedCell& cell) {
            // Row k of the table file is on line k + 2, below its comment.
            const std::uint64_t first = cell.cause ? cell.cause->first + 2 : 0;
            const std::uint64_t second = cell.cause ? cell.cause->second + 2 : 0;
            run.err += "lomarek-convert: " +
                       lomarek::DescribeUndefined(cell, lomarek::ShownPath(tablePath), first, second, "NA") + "\n";
        });
    converter.SetWarningReport([&run](const std::string& warning) { run.err += "lomarek-convert: " + warning + "\n"; });
    const bool fits = converter.Feed(text, run.output) && (readFails || converter.Finish(run.output));
    if (!fits && converter.Error()->kind == lomarek::DataTableErrorKind::BinaryInput) {
        run.err += "lomarek-convert: standard input " + converter.Error()->message + "\n";
        run.status = 1;
    } else if (!fits) {
        run.err += "lomarek-convert: " + converter.Error()->message + "\n";
        run.status = converter.Error()->kind == lomarek::DataTableErrorKind::FirstLineTooLong ? 1 : 2;
    } else if (readFails) {
        run.err += "lomarek-convert: cannot read standard input: Input/output error\n";
        run.status = 1;
    } else {
        run.err += "lomarek-convert: " + lomarek::DescribeSummary(converter.Summary()) + "\n";
        run.status = converter.Summary().unreadable > 0 ? 3 : 0;
    }
    return run;
}

// Input: a mode byte (method, direction, read error, table mode, failing
// write), a count of piece sizes, the sizes, then the value list or table.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t mode = data[0];
    const std::size_t sizeCount = std::min<std::size_t>(data[1] % 8, size - 2);
    std::vector<std::size_t> sizes;
    for (std::size_t k = 0; k < sizeCount; ++k)
        sizes.push_back(1 + data[2 + k] % 64);
    const std::string_view values(reinterpret_cast<const char*>(data) + 2 + sizeCount, size - 2 - sizeCount);

    const bool spline = (mode & 1) != 0;
    const bool toDepth = (mode & 2) != 0;
    const bool readFails = (mode & 4) != 0;
    const bool dataTable = (mode & 8) != 0;
    const std::size_t failingWrite = mode >> 4; // 0: no write fails
    std::vector<std::string> args = {"--table", tablePath, "--method", spline ? "cubic spline" : "linear"};
    if (toDepth)
        args.insert(args.end(), {"--to", "depth"});
    if (dataTable)
        args.insert(args.end(), {"--column", "1"});

    PiecesInput input(values, sizes, readFails);
    Sink output(failingWrite);
    std::ostringstream err;
    const lomarek::InputOpener noFiles = [](const std::string&) { return lomarek::OpenedInput{nullptr, "none"}; };
    const int status = lomarek::RunConvert(args, noFiles, input, output, err);

    if (dataTable) {
        const TableRun expected = ConvertWhole(values, spline, toDepth, readFails);
        // Binary data may show its NUL byte in a later piece, after the lines
        // of the text before it went out.
        const bool binary =
            lomarek::IsBinary(lomarek::RecognizeInput(values.substr(0, lomarek::kRecognitionWindow)));
        const TableRun beforeNul =
            binary ? ConvertWhole(values.substr(0, values.find('\0')), spline, toDepth, true) : expected;
        LOMAREK_FUZZ_CHECK(beforeNul.output.starts_with(output.text));
        if (output.failed) {
            LOMAREK_FUZZ_CHECK(status == 1);
            LOMAREK_FUZZ_CHECK(err.str().ends_with("lomarek-convert: cannot write the output: No space left on device\n"));
        } else {
            // Before a late NUL byte, the lines that went out may have had
            // unreadable cells, or the columns may not have fit.
            const bool stoppedBefore = binary && (status == 2 || err.str().find("first line of the table") != std::string::npos);
            LOMAREK_FUZZ_CHECK(stoppedBefore || status == expected.status);
            // For binary data the lines before the NUL byte may add their
            // reports between the model's warning and the binary message.
            const std::size_t lastLine = expected.err.rfind('\n', expected.err.size() - 2) + 1;
            const bool binaryErr = err.str().starts_with(expected.err.substr(0, lastLine)) &&
                                   err.str().ends_with(expected.err.substr(lastLine));
            LOMAREK_FUZZ_CHECK(stoppedBefore || (binary ? binaryErr : err.str() == expected.err));
            // A table that does not fit, or a NUL byte, stops the output before the piece it was found in.
            LOMAREK_FUZZ_CHECK(expected.status == 2 || binary || output.text == expected.output);
        }
        return 0;
    }

    // What a whole-text conversion gives for the entries that were complete.
    std::string_view read = values;
    if (readFails) {
        const std::size_t lastBreak = values.find_last_of("\r\n");
        read = lastBreak == std::string_view::npos ? std::string_view() : values.substr(0, lastBreak + 1);
    }
    const std::vector<double> depths(std::begin(kDepths), std::end(kDepths));
    const std::vector<double> ages(std::begin(kAges), std::end(kAges));
    lomarek::ValueListConverter converter(spline ? lomarek::Interpolation::Spline : lomarek::Interpolation::Linear,
                                          toDepth ? ages.data() : depths.data(), toDepth ? depths.data() : ages.data(),
                                          static_cast<std::uint32_t>(depths.size()), lomarek::LineEnd::Lf);
    std::string expected;
    converter.Feed(read, expected);
    if (!readFails)
        converter.Finish(expected);

    LOMAREK_FUZZ_CHECK(status == (readFails || output.failed ? 1 : 0));
    if (output.failed) {
        LOMAREK_FUZZ_CHECK(expected.starts_with(output.text));
        LOMAREK_FUZZ_CHECK(err.str() ==
                           warningLine + "lomarek-convert: cannot write the output: No space left on device\n");
    } else {
        LOMAREK_FUZZ_CHECK(output.text == expected);
        LOMAREK_FUZZ_CHECK(err.str() ==
                           warningLine +
                               (readFails ? "lomarek-convert: cannot read standard input: Input/output error\n" : ""));
    }
    return 0;
}
