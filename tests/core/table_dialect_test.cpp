/*
 * Checks the guesses made from raw text. DetectDelimiter works on a first line. IsWholeNumber,
 * ReadWholeNumber, ReadNumber, MarkShown and IsMissingToken work on single tokens, read with '.'
 * or ',' as the decimal mark. ReadWholeNumber must agree case by case with IsWholeNumber.
 */
#include "lomarek/table_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomarek {
namespace {

// The expected order is tab over semicolon over comma over spaces. Delimiters inside quotes don't
// count. A quote opens only at the start of the line or after a space, so the quote in "core 5\"
// long,depth" is plain text. A doubled quote stays inside its quoted cell.
TEST(TableDialect, DelimiterOfTheFirstLine)
{
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
    };
    const std::vector<Case> cases = {
        {"comma", "a,b", ','},
        {"semicolon_before_comma", "a;b,c", ';'},
        {"tab_before_all", "a;b\tc,d", '\t'},
        {"spaces", "a  b", ' '},
        {"quoted_comma_is_text", "\"a,b\" c", ' '},
        {"quoted_cell_with_a_space", "\"sample id\",depth", ','},
        {"quoted_cell_with_a_tab", "\"sample\tid\",depth", ','},
        {"quoted_cell_with_a_semicolon", "\"a;b\",c", ','},
        {"quote_inside_a_cell_opens_nothing", "core 5\" long,depth", ','},
        {"quote_after_a_space_opens", "a \"b;c\"", ' '},
        {"doubled_quotes", "\"a\"\";\",b", ','},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectDelimiter(c.text), c.delimiter) << c.name;
}

// pointNumber and commaNumber say whether the whole text reads as one number with '.' or ',' as
// the mark. mark is what MarkShown reports, 0 where no mark shows, as for "15", which reads either
// way. Units, leading spaces, hex, "inf" and a second comma all fail.
TEST(TableDialect, NumbersMarksAndMissingTokens)
{
    struct Case {
        const char* name;
        std::string text;
        bool pointNumber;
        bool commaNumber;
        char mark;
    };
    const std::vector<Case> cases = {
        {"integer", "15", true, true, 0},
        {"point", "1.5", true, false, '.'},
        {"comma", "1,5", false, true, ','},
        {"exponent", "-1.5e3", true, false, '.'},
        {"unit", "12.5cm", false, false, 0},
        {"leading_space", " 1", false, false, 0},
        {"hex", "0x10", false, false, 0},
        {"inf", "inf", false, false, 0},
        {"two_commas", "1,5,5", false, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWholeNumber(c.text, '.'), c.pointNumber) << c.name;
        EXPECT_EQ(IsWholeNumber(c.text, ','), c.commaNumber) << c.name;
        EXPECT_EQ(MarkShown(c.text), c.mark) << c.name;
        std::string scratch;
        double value = 0;
        EXPECT_EQ(ReadWholeNumber(c.text, '.', value, scratch), c.pointNumber) << c.name;
        EXPECT_EQ(ReadWholeNumber(c.text, ',', value, scratch), c.commaNumber) << c.name;
    }
    double value = 0;
    std::string scratch;
    // With ',' as the mark, "10270,68" reads as 10270.68; the comma is taken as a decimal mark,
    // not a thousands separator.
    ASSERT_TRUE(ReadWholeNumber("10270,68", ',', value, scratch));
    EXPECT_EQ(value, 10270.68);
    EXPECT_EQ(ReadNumber("1,25", ',', scratch), 1.25);
    EXPECT_EQ(ReadNumber("-2.5e1", '.', scratch), -25.0);
    // The missing tokens are the empty text, NA, NaN, nan, N/A and the extra "-999". Matching is
    // on exact text, so "na", "NULL" and "-999.0" are not missing, and neither is "0".
    for (const char* token : {"", "NA", "NaN", "nan", "N/A", "-999"})
        EXPECT_TRUE(IsMissingToken(token, {"-999"})) << token;
    for (const char* token : {"na", "NULL", "-999.0", "0"})
        EXPECT_FALSE(IsMissingToken(token, {"-999"})) << token;
}

} // namespace
} // namespace lomarek
