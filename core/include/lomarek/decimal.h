#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lomarek {

// Reads a number the way the C library's atof does in the "C" locale, whatever
// the process locale: leading white space, an optional sign, digits with an
// optional "." and fraction, an exponent only when digits follow it. The longest
// such prefix is converted and the rest ignored; no number at all gives 0.
// Hexadecimal, "inf" and "nan" texts are not numbers here. Magnitudes beyond the
// double range become infinities, those below it zero.
double ParseDecimal(std::string_view text) noexcept;

// ParseDecimal that also tells how many characters it converted, as
// DecimalLength does, from the same scan.
double ParseDecimal(std::string_view text, std::size_t& length) noexcept;

// Reads text that is wholly a number as ParseDecimal reads it, without white
// space: true and value set, else false. One scan of the text.
bool ParseWholeDecimal(std::string_view text, double& value) noexcept;

// How many characters of text ParseDecimal converts, leading white space
// included; 0 when text does not begin with a number.
std::size_t DecimalLength(std::string_view text) noexcept;

// Reads a number from text that arrives in pieces, with the result ParseDecimal
// gives for the whole text, in bounded memory: beyond the digits that can
// decide a double's rounding it keeps only whether any further digit is not 0.
class DecimalScanner {
public:
    // How the text read so far relates to its number.
    enum class Shape : std::uint8_t {
        NoNumber,     // no number at all (it reads as 0)
        Number,       // a number with nothing but white space around it
        TrailingText, // a number followed by other text
        CommaCut,     // a number stopped by a comma that a digit follows
    };

    // Starts a new text; cheaper than a fresh scanner, whose digits stay unread.
    void Reset() noexcept { m_state = {}; }
    void Feed(std::string_view text) noexcept;
    double Value() const noexcept;
    Shape Shaped() const noexcept;

private:
    // Significant digits beyond these cannot move a double's rounding (any
    // boundary between two doubles has at most 767), save through the sticky one.
    static constexpr std::size_t kKeptDigits = 800;
    enum class Phase : std::uint8_t { Space, Sign, Integer, Fraction, ExponentMark, ExponentSign, Exponent, After };

    void End(char stop) noexcept;
    void Digit(char digit) noexcept;

    struct State {
        Phase phase = Phase::Space;
        bool negative = false;
        bool anyDigit = false;
        bool sticky = false;
        bool exponentNegative = false;
        bool trailing = false;
        bool commaStop = false;    // the number ended at a comma
        bool commaChecked = false; // the character after that comma was seen
        bool commaCut = false;
        std::uint16_t kept = 0;
        // Where the first significant digit stands: integer digits from it
        // on, or the zeros of the fraction before it.
        std::int64_t integerDigits = 0;
        std::int64_t leadingFractionZeros = 0;
        std::int64_t exponent = 0;
    };
    State m_state;
    char m_digits[kKeptDigits];
};

// Longest text that FormatFixed can write: 309 integer digits of DBL_MAX, a
// sign, the point and six decimals.
inline constexpr std::size_t kMaxFixedChars = 320;

// Writes value as printf's "%f" does in the "C" locale ("inf", "-inf", "nan",
// "-nan" for the special values); returns the number of characters written.
// out must hold kMaxFixedChars characters.
std::size_t FormatFixed(double value, char* out) noexcept;

void AppendFixed(std::string& out, double value);

} // namespace lomarek
