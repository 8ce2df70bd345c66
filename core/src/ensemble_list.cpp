#include "lomarek/ensemble_list.h"

#include <algorithm>
#include <utility>

namespace lomarek {
namespace {

// Values converted together: enough to share among threads, few enough that
// the members' lines of a chunk stay near 8 MB.
constexpr std::size_t kChunkValues = 4096;
constexpr std::size_t kChunkMemberValues = std::size_t{1} << 19;

constexpr bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

std::string DescribeEnsembleSummary(const EnsembleListSummary& summary, std::uint32_t members,
                                    std::string_view missingText)
{
    const std::uint64_t values = summary.converted + summary.partly + summary.outside;
    return std::to_string(values) + (values == 1 ? " value" : " values") + " through " + std::to_string(members) +
           (members == 1 ? " member: " : " members: ") + std::to_string(summary.converted) + " converted, " +
           std::to_string(summary.partly) + " partly covered (" + std::string(missingText) + "), " +
           std::to_string(summary.outside) + " outside every member";
}

EnsembleListConverter::EnsembleListConverter(const EnsembleConverter& converter, EnsembleListOptions options,
                                             Writer writer)
    : m_converter(converter),
      m_options(std::move(options)),
      m_writer(std::move(writer)),
      m_lineEnd(m_options.lineEnd == LineEnd::CrLf ? "\r\n" : "\n"),
      m_chunk(m_options.members ? std::clamp<std::size_t>(kChunkMemberValues / converter.Members(), 1, kChunkValues)
                                : kChunkValues)
{
    m_values.reserve(m_chunk);
    m_quantiles.resize(m_chunk * m_options.percents.size());
    m_coverage.resize(m_chunk);
    if (m_options.members) {
        m_memberValues.resize(m_chunk * converter.Members());
        m_memberConverted = std::make_unique<bool[]>(m_chunk * converter.Members());
    }
}

bool EnsembleListConverter::Add(double value)
{
    m_values.push_back(value);
    return m_values.size() < m_chunk || Flush();
}

bool EnsembleListConverter::Flush()
{
    if (m_values.empty() || m_stopped)
        return !m_stopped;
    const std::size_t count = m_values.size();
    const std::size_t q = m_options.percents.size();
    const std::uint32_t members = m_converter.Members();
    m_converter.Convert(m_values.data(), count, m_options.percents.data(), q, m_quantiles.data(), m_coverage.data(),
                        m_options.members ? m_memberValues.data() : nullptr, m_memberConverted.get());
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t j = 0; j < q; ++j) {
            if (j > 0)
                m_lines += '\t';
            switch (m_coverage[k]) {
            case Coverage::All:
                AppendFixed(m_lines, m_quantiles[k * q + j]);
                break;
            case Coverage::Some:
                m_lines += m_options.missingText;
                break;
            case Coverage::None:
                m_lines += m_options.outsideText;
                break;
            }
        }
        m_lines += m_lineEnd;
        m_summary.converted += m_coverage[k] == Coverage::All;
        m_summary.partly += m_coverage[k] == Coverage::Some;
        m_summary.outside += m_coverage[k] == Coverage::None;
        if (m_options.members) {
            for (std::uint32_t m = 0; m < members; ++m) {
                if (m > 0)
                    m_memberLines += '\t';
                if (m_memberConverted[k * members + m])
                    AppendFixed(m_memberLines, m_memberValues[k * members + m]);
                else
                    m_memberLines += m_options.outsideText;
            }
            m_memberLines += m_lineEnd;
        }
    }
    m_values.clear();
    m_stopped = !m_writer(m_lines, m_memberLines);
    m_lines.clear();
    m_memberLines.clear();
    return !m_stopped;
}

bool EnsembleListConverter::Feed(std::string_view text)
{
    if (m_stopped)
        return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    if (m_pending) {
        const char* stop = p;
        while (stop != end && !IsLineBreak(*stop))
            ++stop;
        m_pending->Feed(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (stop == end)
            return true;
        const double value = m_pending->Value();
        m_pending.reset();
        if (!Add(value))
            return false;
        p = stop;
    }
    for (;;) {
        while (p != end && IsLineBreak(*p))
            ++p;
        if (p == end)
            break;
        const char* stop = p;
        while (stop != end && !IsLineBreak(*stop))
            ++stop;
        const std::string_view entry(p, static_cast<std::size_t>(stop - p));
        if (stop == end) {
            m_pending.emplace().Feed(entry);
            break;
        }
        // As in the value lists: the reading skips leading white space and
        // ignores whatever follows the number.
        if (!Add(ParseDecimal(entry)))
            return false;
        p = stop;
    }
    // What has arrived is answered now, as a slow pipe expects.
    return Flush();
}

bool EnsembleListConverter::Finish()
{
    if (m_pending) {
        const double value = m_pending->Value();
        m_pending.reset();
        if (!Add(value))
            return false;
    }
    return Flush();
}

} // namespace lomarek
