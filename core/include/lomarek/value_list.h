#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/decimal.h"
#include "lomarek/depth_age_table.h"

namespace lomarek {

enum class LineEnd { CrLf, Lf };

// Converts a value list: the text is cut into entries at runs of CR and LF,
// each entry is read as a number, and one line per entry is written: the
// "%f" text of the converted value, or outsideText ("error") where no interval
// of the source column contains it and the rule rejects it. Text may arrive in
// pieces of any size; an entry split across pieces is read as it arrives, in
// bounded memory however long it is.
class ValueListConverter {
public:
    // X, Y: the source and target columns, n entries each; they must outlive
    // the converter unchanged.
    ValueListConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                       LineEnd lineEnd = LineEnd::CrLf, Outside outside = Outside::Reject,
                       std::string outsideText = "error", SourceOrder order = SourceOrder::AsWritten);

    // Appends the lines of every entry that ends inside text.
    void Feed(std::string_view text, std::string& output);
    // Appends the line of an entry still open at the end of the input.
    void Finish(std::string& output);

private:
    static constexpr std::size_t kBatch = ValueConverter::kBatch;

    void ConvertEntry(double x, std::string& output);
    void ConvertBatch(const std::string_view* entries, std::size_t count, std::string& output);
    void AppendValue(double y, bool converted, std::string& output);

    ValueConverter m_converter;
    std::string_view m_lineEnd;
    std::string m_outsideText;
    // The entry cut off at the end of a piece, read so far.
    std::optional<DecimalScanner> m_pending;
    double m_values[kBatch];
    double m_results[kBatch];
    bool m_converted[kBatch];
};

// Whole-text conversions appended to output, as the convert commands use them;
// only table.m_nPoints is read from the table.
void ConvertByLinear(const DepthAgeTable& table, const std::vector<double>& X, const std::vector<double>& Y,
                     std::string_view input, std::string& output);
void ConvertBySpline(const DepthAgeTable& table, const std::vector<double>& X, const std::vector<double>& Y,
                     std::string_view input, std::string& output);

} // namespace lomarek
