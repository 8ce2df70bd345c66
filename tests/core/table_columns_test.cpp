/*
 * Table-driven checks of three column helpers. MatchColumn finds the column for a wanted name or
 * 1-based number in a first row. IsHeader decides whether that row is a header. NameNewColumns
 * picks free names for columns added after a header. Each test runs every case through the
 * function and labels a failure with the case's name.
 */
#include "lomarek/table_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomarek {
namespace {

// An exact name wins over a case-insensitive one, and two equal matches give every index found.
// With a header, a name made of digits is tried as a name before as a number. So "1" over
// {"2","1"} gives index 1, not column 1 at index 0. Without a header, only numbers can match.
TEST(TableColumns, MatchesNamesThenNumbersThenCase)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool header;
        std::string wanted;
        std::vector<std::size_t> indices;
        // Set only where the wanted number lies outside the row. "3" over two cells is past the
        // end, and "0" is below the first column; both give no index.
        bool numberBeyond = false;
    };
    const std::vector<Case> cases = {
        {"exact", {"Depth", "depth"}, true, "depth", {1}},
        {"case_when_no_exact", {"id", "Depth"}, true, "DEPTH", {1}},
        {"case_twice_is_ambiguous", {"Depth", "DEPTH"}, true, "depth", {0, 1}},
        {"exact_twice_is_ambiguous", {"d", "x", "d"}, true, "d", {0, 2}},
        {"number", {"a", "b"}, true, "2", {1}},
        {"name_made_of_digits_first", {"2", "1"}, true, "1", {1}},
        {"number_beyond", {"a", "b"}, false, "3", {}, true},
        {"column_zero", {"a"}, false, "0", {}, true},
        {"names_need_a_header", {"depth", "1"}, false, "depth", {}},
        {"absent", {"a"}, true, "b", {}},
    };
    for (const Case& c : cases) {
        const ColumnMatch match = MatchColumn(c.wanted, c.cells, c.header);
        EXPECT_EQ(match.indices, c.indices) << c.name;
        EXPECT_EQ(match.numberBeyond, c.numberBeyond) << c.name;
    }
}

// A wanted name that is not a number makes the row a header whatever its cells are. A wanted
// number makes it a header only when the cell it points to is text. "1,5" counts as a number only
// when commaPossible is set, and "-999" is passed as an extra missing token.
TEST(TableColumns, HeaderOrData)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::vector<std::string> wanted;
        bool commaPossible;
        bool header;
    };
    const std::vector<Case> cases = {
        {"any_name", {"1", "2"}, {"depth"}, false, true},
        {"number_over_text", {"a", "depth"}, {"2"}, false, true},
        {"number_over_a_number", {"a", "5"}, {"2"}, false, false},
        {"number_over_a_missing_token", {"a", "-999"}, {"2"}, false, false},
        {"decimal_comma_where_possible", {"a", "1,5"}, {"2"}, true, false},
        {"decimal_comma_where_not", {"a", "1,5"}, {"2"}, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHeader(c.cells, c.wanted, c.commaPossible, {"-999"}), c.header) << c.name;
}

// Names come from the bases, with _2, _3 and so on added when a name is already in the header (in
// any case) or was given earlier. For example, {"age_median","age_min","age_median"} against the
// header {"age_min"} gives age_min_2 for the taken name and age_median_2 for the repeat. Given
// names are used as they stand, even when they repeat the header.
TEST(TableColumns, NamesNewColumnsAfterTheHeader)
{
    struct Case {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> bases;
        std::vector<std::string> given;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"free", {"depth"}, {"age", "age"}, {}, {"age", "age_2"}},
        {"taken_whatever_the_case", {"AGE", "Age_2"}, {"age"}, {}, {"age_3"}},
        {"given_first", {"depth"}, {"age", "age"}, {"age"}, {"age", "age_2"}},
        {"given_may_repeat_the_header", {"age"}, {"age"}, {"age"}, {"age"}},
        {"one_base_per_model", {"age_min"}, {"age_median", "age_min", "age_median"}, {},
         {"age_median", "age_min_2", "age_median_2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameNewColumns(c.header, c.given, c.bases), c.names) << c.name;

    // A wide header that takes the first 95,000 names.
    std::vector<std::string> wide = {"age"};
    // The header holds "age" and age_2 to age_95000, so the first free names are age_95001 and
    // then age_95002 for the second base.
    for (int k = 2; k <= 95000; ++k)
        wide.push_back("age_" + std::to_string(k));
    EXPECT_EQ(NameNewColumns(wide, {}, {"age", "age"}), (std::vector<std::string>{"age_95001", "age_95002"}));
}

} // namespace
} // namespace lomarek
