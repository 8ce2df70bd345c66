// Any bytes as a setting file: the reader never fails to end, what it leaves
// in the table always matches its answer however the bytes arrive, and both
// agree with a plain reference that splits the whole text into lines.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_invariants.h"
#include "lomarek/decimal.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/table_check.h"
#include "test_support.h"

namespace {

// What the plain reader expects. status stays TooFewRows unless a line has no separator or at
// least two rows are read. line is the number of the failing line, or 0. dataLines holds the
// 1-based file line of each row and runs parallel to depths and ages.
struct Reference {
    lomarek::LoadStatus status = lomarek::LoadStatus::TooFewRows;
    std::uint64_t line = 0;
    std::vector<double> depths;
    std::vector<double> ages;
    std::vector<std::uint64_t> dataLines;
};

// The text up to the first 0x1A, cut at every LF with the CR before it
// dropped; each data line split at its first space, else tab, else comma.
Reference ReadByReference(std::string_view text)
{
    Reference reference;
    // Everything from the first 0x1A on is dropped. With no 0x1A, find gives npos and substr(0,
    // npos) keeps the whole text.
    text = text.substr(0, text.find('\x1a'));
    std::uint64_t number = 0;
    while (!text.empty()) {
        // Every line is counted, including blank and comment lines, so the numbers are file line
        // numbers.
        ++number;
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        // A last line with no LF takes the rest of the text. Otherwise the LF itself is skipped
        // too.
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        // A CR is dropped only before an LF. A last line "1 2\r" with no LF keeps its CR in the
        // age text.
        if (feed != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank and "//" lines are skipped, but they have already been counted.
        if (line.empty() || line.starts_with("//"))
            continue;
        // A space anywhere wins over an earlier tab or comma. "1\t2 3" gives the depth text "1\t2"
        // and the age text "3".
        std::size_t separator = line.find(' ');
        if (separator == std::string_view::npos)
            separator = line.find('\t');
        if (separator == std::string_view::npos)
            separator = line.find(',');
        // The first line with no separator stops the reading. Its number becomes the answer, and
        // rows parsed before it stay in the vectors.
        if (separator == std::string_view::npos) {
            reference.status = lomarek::LoadStatus::NoSeparator;
            reference.line = number;
            return reference;
        }
        reference.depths.push_back(lomarek::ParseDecimal(line.substr(0, separator)));
        reference.ages.push_back(lomarek::ParseDecimal(line.substr(separator + 1)));
        reference.dataLines.push_back(number);
    }
    if (reference.depths.size() >= 2)
        reference.status = lomarek::LoadStatus::Loaded;
    return reference;
}

// Compares the bytes, so a NaN matches a NaN with the same bits and +0 differs from -0, where ==
// would give the opposite.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Records the file line of each data row the reader reports, for comparison with the reference's
// dataLines.
class LineNumbers final : public lomarek::SettingFileObserver {
public:
    std::vector<std::uint64_t> lines;
    void OnDataLine(const lomarek::DataLineReport& report) override { lines.push_back(report.line); }
};

} // namespace


// Reads the bytes whole with an observer and compares the result with the reference. It then
// checks the table for each status, reads the bytes again in small pieces, and runs the file check
// under both interpolations.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lomarek::DepthAgeTable whole;
    lomarek::MemorySource all(bytes);
    LineNumbers observer;
    const lomarek::LoadResult result = lomarek::ReadSettingFile(all, whole, &observer);

    const Reference reference = ReadByReference(bytes);
    LOMAREK_FUZZ_CHECK(result.status == reference.status && result.line == reference.line);
    LOMAREK_FUZZ_CHECK(whole.m_depths.size() == reference.depths.size());
    for (std::size_t k = 0; k < reference.depths.size(); ++k)
        LOMAREK_FUZZ_CHECK(SameBits(whole.m_depths[k], reference.depths[k]) &&
                           SameBits(whole.m_ages[k], reference.ages[k]));
    // The observer must see exactly the reference's data lines, in the same order.
    LOMAREK_FUZZ_CHECK(observer.lines == reference.dataLines);

    LOMAREK_FUZZ_CHECK(whole.m_depths.size() == whole.m_ages.size());
    // default catches any status outside the three this reader can return.
    switch (result.status) {
    case lomarek::LoadStatus::Loaded:
        LOMAREK_FUZZ_CHECK(whole.m_nPoints >= 2 && whole.m_nPoints == whole.m_depths.size());
        break;
    case lomarek::LoadStatus::TooFewRows:
        LOMAREK_FUZZ_CHECK(whole.m_nPoints < 2 && whole.m_nPoints == whole.m_depths.size());
        break;
    case lomarek::LoadStatus::NoSeparator:
        LOMAREK_FUZZ_CHECK(whole.m_nPoints == 0 && result.line >= 1);
        break;
    default:
        LOMAREK_FUZZ_CHECK(false);
    }

    lomarek::DepthAgeTable pieces;
    // The piece size is 1 to 7, taken from the first byte. Empty input uses pieces of 1.
    lomarek::testing::TrickleSource trickle(bytes, 1 + (size == 0 ? 0 : data[0] % 7));
    const lomarek::LoadResult again = lomarek::ReadSettingFile(trickle, pieces);
    // However the bytes arrive, the status, the line, the point count and the bit pattern of every
    // value must match the whole read.
    LOMAREK_FUZZ_CHECK(again.status == result.status && again.line == result.line);
    LOMAREK_FUZZ_CHECK(pieces.m_nPoints == whole.m_nPoints && pieces.m_depths.size() == whole.m_depths.size());
    for (std::size_t k = 0; k < whole.m_depths.size(); ++k) {
        LOMAREK_FUZZ_CHECK(SameBits(pieces.m_depths[k], whole.m_depths[k]));
        LOMAREK_FUZZ_CHECK(SameBits(pieces.m_ages[k], whole.m_ages[k]));
    }

    // The check reads the same rows and tells every finding with a file line.
    for (const lomarek::Interpolation method : {lomarek::Interpolation::Linear, lomarek::Interpolation::Spline}) {
        lomarek::DepthAgeTable checked;
        lomarek::MemorySource source(bytes);
        const lomarek::TableCheck check = lomarek::CheckSettingFile(source, method, checked);
        // The check loads the rows the same way, so its load answer and table must match the plain
        // read.
        LOMAREK_FUZZ_CHECK(check.load.status == result.status && check.load.line == result.line);
        LOMAREK_FUZZ_CHECK(checked.m_nPoints == whole.m_nPoints && checked.m_depths.size() == whole.m_depths.size());
        // Every finding is kept or counted among those like it.
        std::uint64_t left = 0;
        for (const lomarek::Finding& finding : check.findings) {
            LOMAREK_FUZZ_CHECK(finding.line >= 1 && !finding.message.empty());
            // moreLikeThis counts the findings folded into this one instead of kept.
            left += finding.moreLikeThis;
        }
        // Warnings plus notes equal the kept findings plus all folded ones, so no finding goes
        // uncounted.
        LOMAREK_FUZZ_CHECK(check.warnings + check.notes == check.findings.size() + left);
        const std::string report = lomarek::FormatCheckReport("f", check);
        // A report is either empty or ends in a newline.
        LOMAREK_FUZZ_CHECK(report.empty() || report.back() == '\n');
        LOMAREK_FUZZ_CHECK(!lomarek::TableStateText(check).empty());
    }
    return 0;
}
