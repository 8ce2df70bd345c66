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

// The lines whose reading the check warns about: they may not hold what the
// reader took from them.
struct MisreadLines {
    std::size_t count = 0;
    std::size_t warnings = 0; // the reading warnings about them
    std::uint64_t firstLine = 0;
    // The tie point read from the first such line, when it gave one.
    bool firstIsRow = false;
    double depth = 0;
    double age = 0;
};

struct TableCheck {
    LoadResult load;
    // Ordered by line; within a line, reading findings before table findings.
    // At most kFindingsPerKind of each kind, the first ones met; warnings and
    // notes count them all.
    std::vector<Finding> findings;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    MisreadLines misread;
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

// Checks a model read otherwise (from a table's columns): the findings about
// its rows alone, each at the line in rowLines its row came from.
TableCheck CheckLoadedTable(DepthAgeTable& table, const std::vector<std::uint64_t>& rowLines, Interpolation method,
                            CheckDetail detail = CheckDetail::Findings);

// The converter's --check report: one "NAME:LINE: warning: ..." or
// "NAME:LINE: note: ..." line per finding, "... and N more like this" after
// the last one kept of a kind, then for a loaded table the summary lines and,
// when there are findings, their count.
std::string FormatCheckReport(const std::string& name, const TableCheck& check);

// The same table findings for tie points held in memory, whose rows were
// never lines of a file: each finding's line holds its row, counted from 0,
// and the messages name rows ("row 3"). The table must hold n >= 2 rows.
TableCheck CheckTiePoints(const DepthAgeTable& table, Interpolation method);

// One line for a conversion that goes ahead despite the check's warnings,
// "NAME: 1 line may be misread (line 1 reads as the tie point 0 0)", with
// the count of other warnings after a comma; empty without warnings.
std::string CheckWarningSummary(const std::string& name, const TableCheck& check);

// The command-line tools' form of it: "lomarek-convert: warning: " and the
// summary, then where to see the findings ("; --check lists it" or
// "...them", checkCommand naming the command); empty without warnings.
std::string CheckWarningLine(const std::string& program, const std::string& shownName, const TableCheck& check,
                             std::string_view checkCommand);

// The table's state in one line, for the window's path box: rows and ranges
// and the number of warnings, or why the load failed.
std::string TableStateText(const TableCheck& check);

} // namespace lomarek
