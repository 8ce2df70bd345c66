/*
 * Turns a text list of numbers, one per line, into converted values, one output line each, through
 * m_converter. Input may arrive in chunks that split a line. A line with no break yet waits in
 * m_pending, complete lines are parsed and converted kBatch at a time, and Finish converts the
 * final line. Empty lines give no output, and a value the converter does not convert is written as
 * m_outsideText.
 */
#include "lomarek/value_list.h"

#include <utility>

#include "lomarek/decimal.h"

namespace lomarek {
namespace {

constexpr bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

ValueListConverter::ValueListConverter(Interpolation method, const double* X, const double* Y, std::uint32_t n,
                                       LineEnd lineEnd, Outside outside, std::string outsideText,
                                       SourceOrder order)
    : m_converter(method, X, Y, n, outside, order),
      m_lineEnd(lineEnd == LineEnd::CrLf ? "\r\n" : "\n"),
      m_outsideText(std::move(outsideText))
{
}

void ValueListConverter::ConvertEntry(double x, std::string& output)
{
    double y;
    bool converted;
    m_converter.Convert(&x, &y, &converted, 1);
    AppendValue(y, converted, output);
}

void ValueListConverter::ConvertBatch(const std::string_view* entries, std::size_t count, std::string& output)
{
    // Trimming an entry first would change nothing: the reading skips leading
    // white space and ignores whatever follows the number.
    for (std::size_t k = 0; k < count; ++k)
        m_values[k] = ParseDecimal(entries[k]);
    // From Feed, count is at most kBatch, the size of its batch array.
    m_converter.Convert(m_values, m_results, m_converted, count);
    for (std::size_t k = 0; k < count; ++k)
        AppendValue(m_results[k], m_converted[k], output);
}

void ValueListConverter::AppendValue(double y, bool converted, std::string& output)
{
    if (converted)
        AppendFixed(output, y);
    else
        output.append(m_outsideText);
    output.append(m_lineEnd);
}

void ValueListConverter::Feed(std::string_view text, std::string& output)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    // A line split across chunks is finished first: bytes up to the first break join m_pending,
    // and with no break it stays pending.
    if (m_pending) {
        const char* stop = p;
        while (stop != end && !IsLineBreak(*stop))
            ++stop;
        m_pending->Feed(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (stop == end)
            return;
        ConvertEntry(m_pending->Value(), output);
        m_pending.reset();
        p = stop;
    }
    // Views into text, valid only during this call.
    std::string_view batch[kBatch];
    std::size_t batched = 0;
    for (;;) {
        // Runs of CR and LF are skipped, so a CRLF split across chunks or a blank line adds no
        // entry.
        while (p != end && IsLineBreak(*p))
            ++p;
        if (p == end)
            break;
        const char* stop = p;
        while (stop != end && !IsLineBreak(*stop))
            ++stop;
        // The last line may go on in the next chunk, so it is kept rather than read now.
        if (stop == end) {
            m_pending.emplace().Feed(std::string_view(p, static_cast<std::size_t>(stop - p)));
            break;
        }
        batch[batched++] = std::string_view(p, static_cast<std::size_t>(stop - p));
        if (batched == kBatch) {
            ConvertBatch(batch, batched, output);
            batched = 0;
        }
        p = stop;
    }
    // The views end with this call, so the remaining partial batch is converted before returning.
    ConvertBatch(batch, batched, output);
}

void ValueListConverter::Finish(std::string& output)
{
    // Without this, a last line lacking a line break would give no output.
    if (m_pending) {
        ConvertEntry(m_pending->Value(), output);
        m_pending.reset();
    }
}

namespace {

void Convert(Interpolation method, const DepthAgeTable& table, const std::vector<double>& X,
             const std::vector<double>& Y, std::string_view input, std::string& output)
{
    // n comes from the table's m_nPoints; the other options keep their defaults.
    ValueListConverter converter(method, X.data(), Y.data(), table.m_nPoints);
    converter.Feed(input, output);
    converter.Finish(output);
}

} // namespace

void ConvertByLinear(const DepthAgeTable& table, const std::vector<double>& X, const std::vector<double>& Y,
                     std::string_view input, std::string& output)
{
    Convert(Interpolation::Linear, table, X, Y, input, output);
}

void ConvertBySpline(const DepthAgeTable& table, const std::vector<double>& X, const std::vector<double>& Y,
                     std::string_view input, std::string& output)
{
    Convert(Interpolation::Spline, table, X, Y, input, output);
}

} // namespace lomarek
