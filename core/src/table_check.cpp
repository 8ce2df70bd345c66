#include "lomarek/table_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <new>

#include "lomarek/decimal.h"
#include "lomarek/interval_search.h"
#include "lomarek/spline.h"

namespace lomarek {
namespace {

constexpr int kMaxRangeDecimals = 6;

// Keeps the line of every row and the lines worth a finding.
class ReadingLog final : public SettingFileObserver {
public:
    std::vector<std::uint64_t> rowLines;
    std::vector<DataLineReport> flagged;
    bool byteOrderMark = false;
    std::vector<std::uint64_t> endOfText;
    std::vector<std::uint64_t> loneCarriageReturns;

    void OnDataLine(const DataLineReport& report) override
    {
        rowLines.push_back(report.line);
        if (report.otherSeparators || report.depth != FieldReading::Number || report.age != FieldReading::Number)
            flagged.push_back(report);
    }
    void OnByteOrderMark() override { byteOrderMark = true; }
    void OnEndOfTextByte(std::uint64_t line) override { endOfText.push_back(line); }
    void OnLoneCarriageReturn(std::uint64_t line) override { loneCarriageReturns.push_back(line); }
};

// The shortest text that reads back as the same value.
std::string Shortest(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Fixed(double value, int decimals)
{
    char buffer[kMaxFixedChars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Four significant digits, as "%.4g" writes them.
std::string Significant(double value)
{
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4).ptr);
}

// As the conversions write a value.
std::string AsConverted(double value)
{
    std::string text;
    AppendFixed(text, value);
    return text;
}

// Decimals of the shortest exact form, from its scientific notation.
int DecimalsOf(double value)
{
    if (!std::isfinite(value))
        return 0;
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    const std::size_t point = text.find('.');
    const int fraction = point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    return std::max(0, fraction - exponent);
}

class Checker {
public:
    // unit: what a finding's number counts, "line" or "row".
    Checker(const DepthAgeTable& table, const ReadingLog& log, Interpolation method, bool keep, TableCheck& check,
            const char* unit = "line")
        : m_table(table), m_log(log), m_method(method), m_keep(keep), m_check(check), m_n(table.m_nPoints),
          m_unit(unit)
    {
    }

    void ReadingFindings()
    {
        const std::size_t before = m_check.warnings;
        std::vector<std::uint64_t> misread;
        if (m_log.byteOrderMark) {
            Warn(1, "a UTF-8 byte-order mark starts the file and is read as part of this line");
            misread.push_back(1);
        }
        for (const DataLineReport& report : m_log.flagged) {
            const std::size_t row = RowAt(report.line);
            const std::size_t warned = m_check.warnings;
            if (report.otherSeparators) {
                Warn(report.line,
                     report.separator == ' '
                         ? "the first space separates depth from age, although the line also holds a tab or comma"
                         : "the first tab separates depth from age, although the line also holds a comma");
            }
            if (row < m_table.m_depths.size() && row < m_table.m_ages.size()) {
                FieldFinding(report.line, "depth", report.depth, m_table.m_depths[row]);
                FieldFinding(report.line, "age", report.age, m_table.m_ages[row]);
            }
            if (m_check.warnings != warned)
                misread.push_back(report.line);
        }
        for (const std::uint64_t line : m_log.loneCarriageReturns) {
            Warn(line, "a carriage return without a line feed does not end a line: lines that end in CR alone run "
                       "together");
            misread.push_back(line);
        }
        for (const std::uint64_t line : m_log.endOfText) {
            Warn(line, "a Ctrl-Z (byte 0x1A) ends the input here: nothing after it is read");
            misread.push_back(line);
        }
        if (m_check.warnings == before)
            return;
        std::sort(misread.begin(), misread.end());
        misread.erase(std::unique(misread.begin(), misread.end()), misread.end());
        MisreadLines& summary = m_check.misread;
        summary.count = misread.size();
        summary.warnings = m_check.warnings - before;
        summary.firstLine = misread.front();
        const std::size_t row = RowAt(summary.firstLine);
        if (row < m_log.rowLines.size() && m_log.rowLines[row] == summary.firstLine && row < m_table.m_depths.size() &&
            row < m_table.m_ages.size()) {
            summary.firstIsRow = true;
            summary.depth = m_table.m_depths[row];
            summary.age = m_table.m_ages[row];
        }
    }

    void TableFindings()
    {
        m_check.rows = m_n;
        m_check.depth = ColumnFindings("depth", m_table.m_depths);
        m_check.age = ColumnFindings("age", m_table.m_ages);
        RateFindings();
        if (m_method == Interpolation::Spline) {
            TurnBackNotes();
            OvershootNotes();
        }
    }

private:
    std::size_t RowAt(std::uint64_t line) const
    {
        return static_cast<std::size_t>(std::lower_bound(m_log.rowLines.begin(), m_log.rowLines.end(), line) -
                                        m_log.rowLines.begin());
    }
    std::uint64_t LineOf(std::uint32_t row) const { return row < m_log.rowLines.size() ? m_log.rowLines[row] : 0; }
    std::string Line(std::uint32_t row) const { return m_unit + (" " + std::to_string(LineOf(row))); }
    // The interval that ends at row k.
    std::string Span(std::uint32_t k) const { return " from " + Line(k - 1) + " to here"; }

    // The message is only written when the findings are kept.
    template <class Message>
    void Add(std::uint64_t line, Severity severity, const Message& message)
    {
        ++(severity == Severity::Warning ? m_check.warnings : m_check.notes);
        if (m_keep)
            m_check.findings.push_back({line, severity, message()});
    }
    template <class Message>
    void Warn(std::uint64_t line, const Message& message)
    {
        Add(line, Severity::Warning, message);
    }
    void Warn(std::uint64_t line, const char* text)
    {
        Add(line, Severity::Warning, [text] { return std::string(text); });
    }
    template <class Message>
    void Note(std::uint64_t line, const Message& message)
    {
        Add(line, Severity::Note, message);
    }

    void FieldFinding(std::uint64_t line, const std::string& field, FieldReading reading, double value)
    {
        switch (reading) {
        case FieldReading::Number:
            return;
        case FieldReading::TrailingText:
            Warn(line, [&] {
                return "text after the " + field + "'s number is ignored: it reads as " + Shortest(value);
            });
            return;
        case FieldReading::NoNumber:
            Warn(line, [&] { return "the " + field + " holds no number and reads as 0"; });
            return;
        case FieldReading::DecimalCommaCut:
            Warn(line, [&] { return "a decimal comma cuts the " + field + " short: it reads as " + Shortest(value); });
            return;
        }
    }

    ColumnSummary ColumnFindings(const std::string& name, const std::vector<double>& X)
    {
        ColumnSummary summary;
        summary.least = X[0];
        summary.largest = X[0];
        bool rises = false;
        bool falls = false;
        bool repeats = false;
        for (std::uint32_t k = 0; k < m_n; ++k) {
            summary.least = std::min(summary.least, X[k]);
            summary.largest = std::max(summary.largest, X[k]);
            if (summary.decimals < kMaxRangeDecimals)
                summary.decimals = std::min(kMaxRangeDecimals, std::max(summary.decimals, DecimalsOf(X[k])));
            if (k == 0)
                continue;
            rises = rises || X[k] > X[k - 1];
            falls = falls || X[k] < X[k - 1];
            if (X[k] == X[k - 1]) {
                repeats = true;
                Warn(LineOf(k), [&] {
                    const std::string consequence =
                        m_method == Interpolation::Spline
                            ? name + "s converted on this interval of no width and on the intervals beside it give nan "
                                     "or inf"
                            : (name == "age" ? "an " : "a ") + name +
                                  " converted on this interval of no width gives nan or inf";
                    return name + " " + Shortest(X[k]) + " repeats that of " + Line(k - 1) + ": " + consequence;
                });
            }
        }
        summary.direction = rises ? (falls ? ColumnDirection::Changing : ColumnDirection::Increasing)
                                  : (falls ? ColumnDirection::Decreasing : ColumnDirection::Constant);
        if (summary.direction == ColumnDirection::Decreasing) {
            Warn(LineOf(0), [&] {
                return name + " decreases down the table: every " + name + " converts to \"error\"" +
                       (repeats ? " except a repeated one, which gives nan or inf" : "");
            });
        }
        if (summary.direction == ColumnDirection::Changing) {
            TurnFindings(name, X);
            UnreachableFindings(name, X);
        }
        return summary;
    }

    // A turn is told at the row where the new direction begins.
    void TurnFindings(const std::string& name, const std::vector<double>& X)
    {
        int direction = 0;
        bool turned = false;
        for (std::uint32_t k = 1; k < m_n; ++k) {
            const int step = X[k] > X[k - 1] ? 1 : (X[k] < X[k - 1] ? -1 : 0);
            if (step == 0 || step == direction)
                continue;
            if (direction != 0) {
                const std::uint32_t turn = k - 1;
                if (step < 0) {
                    std::uint32_t bottom = k;
                    while (bottom + 1 < m_n && !(X[bottom + 1] > X[bottom]))
                        ++bottom;
                    Warn(LineOf(turn), [&] {
                        return name + " turns from increasing to decreasing here: no " + name +
                               " converts on the falling intervals down to " + Line(bottom);
                    });
                } else {
                    Warn(LineOf(turn), [&] {
                        return name + " turns from decreasing to increasing here" +
                               (turned ? std::string()
                                       : ": no " + name + " converts on the falling intervals from " + Line(0));
                    });
                }
                turned = true;
            }
            direction = step;
        }
    }

    // A rising interval whose every value an earlier interval already holds:
    // the first match wins, so no value ever lands on it.
    void UnreachableFindings(const std::string& name, const std::vector<double>& X)
    {
        std::map<double, double> covered; // disjoint closed ranges, start to end
        for (std::uint32_t i = 0; i + 1 < m_n; ++i) {
            double low = X[i];
            double high = X[i + 1];
            if (!(low <= high))
                continue;
            auto after = covered.upper_bound(low);
            if (low < high && after != covered.begin() && std::prev(after)->second >= high) {
                Warn(LineOf(i + 1), [&] {
                    return "no " + name + " reaches the interval from " + Line(i) +
                           " to here: earlier intervals hold every " + name + " in it, and the first one wins";
                });
                continue;
            }
            auto first = after;
            if (first != covered.begin() && std::prev(first)->second >= low)
                --first;
            auto last = first;
            while (last != covered.end() && last->first <= high) {
                low = std::min(low, last->first);
                high = std::max(high, last->second);
                ++last;
            }
            covered.erase(first, last);
            covered.emplace(low, high);
        }
    }

    void RateFindings()
    {
        const std::vector<double>& d = m_table.m_depths;
        const std::vector<double>& a = m_table.m_ages;
        std::vector<double> rates;
        rates.reserve(m_n - 1);
        for (std::uint32_t k = 1; k < m_n; ++k) {
            const double rate = (d[k] - d[k - 1]) / (a[k] - a[k - 1]);
            if (std::isnan(rate)) {
                Warn(LineOf(k), [&] { return "the sedimentation rate" + Span(k) + " is not a number"; });
                continue;
            }
            rates.push_back(rate);
            if (rate < 0) {
                Warn(LineOf(k), [&] {
                    return "negative sedimentation rate " + Significant(rate) + Span(k) +
                           ": depth and age change in opposite directions (an age reversal)";
                });
            } else if (rate == 0) {
                Warn(LineOf(k), [&] { return "zero sedimentation rate" + Span(k); });
            } else if (std::isinf(rate)) {
                Warn(LineOf(k), [&] { return "infinite sedimentation rate" + Span(k); });
            }
        }
        if (rates.empty())
            return;
        RateSummary& summary = m_check.rate;
        summary.any = true;
        const auto [least, largest] = std::minmax_element(rates.begin(), rates.end());
        summary.least = *least;
        summary.largest = *largest;
        const std::size_t middle = rates.size() / 2;
        std::nth_element(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(middle), rates.end());
        summary.median = rates[middle];
        if (rates.size() % 2 == 0) {
            const double below = *std::max_element(rates.begin(), rates.begin() + static_cast<std::ptrdiff_t>(middle));
            summary.median = (below + summary.median) / 2;
        }
    }

    // The stretches that the plot draws red, told as age ranges.
    void TurnBackNotes()
    {
        const DepthAgeCurve curve = SampleDepthAgeCurve(m_n, m_table.m_ages, m_table.m_depths);
        const CurveIndex index(m_table.m_ages.data(), m_n);
        const double step = (m_table.m_ages[m_n - 1] - m_table.m_ages[0]) / 200;
        int decimals = m_check.age.decimals;
        while (decimals < kMaxRangeDecimals && std::abs(step) * std::pow(10.0, decimals) < 1)
            ++decimals;
        for (std::uint32_t j = 0; j + 1 < kCurveSamples; ++j) {
            if (!CurveTurnsBack(curve, j))
                continue;
            std::uint32_t end = j;
            while (end + 1 < kCurveSamples - 1 && CurveTurnsBack(curve, end + 1))
                ++end;
            Note(LineOf(index.Find(curve.ages[j])), [&] {
                return "the cubic spline's curve of depth over age turns back between ages " +
                       Fixed(curve.ages[j], decimals) + " and " + Fixed(curve.ages[end + 1], decimals) +
                       " (drawn red in the plot)";
            });
            j = end;
        }
    }

    // Where the depth-to-age cubic of an interval has an extremum inside it
    // beyond the interval's tie ages, as a conversion of that depth gives it.
    void OvershootNotes()
    {
        const double* X = m_table.m_depths.data();
        const double* Y = m_table.m_ages.data();
        const std::vector<double> curvatures = BuildSplineCurvatures(X, Y, m_n);
        const BracketingIndex index(X, m_n);
        std::vector<double> depths;
        std::vector<std::uint32_t> intervals;
        for (std::uint32_t k = 1; k < m_n; ++k) {
            const double h = X[k] - X[k - 1];
            if (!(h > 0) || !std::isfinite(h))
                continue;
            const SplineTerms t = MakeSplineTerms(curvatures.data(), X, Y, k);
            // The derivative in t = x - X[k-1] is qa t^2 + qb t + qc.
            const double qa = 3 * (t.cubicLeft - t.cubicRight);
            const double qb = 6 * t.cubicRight * h;
            const double qc = t.lineLeft - t.lineRight - 3 * t.cubicRight * h * h;
            if (!std::isfinite(qa) || !std::isfinite(qb) || !std::isfinite(qc))
                continue;
            double roots[2];
            int count = 0;
            if (qa == 0) {
                if (qb != 0)
                    roots[count++] = -qc / qb;
            } else if (const double discriminant = qb * qb - 4 * qa * qc; discriminant >= 0) {
                const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
                roots[count++] = q / qa;
                if (q != 0)
                    roots[count++] = qc / q;
            }
            for (int r = 0; r < count; ++r) {
                const double x = X[k - 1] + roots[r];
                if (x > X[k - 1] && x < X[k] && index.Find(x) == k - 1) {
                    depths.push_back(x);
                    intervals.push_back(k);
                }
            }
        }
        if (depths.empty())
            return;
        const ValueConverter converter(Interpolation::Spline, X, Y, m_n);
        std::vector<double> ages(depths.size());
        const auto converted = std::make_unique<bool[]>(depths.size());
        converter.Convert(depths.data(), ages.data(), converted.get(), depths.size());
        for (std::size_t c = 0; c < depths.size(); ++c) {
            const std::uint32_t k = intervals[c];
            const double low = std::min(Y[k - 1], Y[k]);
            const double high = std::max(Y[k - 1], Y[k]);
            if (!converted[c] || !(ages[c] < low || ages[c] > high))
                continue;
            Note(LineOf(k), [&] {
                return "the depth-to-age spline overshoots between " + Line(k - 1) + " and here: depth " +
                       AsConverted(depths[c]) + " converts to age " + AsConverted(ages[c]) + ", beyond the tie ages " +
                       Shortest(Y[k - 1]) + " and " + Shortest(Y[k]);
            });
        }
    }

    const DepthAgeTable& m_table;
    const ReadingLog& m_log;
    Interpolation m_method;
    bool m_keep;
    TableCheck& m_check;
    std::uint32_t m_n;
    const char* m_unit;
};

// A check too large for the memory fails the load, as a table too large does.
TableCheck Check(LoadResult load, DepthAgeTable& table, const ReadingLog& log, Interpolation method,
                 CheckDetail detail)
{
    TableCheck check;
    check.load = load;
    try {
        Checker checker(table, log, method, detail == CheckDetail::Findings, check);
        checker.ReadingFindings();
        if (load.ok())
            checker.TableFindings();
    } catch (const std::bad_alloc&) {
        table.m_nPoints = 0;
        TableCheck failed;
        failed.load = {LoadStatus::OutOfMemory, 0};
        return failed;
    }
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return check;
}

std::string Range(const ColumnSummary& column)
{
    return Fixed(column.least, column.decimals) + " to " + Fixed(column.largest, column.decimals);
}

const char* DirectionName(ColumnDirection direction)
{
    switch (direction) {
    case ColumnDirection::Increasing:
        return "increasing";
    case ColumnDirection::Decreasing:
        return "decreasing";
    case ColumnDirection::Changing:
        return "changing direction";
    case ColumnDirection::Constant:
        return "constant";
    }
    return "";
}

std::string Counted(std::size_t count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

} // namespace

TableCheck CheckSettingFile(const std::string& path, Interpolation method, DepthAgeTable& table, CheckDetail detail)
{
    ReadingLog log;
    const LoadResult load = LoadSettingFile(path, table, &log);
    return Check(load, table, log, method, detail);
}

TableCheck CheckSettingFile(ByteSource& source, Interpolation method, DepthAgeTable& table, CheckDetail detail)
{
    ReadingLog log;
    const LoadResult load = ReadSettingFile(source, table, &log);
    return Check(load, table, log, method, detail);
}

TableCheck CheckLoadedTable(DepthAgeTable& table, const std::vector<std::uint64_t>& rowLines, Interpolation method,
                            CheckDetail detail)
{
    ReadingLog log;
    log.rowLines = rowLines;
    return Check(LoadResult{LoadStatus::Loaded, 0}, table, log, method, detail);
}

TableCheck CheckTiePoints(const DepthAgeTable& table, Interpolation method)
{
    TableCheck check;
    check.load = {LoadStatus::Loaded, 0};
    ReadingLog rows;
    rows.rowLines.resize(table.m_nPoints);
    for (std::uint32_t k = 0; k < table.m_nPoints; ++k)
        rows.rowLines[k] = k;
    Checker checker(table, rows, method, true, check, "row");
    checker.TableFindings();
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return check;
}

std::string CheckWarningSummary(const std::string& name, const TableCheck& check)
{
    if (check.warnings == 0)
        return {};
    const MisreadLines& misread = check.misread;
    std::string text = name + ": ";
    if (misread.count > 0) {
        text += Counted(misread.count, "line") + " may be misread (line " + std::to_string(misread.firstLine);
        if (misread.firstIsRow)
            text += " reads as the tie point " + Shortest(misread.depth) + " " + Shortest(misread.age);
        text += ")";
    }
    const std::size_t others = check.warnings - misread.warnings;
    if (others > 0)
        text += (misread.count > 0 ? ", " + Counted(others, "other warning") : Counted(others, "warning"));
    return text;
}

std::string FormatCheckReport(const std::string& name, const TableCheck& check)
{
    std::string report;
    for (const Finding& finding : check.findings) {
        report += name + ":" + std::to_string(finding.line) +
                  (finding.severity == Severity::Warning ? ": warning: " : ": note: ") + finding.message + "\n";
    }
    if (!check.load.ok())
        return report;
    report += std::to_string(check.rows) + " rows, depth " + Range(check.depth) + " (" +
              DirectionName(check.depth.direction) + "), age " + Range(check.age) + " (" +
              DirectionName(check.age.direction) + ")\n";
    report += "sedimentation rate (depth per unit of age): ";
    if (check.rate.any) {
        report += "least " + Significant(check.rate.least) + ", median " + Significant(check.rate.median) +
                  ", largest " + Significant(check.rate.largest) + "\n";
    } else {
        report += "none\n";
    }
    if (check.warnings > 0 && check.notes > 0)
        report += Counted(check.warnings, "warning") + ", " + Counted(check.notes, "note") + "\n";
    else if (check.warnings > 0)
        report += Counted(check.warnings, "warning") + "\n";
    else if (check.notes > 0)
        report += Counted(check.notes, "note") + "\n";
    return report;
}

std::string TableStateText(const TableCheck& check)
{
    if (!check.load.ok())
        return DescribeLoadFailure(check.load);
    std::string text =
        std::to_string(check.rows) + " tie points, depth " + Range(check.depth) + ", age " + Range(check.age);
    if (check.warnings > 0) {
        text += "; " + Counted(check.warnings, "warning") + ": lomarek-convert --check shows " +
                (check.warnings == 1 ? "it" : "them");
    }
    return text;
}

} // namespace lomarek
