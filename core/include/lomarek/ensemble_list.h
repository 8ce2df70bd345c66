#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/decimal.h"
#include "lomarek/ensemble.h"
#include "lomarek/value_list.h"

namespace lomarek {

struct EnsembleListOptions {
    std::vector<double> percents{2.5, 50, 97.5};
    LineEnd lineEnd = LineEnd::Lf;
    // Written in every field of a value that lies outside in every member.
    std::string outsideText = "error";
    // Written in every field of a value that only some members cover.
    std::string missingText = "NA";
    // Write every member's value too: one line per value, members separated
    // by tabs, outsideText where a member rejects the value.
    bool members = false;
};

// Counts of the values; each value is in exactly one of them.
struct EnsembleListSummary {
    std::uint64_t converted = 0; // every member gave a number
    std::uint64_t partly = 0;    // only some members cover the value
    std::uint64_t outside = 0;   // outside in every member
};

// "9 values through 1000 members: 7 converted, 1 partly covered (NA), 1 outside every member"
std::string DescribeEnsembleSummary(const EnsembleListSummary& summary, std::uint32_t members,
                                    std::string_view missingText);

// A value list through an ensemble: entries are cut and read exactly as
// ValueListConverter reads them, and each gives one line of its quantiles
// separated by tabs ("%f" texts). Lines go out in chunks, so memory stays
// bounded however many values arrive and however many members there are.
class EnsembleListConverter {
public:
    // Takes each chunk's quantile lines and member lines (empty without
    // members), which it may consume; returns false to stop the conversion
    // (a failed write).
    using Writer = std::function<bool(std::string& lines, std::string& memberLines)>;

    // converter must outlive this object.
    EnsembleListConverter(const EnsembleConverter& converter, EnsembleListOptions options, Writer writer);

    // Converts every entry that ends inside text; false once the writer stopped.
    bool Feed(std::string_view text);
    // Converts an entry still open at the end of the input.
    bool Finish();

    const EnsembleListSummary& Summary() const { return m_summary; }

private:
    bool Add(double value);
    bool Flush();

    const EnsembleConverter& m_converter;
    EnsembleListOptions m_options;
    Writer m_writer;
    std::string_view m_lineEnd;
    std::size_t m_chunk;
    bool m_stopped = false;
    std::optional<DecimalScanner> m_pending;
    std::vector<double> m_values;
    std::vector<double> m_quantiles;
    std::vector<Coverage> m_coverage;
    std::vector<double> m_memberValues;
    std::unique_ptr<bool[]> m_memberConverted;
    std::string m_lines;
    std::string m_memberLines;
    EnsembleListSummary m_summary;
};

} // namespace lomarek
