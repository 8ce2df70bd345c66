/*
 * Reads decimal numbers (optional sign, digits, optional fraction, optional exponent) from text
 * and prints doubles with exactly six fraction digits. ScanDecimal splits the text into spans, and
 * ValueOf turns them into a double: first through an exact short-number path, then through
 * from_chars, with out-of-range results settled as infinity or zero. The free parse functions
 * differ only in what they require of the text and what they report. DecimalScanner reads the same
 * syntax in pieces across Feed calls and keeps a bounded set of significant digits; Value rebuilds
 * a short string from them for ParseDecimal. FormatFixed rounds exactly with 128-bit integers
 * where the compiler has them.
 */
#include "lomarek/decimal.h"

#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <system_error>

namespace lomarek {
namespace {

// Tests the same six characters as the C-locale isspace, without depending on the locale or on the
// sign of char.
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// from_chars reports values outside the double range without a value; atof
// gives an infinity above it and zero below it. The decimal exponent of the
// leading significant digit tells the two apart.
double OutOfRange(const char* intBegin, const char* intEnd, const char* fracBegin, const char* fracEnd,
                  const char* expBegin, const char* expEnd)
{
    std::int64_t lead = 0;
    const char* p = intBegin;
    while (p != intEnd && *p == '0')
        ++p;
    if (p != intEnd) {
        // Position of the first nonzero integer digit counted from the decimal point: "00123"
        // gives 2.
        lead = intEnd - p - 1;
    } else {
        const char* q = fracBegin;
        while (q != fracEnd && *q == '0')
            ++q;
        // No nonzero integer digit: "0.001" skips two fraction zeros and gives -3.
        lead = -(q - fracBegin) - 1;
    }
    std::int64_t exponent = 0;
    bool negativeExponent = false;
    const char* e = expBegin;
    if (e != expEnd && (*e == '+' || *e == '-')) {
        negativeExponent = *e == '-';
        ++e;
    }
    for (; e != expEnd; ++e) {
        // Stops growing once past 10^9 so the int64 cannot overflow; that is already far past any
        // double exponent.
        if (exponent < 1'000'000'000)
            exponent = exponent * 10 + (*e - '0');
    }
    if (negativeExponent)
        exponent = -exponent;
    // "5e400" gives 0 + 400 >= 0, so infinity; "5e-400" gives -400, so zero.
    return lead + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Every entry is exactly representable, because 10^22 = 2^22 * 5^22 and 5^22 is below 2^53.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of a short number: its digits form an integer m of at most
// 2^53 and its scale is a power of ten of at most 10^22, both exact doubles, so
// one multiplication or division rounds correctly (Clinger's fast path).
bool FastPath(const char* intBegin, const char* intEnd, const char* fracBegin, const char* fracEnd,
              const char* expBegin, const char* expEnd, double& value)
{
    const std::ptrdiff_t digits = (intEnd - intBegin) + (fracEnd - fracBegin);
    // Fifteen digits keep the mantissa below 10^15 < 2^53. At most four exponent characters (sign
    // and three digits) keep the int from overflowing.
    if (digits > 15 || expEnd - expBegin > 4)
        return false;
    std::uint64_t mantissa = 0;
    for (const char* d = intBegin; d != intEnd; ++d)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
    for (const char* d = fracBegin; d != fracEnd; ++d)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
    int exponent = 0;
    if (expBegin != expEnd) {
        const char* e = expBegin;
        const bool negativeExponent = *e == '-';
        if (*e == '+' || *e == '-')
            ++e;
        for (; e != expEnd; ++e)
            exponent = exponent * 10 + (*e - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    // Each fraction digit moved into the mantissa lowers the scale by one: "1.5e3" gives mantissa
    // 15, exponent 3 - 1 = 2, value 1500.
    exponent -= static_cast<int>(fracEnd - fracBegin);
    const double m = static_cast<double>(mantissa); // exact: at most 15 digits
    // A scale outside 10^±22 is not exact, so the general parser takes over.
    if (exponent >= 0 && exponent <= 22)
        value = m * kPowersOfTen[exponent];
    else if (exponent < 0 && exponent >= -22)
        value = m / kPowersOfTen[-exponent];
    else
        return false;
    return true;
}

// The parts of the number that begins text, as atof reads it.
struct DecimalText {
    // Set only when at least one integer or fraction digit was seen; otherwise end stays null.
    bool found = false;
    bool negative = false;
    const char* intBegin = nullptr;
    const char* intEnd = nullptr;
    const char* fracBegin = nullptr;
    const char* fracEnd = nullptr;
    // Starts after the 'e' and includes the exponent sign; empty when there is no exponent with
    // digits.
    const char* expBegin = nullptr;
    const char* expEnd = nullptr;
    const char* end = nullptr; // just past the number
};

// Leading whitespace is skipped. An 'e' not followed by digits (after an optional sign) is left
// out of the number, so "1e+" ends after "1".
DecimalText ScanDecimal(std::string_view text) noexcept
{
    DecimalText number;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && IsSpace(*p))
        ++p;
    if (p != end && (*p == '+' || *p == '-')) {
        number.negative = *p == '-';
        ++p;
    }
    number.intBegin = p;
    while (p != end && IsDigit(*p))
        ++p;
    number.intEnd = p;
    number.fracBegin = p;
    number.fracEnd = p;
    if (p != end && *p == '.') {
        number.fracBegin = p + 1;
        number.fracEnd = number.fracBegin;
        while (number.fracEnd != end && IsDigit(*number.fracEnd))
            ++number.fracEnd;
    }
    // A lone ".", sign or empty text is not a number.
    if (number.intEnd == number.intBegin && number.fracEnd == number.fracBegin)
        return number;
    number.found = true;
    p = number.fracEnd;
    number.expBegin = p;
    number.expEnd = p;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != end && (*q == '+' || *q == '-'))
            ++q;
        // The exponent counts only when a digit follows; otherwise p stays at fracEnd.
        if (q != end && IsDigit(*q)) {
            number.expBegin = p + 1;
            while (q != end && IsDigit(*q))
                ++q;
            number.expEnd = q;
            p = q;
        }
    }
    number.end = p;
    return number;
}

// from_chars starts after the sign, since it does not accept '+'; the sign is applied afterwards
// to both paths.
double ValueOf(const DecimalText& n) noexcept
{
    double value = 0.0;
    if (FastPath(n.intBegin, n.intEnd, n.fracBegin, n.fracEnd, n.expBegin, n.expEnd, value))
        return n.negative ? -value : value;
    const auto result = std::from_chars(n.intBegin, n.end, value, std::chars_format::general);
    // On this error from_chars leaves value untouched, so the direction is decided from the digits
    // and exponent instead.
    if (result.ec == std::errc::result_out_of_range)
        value = OutOfRange(n.intBegin, n.intEnd, n.fracBegin, n.fracEnd, n.expBegin, n.expEnd);
    return n.negative ? -value : value;
}

} // namespace

// Text after the number is ignored. Text with no number gives 0.
double ParseDecimal(std::string_view text) noexcept
{
    const DecimalText n = ScanDecimal(text);
    if (!n.found)
        return 0.0;
    return ValueOf(n);
}

// length counts from the start of text, including skipped whitespace and the sign; it is 0 when no
// number is found.
double ParseDecimal(std::string_view text, std::size_t& length) noexcept
{
    const DecimalText n = ScanDecimal(text);
    length = n.found ? static_cast<std::size_t>(n.end - text.data()) : 0;
    return n.found ? ValueOf(n) : 0.0;
}

// Leading whitespace is rejected here because ScanDecimal would skip it. The number must also
// reach the end of the text, so "1e" and "1 " fail.
bool ParseWholeDecimal(std::string_view text, double& value) noexcept
{
    if (text.empty() || IsSpace(text.front()))
        return false;
    const DecimalText n = ScanDecimal(text);
    if (!n.found || n.end != text.data() + text.size())
        return false;
    value = ValueOf(n);
    return true;
}

std::size_t DecimalLength(std::string_view text) noexcept
{
    const DecimalText n = ScanDecimal(text);
    return n.found ? static_cast<std::size_t>(n.end - text.data()) : 0;
}

// Keeps the first kKeptDigits significant digits. A dropped nonzero digit sets sticky, so the
// rounding of the lost tail survives.
void DecimalScanner::Digit(char digit) noexcept
{
    if (m_state.kept < kKeptDigits)
        m_digits[m_state.kept++] = digit;
    else if (digit != '0')
        m_state.sticky = true;
}

// A comma stop starts the check for a comma followed by a digit. Any non-space stop counts as
// trailing text.
void DecimalScanner::End(char stop) noexcept
{
    m_state.phase = Phase::After;
    m_state.commaStop = stop == ',';
    m_state.trailing = !IsSpace(stop);
}

// All progress lives in m_state, so the text may be split anywhere across calls: "1.2" then "5e3"
// reads as 1.25e3.
void DecimalScanner::Feed(std::string_view text) noexcept
{
    for (const char c : text) {
        switch (m_state.phase) {
        case Phase::Space:
            if (IsSpace(c))
                break;
            m_state.phase = Phase::Sign;
            if (c == '+' || c == '-') {
                m_state.negative = c == '-';
                break;
            }
            [[fallthrough]];
        case Phase::Sign:
            m_state.phase = Phase::Integer;
            [[fallthrough]];
        case Phase::Integer:
            if (IsDigit(c)) {
                m_state.anyDigit = true;
                // Leading integer zeros are not significant, so integerDigits counts digits from
                // the first nonzero one, including dropped ones.
                if (m_state.kept != 0 || c != '0') {
                    ++m_state.integerDigits;
                    Digit(c);
                }
            } else if (c == '.') {
                m_state.phase = Phase::Fraction;
            } else if (m_state.anyDigit && (c == 'e' || c == 'E')) {
                m_state.phase = Phase::ExponentMark;
            } else {
                End(c);
            }
            break;
        case Phase::Fraction:
            if (IsDigit(c)) {
                m_state.anyDigit = true;
                // Zeros before the first significant digit only move the exponent down, as in
                // "0.00123".
                if (m_state.kept == 0 && c == '0')
                    ++m_state.leadingFractionZeros;
                else
                    Digit(c);
            } else if (m_state.anyDigit && (c == 'e' || c == 'E')) {
                m_state.phase = Phase::ExponentMark;
            } else {
                End(c);
            }
            break;
        case Phase::ExponentMark:
            if (c == '+' || c == '-') {
                m_state.exponentNegative = c == '-';
                m_state.phase = Phase::ExponentSign;
                break;
            }
            [[fallthrough]];
        case Phase::ExponentSign:
            if (IsDigit(c)) {
                m_state.phase = Phase::Exponent;
                m_state.exponent = c - '0';
            } else {
                // "e" without digits is text after the number.
                End('e');
                // Replays this character in the After phase so it updates trailing and the comma
                // check.
                Feed(std::string_view(&c, 1));
            }
            break;
        case Phase::Exponent:
            if (IsDigit(c)) {
                if (m_state.exponent < 1'000'000'000)
                    m_state.exponent = m_state.exponent * 10 + (c - '0');
            } else {
                End(c);
            }
            break;
        case Phase::After:
            // Only the first character after a comma stop is checked: "1,5" is marked as a comma
            // cut.
            if (m_state.commaStop && !m_state.commaChecked) {
                m_state.commaChecked = true;
                m_state.commaCut = IsDigit(c);
            }
            if (!IsSpace(c))
                m_state.trailing = true;
            break;
        }
    }
}

double DecimalScanner::Value() const noexcept
{
    if (!m_state.anyDigit)
        return 0.0;
    const double zero = m_state.negative ? -0.0 : 0.0;
    if (m_state.kept == 0)
        return zero;
    // Decimal exponent of the first kept digit: "0.00123" gives -3, and "123.4" gives 2.
    const std::int64_t lead = m_state.integerDigits > 0 ? m_state.integerDigits - 1 : -m_state.leadingFractionZeros - 1;
    const std::int64_t exponent = lead + (m_state.exponentNegative ? -m_state.exponent : m_state.exponent);
    // Far beyond the double range either way, as ParseDecimal decides it.
    if (exponent > 400)
        return m_state.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (exponent < -400)
        return zero;
    // The same number, or one that rounds alike: d.ddd, a 1 for the dropped
    // digits that were not all 0, and the exponent of the first digit.
    char text[kKeptDigits + 16];
    char* p = text;
    if (m_state.negative)
        *p++ = '-';
    *p++ = m_digits[0];
    *p++ = '.';
    std::memcpy(p, m_digits + 1, m_state.kept - 1u);
    p += m_state.kept - 1u;
    // A trailing 1 stands in for the nonzero dropped digits, so a value just above a rounding tie
    // is never read as an exact tie.
    if (m_state.sticky)
        *p++ = '1';
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, exponent).ptr;
    return ParseDecimal(std::string_view(text, static_cast<std::size_t>(p - text)));
}

// A number broken by a comma takes priority over trailing text.
DecimalScanner::Shape DecimalScanner::Shaped() const noexcept
{
    if (!m_state.anyDigit)
        return Shape::NoNumber;
    if (m_state.commaCut)
        return Shape::CommaCut;
    // An "e" still waiting for exponent digits is text after the number.
    const bool openExponent = m_state.phase == Phase::ExponentMark || m_state.phase == Phase::ExponentSign;
    return m_state.trailing || openExponent ? Shape::TrailingText : Shape::Number;
}

// Writes the value with six fraction digits into out, which must hold kMaxFixedChars characters,
// and returns the count written.
std::size_t FormatFixed(double value, char* out) noexcept
{
#ifdef __SIZEOF_INT128__
    __extension__ typedef unsigned __int128 Wide;
    // Values below 2^53 in magnitude: value = m / 2^s exactly, so value * 10^6
    // is the exact fraction m * 10^6 / 2^s, rounded here half to even as
    // printf rounds. Larger values and the special ones go to to_chars.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    // Biased exponent below 1023 + 53 means |value| < 2^53, so the integer part fits the uint64
    // printed below.
    if (biased < 1023 + 53) {
        const bool negative = (bits >> 63) != 0;
        std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
        int shift; // value = m / 2^shift
        // Subnormals have no hidden bit and a fixed scale of 2^-1074; normal values add the hidden
        // bit, and shift is 1075 - biased.
        if (biased == 0) {
            shift = 1074;
        } else {
            m |= std::uint64_t{1} << 52;
            shift = 1075 - biased;
        }
        Wide scaled = 0; // value * 10^6 rounded
        // Here shift is at least 0, and m * 10^6 < 2^73 fits in 128 bits. Example: 0.5 has m =
        // 2^52 and shift 53, giving 500000 with no remainder, so "0.500000".
        if (shift < 100) {
            const Wide exact = static_cast<Wide>(m) * 1000000u;
            if (shift <= 0) {
                scaled = exact << -shift;
            } else {
                scaled = exact >> shift;
                const Wide rest = exact - (scaled << shift);
                const Wide half = static_cast<Wide>(1) << (shift - 1);
                // Rounds up above half; at exactly half it rounds up only when that makes scaled
                // even.
                if (rest > half || (rest == half && (scaled & 1) != 0))
                    ++scaled;
            }
        } // else m * 10^6 < 2^73 <= 2^shift / 2: rounds to zero
        const auto units = static_cast<std::uint64_t>(scaled / 1000000u);
        auto fraction = static_cast<std::uint32_t>(scaled % 1000000u);
        char* p = out;
        if (negative)
            *p++ = '-';
        p = std::to_chars(p, p + 24, units).ptr;
        *p++ = '.';
        // Fills six digits from right to left, so small fractions keep their leading zeros.
        for (int d = 5; d >= 0; --d) {
            p[d] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        return static_cast<std::size_t>(p + 6 - out);
    }
#endif
    // NaN, infinities, values of 2^53 or more, and compilers without __int128 take this path.
    const auto result = std::to_chars(out, out + kMaxFixedChars, value, std::chars_format::fixed, 6);
    return static_cast<std::size_t>(result.ptr - out);
}

void AppendFixed(std::string& out, double value)
{
    char buffer[kMaxFixedChars];
    out.append(buffer, FormatFixed(value, buffer));
}

} // namespace lomarek
