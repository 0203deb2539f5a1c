#include "web/HeaderFolding.h"

#include <gtest/gtest.h>

namespace fotomanta {
namespace {

// Positions below count from 1, as "the 1025th character" does: a line is folded when it is longer
// than 1024 characters; it is cut after the last space, tab or comma at positions 1 to 1024
// (outside double quotes), or when there is none, after the first one at position 1025 or behind.
// So a separator at position 1025 itself still leaves a piece of 1024 characters once the blank
// is trimmed. A line without any such separator goes out whole.
std::string Xs(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

// A line of `length` x's with `put` placed at the given 1-based positions.
std::string LineWith(std::size_t length, std::initializer_list<std::pair<std::size_t, char>> put) {
    std::string line = Xs(length);
    for (const auto& [position, c] : put)
        line[position - 1] = c;
    return line;
}

struct FoldCase {
    const char* name;
    std::string line;
    std::string expected;
    friend void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }
};

class HeaderFolding : public testing::TestWithParam<FoldCase> {};

TEST_P(HeaderFolding, FoldsByteForByte) {
    EXPECT_EQ(FoldHeaderLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, HeaderFolding,
    testing::Values(
        FoldCase{"short_line_unchanged", "Cookie: a=1; b=2", "Cookie: a=1; b=2"},
        FoldCase{"exactly_1024_unchanged", LineWith(1024, {{10, ' '}, {1000, ' '}}),
                 LineWith(1024, {{10, ' '}, {1000, ' '}})},
        FoldCase{"space_at_1024", LineWith(1025, {{1024, ' '}}), Xs(1023) + "\r\n x"},
        FoldCase{"space_at_1025_counts_behind_the_limit", LineWith(1026, {{1025, ' '}}), Xs(1024) + "\r\n x"},
        FoldCase{"space_at_1025_is_last_character", LineWith(1025, {{1025, ' '}}), Xs(1024)},
        FoldCase{"last_before_the_limit_wins", LineWith(1100, {{10, ' '}, {500, ' '}, {1025, ' '}}),
                 Xs(9) + " " + Xs(489) + "\r\n " + Xs(524) + " " + Xs(75)},
        FoldCase{"first_behind_the_limit", LineWith(1200, {{1100, ' '}, {1150, ' '}}),
                 Xs(1099) + "\r\n " + Xs(49) + " " + Xs(50)},
        FoldCase{"tab_is_a_separator", LineWith(1030, {{1000, '\t'}}), Xs(999) + "\r\n " + Xs(30)},
        FoldCase{"comma_stays_on_the_piece", LineWith(1030, {{1000, ','}}), Xs(999) + ",\r\n " + Xs(30)},
        FoldCase{"no_separator_goes_out_whole", Xs(3000), Xs(3000)}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Separators, HeaderFolding,
    testing::Values(
        // The run of separators straddles the limit: cut after position 1024, the blanks of the
        // piece trimmed, the separators behind the cut dropped.
        FoldCase{"blank_run_across_the_limit", Xs(1020) + Xs(10, ' ') + Xs(10, 'z'),
                 Xs(1020) + "\r\n " + Xs(10, 'z')},
        FoldCase{"mixed_run_keeps_commas_on_piece", Xs(1020) + " ,  , ,\t " + Xs(10, 'z'),
                 Xs(1020) + " ,\r\n " + Xs(10, 'z')},
        FoldCase{"cookie_pair_separator", Xs(1015) + "=1; b=2; c=3", Xs(1015) + "=1; b=2;\r\n c=3"},
        FoldCase{"trailing_separators_leave_no_empty_continuation", Xs(1024) + ",, ", Xs(1024) + ","}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(Quotes, HeaderFolding,
                         testing::Values(FoldCase{"separator_in_quotes_ignored",
                                                  "a=\"" + Xs(500) + " " + Xs(600) + "\" " + Xs(10, 'y'),
                                                  "a=\"" + Xs(500) + " " + Xs(600) + "\"\r\n " + Xs(10, 'y')},
                                         FoldCase{"only_quoted_separators_whole",
                                                  "a=\"" + Xs(600) + ", " + Xs(600) + "\"",
                                                  "a=\"" + Xs(600) + ", " + Xs(600) + "\""},
                                         FoldCase{"quote_closed_before_the_cut", "a=\"x y\"; " + Xs(1030),
                                                  "a=\"x y\";\r\n " + Xs(1030)}),
                         [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Continuations, HeaderFolding,
    testing::Values(
        // The continuation " " + B + " " + C is 1032 characters and is folded again; its leading
        // space is no cut point (it would leave an empty piece).
        FoldCase{"continuation_folded_again", Xs(1020) + " " + Xs(1020, 'y') + " " + Xs(10, 'z'),
                 Xs(1020) + "\r\n " + Xs(1020, 'y') + "\r\n " + Xs(10, 'z')},
        FoldCase{"continuation_of_1024_not_folded", Xs(1020) + " " + Xs(1021, 'y') + " z",
                 Xs(1020) + "\r\n " + Xs(1021, 'y') + " z"},
        FoldCase{"continuation_without_separator_whole", Xs(1020) + " " + Xs(2000, 'y'),
                 Xs(1020) + "\r\n " + Xs(2000, 'y')}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(HeaderFolding, LongCookieLineUnfoldsToTheSameValue) {
    std::string line = "Cookie: ";
    for (int i = 0; i < 300; ++i)
        line += (i ? "; c" : "c") + std::to_string(i) + "=" + Xs(static_cast<std::size_t>(i % 17));
    const std::string folded = FoldHeaderLine(line);
    std::size_t start = 0;
    std::string unfolded;
    while (true) {
        const std::size_t end = folded.find("\r\n", start);
        const std::string piece =
            folded.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(piece.size(), 1024u);
        if (start > 0) {
            ASSERT_EQ(piece.substr(0, 1), " ");
            ASSERT_NE(piece.substr(1, 1), " ");
        }
        unfolded += piece;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // Folding at "; " keeps ";" on the piece and the continuation's one space stands in for the
    // space that was cut, so unfolding (RFC 2616 2.2) gives back the value unchanged.
    EXPECT_EQ(unfolded, line);
    EXPECT_GT(folded.size(), line.size());
}

}  // namespace
}  // namespace fotomanta
