#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/byte_source.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"

namespace lomarek {

enum class Severity { Warning, Note };

// Something about a setting file that the reader's rules pass over silently
// but that changes, or may change, what a conversion gives.
struct Finding {
    std::uint64_t line = 0; // 1-based, counting every line of the file
    Severity severity = Severity::Warning;
    std::string message;
    // On the last finding kept of its kind: how many more of that kind the
    // check met and left out.
    std::uint64_t moreLikeThis = 0;
};

// Findings kept of each kind (a message and the column it names); the rest
// are counted.
inline constexpr std::size_t kFindingsPerKind = 20;

enum class ColumnDirection { Increasing, Decreasing, Changing, Constant };

struct ColumnSummary {
    double least = 0;
    double largest = 0;
    // Decimals the range is written with: as many as the column's most
    // precise value needs in its shortest exact form, at most 6.
    int decimals = 0;
    ColumnDirection direction = ColumnDirection::Constant;
};

// Depth per unit of age over each interval, intervals whose rate is not a
// number left out.
struct RateSummary {
    bool any = false;
    double least = 0;
    double median = 0; // the mean of the two middle rates for an even count
    double largest = 0;
};

struct TableCheck {
    LoadResult load;
    // Ordered by line; within a line, reading findings before table findings.
    // At most kFindingsPerKind of each kind, the first ones met; warnings and
    // notes count them all.
    std::vector<Finding> findings;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    // Data lines with a reading warning (a field not wholly a number, a
    // second separator): how many, the warnings on them, and the first one
    // with the tie point it gave.
    std::uint64_t misreadLines = 0;
    std::size_t readingWarnings = 0;
    std::uint64_t firstMisreadLine = 0;
    double firstMisreadDepth = 0;
    double firstMisreadAge = 0;
    // The file line of every row read.
    RowLines rowLines;
    // Only for a loaded table:
    std::uint32_t rows = 0;
    ColumnSummary depth;
    ColumnSummary age;
    RateSummary rate;
};

// Counts alone cost little more than a load; a table with a finding on every
// line would otherwise hold a message per line.
enum class CheckDetail { Findings, Counts };

// Loads the file into table exactly as LoadSettingFile does and checks what
// it read. The method decides the spline notes; every warning is the same
// for both methods. With CheckDetail::Counts, findings stays empty and rate
// is not summarized.
TableCheck CheckSettingFile(const std::string& path, Interpolation method, DepthAgeTable& table,
                            CheckDetail detail = CheckDetail::Findings);
TableCheck CheckSettingFile(ByteSource& source, Interpolation method, DepthAgeTable& table,
                            CheckDetail detail = CheckDetail::Findings);

// The converter's --check report: one "NAME:LINE: warning: ..." or
// "NAME:LINE: note: ..." line per finding, "... and N more like this" after
// the last one kept of a kind, then for a loaded table the summary lines and,
// when there are findings, their count.
std::string FormatCheckReport(const std::string& name, const TableCheck& check);

// The one warning line of a conversion from a table the check warns about,
// without the program's name: "model.csv: 1 line may be misread (line 1 reads
// as the tie point 0 0); --check lists it", where checkCommand is "--check" or
// "lomarek-convert --check"; empty without warnings. Every front end tells it
// in these words.
std::string CheckWarningText(const std::string& shownName, const TableCheck& check, std::string_view checkCommand);

// The table's state in one line, for the window's path box: rows and ranges
// and the number of warnings, or why the load failed.
std::string TableStateText(const TableCheck& check);

} // namespace lomarek
