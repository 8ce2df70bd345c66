/*
 * Reads a depth-age table through an observer that turns the reader's reports into warnings, then
 * checks the loaded columns and sedimentation rates. For spline interpolation it also checks where
 * the curve turns back and where a cubic overshoots its tie ages. Every finding passes through a
 * Collector, which counts it, keeps the first ones of each kind and column, and on Finish sorts
 * them by line into the TableCheck. Check and the public entry points turn a bad_alloc into an
 * OutOfMemory result with an emptied table. The formatting functions turn a finished TableCheck
 * into a full report, a one-line warning summary or a state text.
 */
#include "lomarek/table_check.h"

#include <algorithm>
#include <array>
#include <tuple>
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

// Range decimals are capped at six, which is also the largest index of HasAtMostDecimals's table
// of powers.
constexpr int kMaxRangeDecimals = 6;

// The shortest text that reads back as the same value.
std::string Shortest(double value)
{
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back exactly: 0.1 gives "0.1" and
    // 1e300 gives "1e+300".
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Fixed notation up to this magnitude; beyond it the shortest form
// ("1e+308"), as 300 digits say nothing more.
constexpr double kLargestFixed = 1e15;

std::string Fixed(double value, int decimals)
{
    // Finite values of 1e15 or more take the shortest form. Infinities and NaN fall through to
    // fixed notation, which writes them as inf and nan.
    if (std::abs(value) >= kLargestFixed && std::isfinite(value))
        return Shortest(value);
    char buffer[kMaxFixedChars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// Four significant digits, as "%.4g" writes them.
std::string Significant(double value)
{
    char buffer[64];
    // General format with precision 4 switches to scientific notation as %.4g does: 0.000123456
    // gives "0.0001235" and 123456 gives "1.235e+05".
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
    // Infinities and NaN have no decimals, and their text holds no 'e'.
    if (!std::isfinite(value))
        return 0;
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    const std::size_t point = text.find('.');
    // Digits after the point minus the exponent give the decimals. "1.25e-02" (0.0125) has 2
    // digits and exponent -2, so 4 decimals; "1.2e+03" (1200) gives 1 - 3, raised to 0.
    const int fraction = point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
    int exponent = 0;
    // from_chars does not accept a leading '+', so that sign is skipped; a '-' is left for
    // from_chars to read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    return std::max(0, fraction - exponent);
}

// What a finding says, with the column it names: at most kFindingsPerKind
// of each are kept.
enum class Kind : std::uint8_t {
    ByteOrderMark,
    OtherSeparators,
    TrailingText,
    NoNumber,
    DecimalCommaCut,
    CommaDelimited,
    SemicolonLine,
    LoneCarriageReturn,
    EndOfText,
    Repeat,
    Decreasing,
    TurnDown,
    TurnUp,
    Unreachable,
    RateNotANumber,
    RateNegative,
    RateZero,
    RateInfinite,
    TurnsBack,
    Overshoot,
    // Count is not a kind but the number of kinds; it sizes the Collector's slot arrays.
    Count,
};

// Where a finding goes among those of its line: reading findings in the order
// the reader meets them, then the table's.
enum class Rank : std::uint8_t { ByteOrderMark, Fields, LoneCarriageReturn, EndOfText, Table };

// The values 0 to 2 index the three slots each kind has in the Collector.
enum class Column : std::uint8_t { None, Depth, Age };

// Counts every finding and keeps the first ones of each kind, so that memory
// stays small whatever the table holds; messages are made for kept ones only.
class Collector {
public:
    // With keep false, Add only counts: no message is built, and Finish puts no findings into the
    // check.
    Collector(TableCheck& check, bool keep) : m_check(check), m_keep(keep) {}

    template <class Message>
    void Add(std::uint64_t line, Severity severity, Kind kind, Column column, Rank rank, const Message& message)
    {
        // Every finding is counted, kept or not, so the check's warning and note totals are exact.
        ++(severity == Severity::Warning ? m_check.warnings : m_check.notes);
        if (!m_keep)
            return;
        // Each kind and column pair has its own slot, kind * 3 + column; for example, Repeat (9)
        // on Age (2) gives slot 29.
        const std::size_t slot = static_cast<std::size_t>(kind) * 3 + static_cast<std::size_t>(column);
        // The slot's count rises on every finding. Only the first kFindingsPerKind are stored,
        // each with its message built then and a moreLikeThis of 0. The kept list's size records
        // arrival order.
        if (m_seen[slot]++ < kFindingsPerKind)
            m_kept.push_back({{line, severity, message(), 0}, rank, slot, m_kept.size()});
    }

    bool Keeps() const { return m_keep; }

    // Puts the kept findings in line order into the check.
    void Finish()
    {
        // Findings are sorted by line, then by rank, so reading findings come before the table's
        // on one line, then by arrival. The arrival order makes the result fixed, although
        // std::sort is not stable.
        std::sort(m_kept.begin(), m_kept.end(), [](const Kept& a, const Kept& b) {
            return std::tie(a.finding.line, a.rank, a.order) < std::tie(b.finding.line, b.rank, b.order);
        });
        // After this loop, last[slot] is the sorted position of the slot's last kept finding, and
        // SIZE_MAX marks a slot with none.
        std::array<std::size_t, kSlots> last;
        last.fill(SIZE_MAX);
        for (std::size_t k = 0; k < m_kept.size(); ++k)
            last[m_kept[k].slot] = k;
        // A slot's overflow is told once, on its last kept finding: with N seen, that finding
        // carries N - kFindingsPerKind.
        for (std::size_t slot = 0; slot < kSlots; ++slot)
            if (last[slot] != SIZE_MAX && m_seen[slot] > kFindingsPerKind)
                m_kept[last[slot]].finding.moreLikeThis = m_seen[slot] - kFindingsPerKind;
        m_check.findings.reserve(m_kept.size());
        for (Kept& kept : m_kept)
            m_check.findings.push_back(std::move(kept.finding));
        // Findings moved into the check leave the list empty, so a second Finish adds nothing.
        m_kept.clear();
    }

private:
    static constexpr std::size_t kSlots = static_cast<std::size_t>(Kind::Count) * 3;
    struct Kept {
        Finding finding;
        Rank rank;
        std::size_t slot;
        std::size_t order;
    };

    TableCheck& m_check;
    bool m_keep;
    std::array<std::uint64_t, kSlots> m_seen{};
    std::vector<Kept> m_kept;
};

// The reader's findings, told as the reader meets them; the line of every row
// is kept for the table's findings.
class ReadingLog final : public SettingFileObserver {
public:
    ReadingLog(const DepthAgeTable& table, Collector& collector, TableCheck& check)
        : m_table(table), m_collector(collector), m_check(check)
    {
    }

    void OnDataLine(const DataLineReport& report) override
    {
        // The line is recorded before anything else, so the table's findings can later name the
        // line of each row.
        m_check.rowLines.OnDataLine(report);
        const std::size_t before = m_check.warnings;
        Findings(report);
        // The rise in the warnings counter over Findings is the number of this line's reading
        // warnings.
        Misread(report.line, m_check.warnings - before);
        MisreadLines& misread = m_check.misread;
        if (misread.count > 0 && misread.firstLine == report.line && !misread.firstIsRow) {
            misread.firstIsRow = true;
            misread.depth = m_table.m_depths.back();
            misread.age = m_table.m_ages.back();
        }
    }
    void OnByteOrderMark() override
    {
        Misread(1, 1);
        m_collector.Add(1, Severity::Warning, Kind::ByteOrderMark, Column::None, Rank::ByteOrderMark, [] {
            return std::string("a UTF-8 byte-order mark starts the file and is read as part of this line");
        });
    }
    void OnEndOfTextByte(std::uint64_t line) override
    {
        Misread(line, 1);
        m_collector.Add(line, Severity::Warning, Kind::EndOfText, Column::None, Rank::EndOfText, [] {
            return std::string("a Ctrl-Z (byte 0x1A) ends the input here: nothing after it is read");
        });
    }
    void OnLoneCarriageReturn(std::uint64_t line) override
    {
        Misread(line, 1);
        m_collector.Add(line, Severity::Warning, Kind::LoneCarriageReturn, Column::None, Rank::LoneCarriageReturn, [] {
            return std::string("a carriage return without a line feed does not end a line: lines that end in CR "
                               "alone run together");
        });
    }

private:
    // Reading warnings arrive in line order, so a line is new when it differs
    // from the last one counted.
    void Misread(std::uint64_t line, std::size_t warnings)
    {
        if (warnings == 0)
            return;
        MisreadLines& misread = m_check.misread;
        misread.warnings += warnings;
        if (misread.count == 0 || line != m_lastMisread) {
            if (misread.count++ == 0)
                misread.firstLine = line;
            m_lastMisread = line;
        }
    }

    void Findings(const DataLineReport& report)
    {
        // The line used the first separator it met, although other kinds also appear in it.
        if (report.otherSeparators) {
            Warn(report.line, Kind::OtherSeparators, Column::None, [&] {
                return std::string(report.separator == ' '
                                       ? "the first space separates depth from age, although the line also holds a "
                                         "tab or comma"
                                       : "the first tab separates depth from age, although the line also holds a "
                                         "comma");
            });
        }
        if (report.separator == ',' && report.semicolons) {
            // "1,5;1290": the comma read as the separator is a decimal comma.
            Warn(report.line, Kind::SemicolonLine, Column::None, [&] {
                return "the line looks like semicolon-separated values with decimal commas: its first comma "
                       "separates depth " +
                       Shortest(m_table.m_depths.back()) + " from age " + Shortest(m_table.m_ages.back()) +
                       ", and the rest from the next semicolon or comma is ignored";
            });
            // No field findings follow, because the warning already names both values read.
            return;
        }
        if (report.separator == ',' && report.commas > 1 && report.age == FieldReading::DecimalCommaCut) {
            // "1,5,3": the comma after the age is a delimiter, not a decimal mark.
            Warn(report.line, Kind::CommaDelimited, Column::Age, [&] {
                return "the line holds " + std::to_string(report.commas + 1) +
                       " comma-separated values: the first is the depth, the second the age (" +
                       Shortest(m_table.m_ages.back()) + "), and the rest is ignored";
            });
            // Only the depth is checked, because the age's cut is what the comma warning already
            // explains.
            FieldFinding(report.line, Column::Depth, report.depth, m_table.m_depths.back());
            return;
        }
        FieldFinding(report.line, Column::Depth, report.depth, m_table.m_depths.back());
        FieldFinding(report.line, Column::Age, report.age, m_table.m_ages.back());
    }
    template <class Message>
    void Warn(std::uint64_t line, Kind kind, Column column, const Message& message)
    {
        m_collector.Add(line, Severity::Warning, kind, column, Rank::Fields, message);
    }

    void FieldFinding(std::uint64_t line, Column column, FieldReading reading, double value)
    {
        // The field name only words the messages: any column other than Depth is called age.
        const std::string field = column == Column::Depth ? "depth" : "age";
        switch (reading) {
        case FieldReading::Number:
            return;
        case FieldReading::TrailingText:
            Warn(line, Kind::TrailingText, column, [&] {
                return "text after the " + field + "'s number is ignored: it reads as " + Shortest(value);
            });
            return;
        case FieldReading::NoNumber:
            Warn(line, Kind::NoNumber, column, [&] { return "the " + field + " holds no number and reads as 0"; });
            return;
        case FieldReading::DecimalCommaCut:
            Warn(line, Kind::DecimalCommaCut, column,
                 [&] { return "a decimal comma cuts the " + field + " short: it reads as " + Shortest(value); });
            return;
        }
    }

    const DepthAgeTable& m_table;
    Collector& m_collector;
    TableCheck& m_check;
    std::uint64_t m_lastMisread = 0;
};

// Whether value's shortest exact form has at most decimals decimals, without
// writing it: the text of that many decimals nearest to value reads back as
// value exactly when the division of its digits by the power of ten, both
// exact, gives value.
bool HasAtMostDecimals(double value, int decimals)
{
    // decimals must be 0 to 6, the range of this table.
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    const double scale = kPowers[decimals];
    const double digits = std::nearbyint(value * scale);
    // Below 2^53, every integer is exact in a double. 0.1 with 1 decimal gives 1, and 1 / 10 is
    // 0.1 again, so it returns true. 0.15 gives 1 or 2, and neither divided by 10 is 0.15, so it
    // returns false. NaN and infinities return false.
    return std::abs(digits) < 9007199254740992.0 && digits / scale == value;
}

class Checker {
public:
    // unit: what a finding's number counts, "line" or "row".
    Checker(const DepthAgeTable& table, const RowLines& rows, Interpolation method, Collector& collector,
            TableCheck& check, const char* unit = "line")
        : m_table(table), m_rows(rows), m_method(method), m_collector(collector), m_check(check), m_n(table.m_nPoints),
          m_unit(unit)
    {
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
    std::uint64_t LineOf(std::uint32_t row) const { return m_rows.LineOf(row); }
    std::string Line(std::uint32_t row) const { return m_unit + (" " + std::to_string(LineOf(row))); }
    // The interval that ends at row k.
    std::string Span(std::uint32_t k) const { return " from " + Line(k - 1) + " to here"; }

    // Any name other than "depth" maps to Age.
    static Column ColumnNamed(const std::string& name) { return name == "depth" ? Column::Depth : Column::Age; }

    // The message is only made for a finding that is kept.
    template <class Message>
    void Warn(std::uint64_t line, Kind kind, Column column, const Message& message)
    {
        m_collector.Add(line, Severity::Warning, kind, column, Rank::Table, message);
    }
    template <class Message>
    void Note(std::uint64_t line, Kind kind, const Message& message)
    {
        m_collector.Add(line, Severity::Note, kind, Column::None, Rank::Table, message);
    }

    ColumnSummary ColumnFindings(const std::string& name, const std::vector<double>& X)
    {
        ColumnSummary summary;
        // The table must hold at least one row, because X[0] is read before the loop.
        summary.least = X[0];
        summary.largest = X[0];
        bool rises = false;
        bool falls = false;
        bool repeats = false;
        for (std::uint32_t k = 0; k < m_n; ++k) {
            summary.least = std::min(summary.least, X[k]);
            summary.largest = std::max(summary.largest, X[k]);
            // Decimals only grow: a value already exact at the current count skips the conversion
            // to text, and one that is not raises the count to its own, capped at six. From 0, the
            // values 1, 1.5 and 2.25 give 0, then 1, then 2.
            if (summary.decimals < kMaxRangeDecimals && !HasAtMostDecimals(X[k], summary.decimals))
                summary.decimals = std::min(kMaxRangeDecimals, std::max(summary.decimals, DecimalsOf(X[k])));
            if (k == 0)
                continue;
            rises = rises || X[k] > X[k - 1];
            falls = falls || X[k] < X[k - 1];
            if (X[k] == X[k - 1]) {
                repeats = true;
                Warn(LineOf(k), Kind::Repeat, ColumnNamed(name), [&] {
                    // With a spline, a row of no width also affects the intervals on either side,
                    // so the message names the rows around it, clamped at the table's ends.
                    const std::string consequence =
                        m_method == Interpolation::Spline
                            ? name + "s converted on this interval of no width and on the intervals beside it, " +
                                  (k >= 2 ? "from " + Line(k - 2) : "from " + Line(k - 1)) + " to " +
                                  (k + 1 < m_n ? Line(k + 1) : Line(k)) +
                                  ", give nan or inf in value lists and the missing marker in data tables"
                            : (name == "age" ? "an " : "a ") + name +
                                  " converted on this interval of no width gives nan or inf";
                    return name + " " + Shortest(X[k]) + " repeats that of " + Line(k - 1) + ": " + consequence;
                });
            }
        }
        // The direction comes from whether any step rose or fell. A single row, or only equal
        // steps, gives Constant.
        summary.direction = rises ? (falls ? ColumnDirection::Changing : ColumnDirection::Increasing)
                                  : (falls ? ColumnDirection::Decreasing : ColumnDirection::Constant);
        if (summary.direction == ColumnDirection::Decreasing) {
            // A decreasing column is warned about once, at the first row's line.
            Warn(LineOf(0), Kind::Decreasing, ColumnNamed(name), [&] {
                return name + " decreases down the table: every " + name + " in a value list converts to \"error\"" +
                       (repeats ? " except a repeated one, which gives nan or inf" : "") +
                       "; data tables read the column from its other end";
            });
        }
        // Turns and unreachable intervals can only occur when a column changes direction.
        if (summary.direction == ColumnDirection::Changing) {
            TurnFindings(name, X);
            UnreachableFindings(name, X);
        }
        return summary;
    }

    // A turn is told at the row where the new direction begins.
    void TurnFindings(const std::string& name, const std::vector<double>& X)
    {
        // direction holds the last nonzero step, and equal neighbours leave it unchanged. For 1,
        // 2, 2, 1, the turn down is told at row 2, the second of the equal pair.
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
                    // bottom moves down over falling or flat steps, stopping at the row where
                    // rising resumes or at the last row.
                    while (bottom + 1 < m_n && !(X[bottom + 1] > X[bottom]))
                        ++bottom;
                    Warn(LineOf(turn), Kind::TurnDown, ColumnNamed(name), [&] {
                        return name + " turns from increasing to decreasing here: no " + name +
                               " converts on the falling intervals down to " + Line(bottom);
                    });
                } else {
                    Warn(LineOf(turn), Kind::TurnUp, ColumnNamed(name), [&] {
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
        // Each entry maps a range's start to its end. Ranges never overlap, because every new
        // interval is merged with those it touches.
        std::map<double, double> covered; // disjoint closed ranges, start to end
        for (std::uint32_t i = 0; i + 1 < m_n; ++i) {
            double low = X[i];
            double high = X[i + 1];
            // Falling intervals, and intervals with a NaN end, are skipped; only rising and flat
            // intervals can take values.
            if (!(low <= high))
                continue;
            auto after = covered.upper_bound(low);
            // An interval of positive width that lies inside one earlier range is unreachable. For
            // 0, 10, 5, 8, the map holds [0,10] when [5,8] comes, and upper_bound(5) has [0,10]
            // just before it.
            if (low < high && after != covered.begin() && std::prev(after)->second >= high) {
                Warn(LineOf(i + 1), Kind::Unreachable, ColumnNamed(name), [&] {
                    return "no " + name + " reaches the interval from " + Line(i) +
                           " to here: earlier intervals hold every " + name + " in it, and the first one wins";
                });
                continue;
            }
            auto first = after;
            // The new interval also joins the range that starts before low if that range reaches
            // low, and every range starting at or before high. With [0,3] and [5,9] held, a new
            // [2,6] leaves the single range [0,9].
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
        // The rates' summary is the report's; counts need no copy of them.
        const bool summarize = m_collector.Keeps();
        std::vector<double> rates;
        if (summarize)
            rates.reserve(m_n - 1);
        for (std::uint32_t k = 1; k < m_n; ++k) {
            // Equal ages give an infinite rate, or NaN when the depths are equal too. A negative
            // change over no age gives -inf, which is warned as negative, not as infinite.
            const double rate = (d[k] - d[k - 1]) / (a[k] - a[k - 1]);
            // NaN rates are warned about and left out of the summary.
            if (std::isnan(rate)) {
                Warn(LineOf(k), Kind::RateNotANumber, Column::None,
                     [&] { return "the sedimentation rate" + Span(k) + " is not a number"; });
                continue;
            }
            if (summarize)
                rates.push_back(rate);
            if (rate < 0) {
                Warn(LineOf(k), Kind::RateNegative, Column::None, [&] {
                    return "negative sedimentation rate " + Significant(rate) + Span(k) +
                           ": depth and age change in opposite directions (an age reversal)";
                });
            } else if (rate == 0) {
                Warn(LineOf(k), Kind::RateZero, Column::None, [&] { return "zero sedimentation rate" + Span(k); });
            } else if (std::isinf(rate)) {
                Warn(LineOf(k), Kind::RateInfinite, Column::None,
                     [&] { return "infinite sedimentation rate" + Span(k); });
            }
        }
        // No summary is made when findings are only counted, when there is a single row, or when
        // every rate is NaN.
        if (rates.empty())
            return;
        RateSummary& summary = m_check.rate;
        summary.any = true;
        const auto [least, largest] = std::minmax_element(rates.begin(), rates.end());
        summary.least = *least;
        summary.largest = *largest;
        const std::size_t middle = rates.size() / 2;
        // nth_element puts the upper middle value at middle, with no larger value before it. For
        // an even count, the lower middle is the largest value of the first half: rates 1, 2, 4, 8
        // give 4 and 2, so the median is 3.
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
        // step is 1/200 of the age span. Decimals grow until that step shows, so ages from 0 to 1
        // (step 0.005), starting from 0 decimals, need 3.
        const double step = (m_table.m_ages[m_n - 1] - m_table.m_ages[0]) / 200;
        int decimals = m_check.age.decimals;
        while (decimals < kMaxRangeDecimals && std::abs(step) * std::pow(10.0, decimals) < 1)
            ++decimals;
        // A run of consecutive samples that turn back is told once, from its first sample's age to
        // the age after its last; j then jumps past the run.
        for (std::uint32_t j = 0; j + 1 < kCurveSamples; ++j) {
            if (!CurveTurnsBack(curve, j))
                continue;
            std::uint32_t end = j;
            // end stops at kCurveSamples - 2, so curve.ages[end + 1] is always a sample.
            while (end + 1 < kCurveSamples - 1 && CurveTurnsBack(curve, end + 1))
                ++end;
            // The note goes to the line of the row that CurveIndex finds for the run's first age.
            Note(LineOf(index.Find(curve.ages[j])), Kind::TurnsBack, [&] {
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
            // An interval of zero, negative, NaN or infinite width has no cubic to examine.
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
            // With qa zero, the derivative is linear and has a single root, unless qb is zero too.
            if (qa == 0) {
                if (qb != 0)
                    roots[count++] = -qc / qb;
            } else if (const double discriminant = qb * qb - 4 * qa * qc; discriminant >= 0) {
                // The roots are taken as q / qa and qc / q, so that no nearly equal numbers are
                // subtracted; copysign gives the square root the sign of qb. q is zero only for a
                // double root at 0, which is already in roots[0].
                const double q = -0.5 * (qb + std::copysign(std::sqrt(discriminant), qb));
                roots[count++] = q / qa;
                if (q != 0)
                    roots[count++] = qc / q;
            }
            for (int r = 0; r < count; ++r) {
                const double x = X[k - 1] + roots[r];
                // A root counts only if it lies strictly inside the interval and BracketingIndex
                // places that depth in this same interval.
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
        // All candidates are converted in one call; a converted[c] of false marks a depth that
        // gave no age.
        converter.Convert(depths.data(), ages.data(), converted.get(), depths.size());
        for (std::size_t c = 0; c < depths.size(); ++c) {
            const std::uint32_t k = intervals[c];
            const double low = std::min(Y[k - 1], Y[k]);
            const double high = std::max(Y[k - 1], Y[k]);
            // A note is made only when the converted age falls outside the interval's two tie
            // ages.
            if (!converted[c] || !(ages[c] < low || ages[c] > high))
                continue;
            Note(LineOf(k), Kind::Overshoot, [&] {
                return "the depth-to-age spline overshoots between " + Line(k - 1) + " and here: depth " +
                       AsConverted(depths[c]) + " converts to age " + AsConverted(ages[c]) + ", beyond the tie ages " +
                       Shortest(Y[k - 1]) + " and " + Shortest(Y[k]);
            });
        }
    }

    const DepthAgeTable& m_table;
    const RowLines& m_rows;
    Interpolation m_method;
    Collector& m_collector;
    TableCheck& m_check;
    std::uint32_t m_n;
    const char* m_unit;
};

// Reads the table through the check's observer, then checks what it read. A
// check too large for the memory fails the load, as a table too large does.
template <class Load>
TableCheck Check(const Load& load, DepthAgeTable& table, Interpolation method, CheckDetail detail)
{
    TableCheck check;
    // Findings are kept only for CheckDetail::Findings; for any other detail they are only
    // counted.
    Collector collector(check, detail == CheckDetail::Findings);
    try {
        ReadingLog log(table, collector, check);
        check.load = load(log);
        // Table findings need a loaded table, but a failed load still keeps the findings its
        // reading produced.
        if (check.load.ok()) {
            Checker checker(table, check.rowLines, method, collector, check);
            checker.TableFindings();
        }
        // Finish runs inside the try, so running out of memory while moving findings also gives
        // the OutOfMemory result.
        collector.Finish();
    } catch (const std::bad_alloc&) {
        // The table is left with no points, and the partial check is replaced by a result that
        // holds only the failure.
        table.m_nPoints = 0;
        TableCheck failed;
        failed.load = {LoadStatus::OutOfMemory, 0};
        return failed;
    }
    return check;
}

std::string Range(const ColumnSummary& column)
{
    // Both ends use the column's decimals, so a range reads as "0.50 to 12.25", not "0.5 to
    // 12.25".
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
    // This is reached only by a value outside the four directions.
    return "";
}

std::string Counted(std::size_t count, const std::string& thing)
{
    // Adds an s for any count but 1: "1 warning", "0 warnings", "2 warnings".
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

} // namespace

TableCheck CheckSettingFile(const std::string& path, Interpolation method, DepthAgeTable& table, CheckDetail detail)
{
    return Check([&](ReadingLog& log) { return LoadSettingFile(path, table, &log); }, table, method, detail);
}

TableCheck CheckSettingFile(ByteSource& source, Interpolation method, DepthAgeTable& table, CheckDetail detail)
{
    return Check([&](ReadingLog& log) { return ReadSettingFile(source, table, &log); }, table, method, detail);
}

std::string FormatCheckReport(const std::string& name, const TableCheck& check)
{
    std::string report;
    // Each finding becomes a line of the form "name:line: warning: message", followed, when a slot
    // overflowed, by the count of findings not shown.
    for (const Finding& finding : check.findings) {
        report += name + ":" + std::to_string(finding.line) +
                  (finding.severity == Severity::Warning ? ": warning: " : ": note: ") + finding.message + "\n";
        if (finding.moreLikeThis > 0)
            report += "... and " + std::to_string(finding.moreLikeThis) + " more like this\n";
    }
    // A failed load reports only its findings, with no table summary.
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
    // The totals line is left out when the check found nothing.
    if (check.warnings > 0 && check.notes > 0)
        report += Counted(check.warnings, "warning") + ", " + Counted(check.notes, "note") + "\n";
    else if (check.warnings > 0)
        report += Counted(check.warnings, "warning") + "\n";
    else if (check.notes > 0)
        report += Counted(check.notes, "note") + "\n";
    return report;
}

TableCheck CheckLoadedTable(DepthAgeTable& table, const std::vector<std::uint64_t>& rowLines, Interpolation method,
                            CheckDetail detail)
{
    TableCheck check;
    check.load = {LoadStatus::Loaded, 0};
    try {
        // Each given line becomes a clean data-line report, so the table's findings name these
        // lines and no reading findings arise.
        for (const std::uint64_t line : rowLines)
            check.rowLines.OnDataLine({line, ' ', false, FieldReading::Number, FieldReading::Number, 0, false});
        Collector collector(check, detail == CheckDetail::Findings);
        Checker checker(table, check.rowLines, method, collector, check);
        checker.TableFindings();
        collector.Finish();
    } catch (const std::bad_alloc&) {
        table.m_nPoints = 0;
        TableCheck failed;
        failed.load = {LoadStatus::OutOfMemory, 0};
        return failed;
    }
    return check;
}

TableCheck CheckTiePoints(const DepthAgeTable& table, Interpolation method)
{
    TableCheck check;
    check.load = {LoadStatus::Loaded, 0};
    // Row k stands where line k would.
    for (std::uint32_t k = 0; k < table.m_nPoints; ++k)
        check.rowLines.OnDataLine({k, ' ', false, FieldReading::Number, FieldReading::Number, 0, false});
    // Findings are always kept here, and their messages name rows rather than lines.
    Collector collector(check, true);
    Checker checker(table, check.rowLines, method, collector, check, "row");
    checker.TableFindings();
    collector.Finish();
    return check;
}

std::string CheckWarningSummary(const std::string& name, const TableCheck& check)
{
    // With no warnings there is nothing to say, and notes alone give an empty text.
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
    // misread.warnings counts only reading warnings, so the difference is the table's warnings.
    const std::size_t others = check.warnings - misread.warnings;
    if (others > 0)
        text += (misread.count > 0 ? ", " + Counted(others, "other warning") : Counted(others, "warning"));
    return text;
}

std::string CheckWarningLine(const std::string& program, const std::string& shownName, const TableCheck& check,
                             std::string_view checkCommand)
{
    if (check.warnings == 0)
        return {};
    const std::size_t others = check.warnings - check.misread.warnings;
    // "it" is used only for a single misread line with no other warning or, with no misread lines,
    // for a single warning. Anything else gives "them".
    const bool one = check.misread.count > 0 ? check.misread.count == 1 && others == 0 : check.warnings == 1;
    return program + ": warning: " + CheckWarningSummary(shownName, check) + "; " + std::string(checkCommand) +
           " lists " + (one ? "it" : "them");
}

std::string TableStateText(const TableCheck& check)
{
    // A failed load is described by its failure alone, with no ranges.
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
