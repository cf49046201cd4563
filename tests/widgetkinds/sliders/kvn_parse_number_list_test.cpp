// Number pools: which numbers a pool text can give, texts that do not read,
// huge counts, and how likely each candidate is.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>

#include "widgetkinds/sliders/kvn_parse_number_list.h"

namespace {

// Every result of many seeded draws.
std::set<int> number_pool_results(const wxString& text, int draws = 500) {
    std::mt19937 random(12345);
    std::set<int> results;
    for (int i = 0; i < draws; ++i) results.insert(parse_number_list(text, random));
    return results;
}

struct NumberPoolCase {
    const char* text;
    std::set<int> results;
};

void expect_pool_results(const std::vector<NumberPoolCase>& cases) {
    for (const NumberPoolCase& c : cases)
        EXPECT_EQ(number_pool_results(wxString::FromUTF8(c.text)), c.results) << '"' << c.text << '"';
}

TEST(NumberPool, TextsGiveTheirCandidates) {
    expect_pool_results({
        {"1,2,3,3x4,2-4,5x7-9", {1, 2, 3, 4, 7, 8, 9}},
        {"2x4", {4}},
        {"0x4", {0}},
        {"4-4", {4}},
        {"1,,2", {1, 2}},
        {"1,2,", {1, 2}},
        {"3-", {3}},
        {"-3", {0}},
        {"3x", {0}},
        {"1, 2", {1, 2}},
        {"1 ,2", {2}},
        {"a,3", {3}},
        {"", {0}},
        {"\t7,+5", {5, 7}},
        {"3x4x", {4}},  // the final separator is ignored
    });
}

TEST(NumberPool, ReversedEndsAreSwapped) {
    expect_pool_results({
        {"4-3", {3, 4}},
        {"5-3", {3, 4, 5}},
        {"2x9-7", {7, 8, 9}},
    });
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_GE(parse_number_list("2147483647-0", random), 0);
        EXPECT_GE(parse_number_list("0-2147483647", random), 0);
    }
}

TEST(NumberPool, ItemsThatDoNotReadAreSkipped) {
    expect_pool_results({
        {"x", {0}},
        {"x4", {0}},
        {"3xx4,1", {1}},
        {"1-2-3,9", {9}},
        {"3--,9", {3, 9}},  // all separators at the end are ignored
        {"-,--,,,", {0}},
        {"2147483648,2147483647", {2147483647}},  // beyond 32 bits
        {"99999999999999999999x1,1x99999999999999999999,6", {6}},
        {"-2x4,0x10,8", {8}},  // counts of 0 or less give no candidate
        {"1a,0x1f,1.5,1e3,4", {4}},
        {"3x-1,3x 1-2", {1, 2}},
    });
}

TEST(NumberPool, PreloadPlaceRangesOfPlaylistFilesStayInTheirEnds) {
    std::mt19937 random(65535);
    for (int i = 0; i < 1000; ++i) {
        const int drawn = parse_number_list("60000-65535", random);
        EXPECT_GE(drawn, 60000);
        EXPECT_LE(drawn, 65535);
    }
    expect_pool_results({
        {"65535", {65535}},
        {"65535-65535,65535x65535", {65535}},
        {"4294967297-1,3", {3}},  // an end beyond 32 bits does not wrap to 1
    });
}

TEST(NumberPool, HugeCountsAreDrawnWithoutBuildingTheCandidates) {
    std::mt19937 random(99);
    EXPECT_EQ(parse_number_list("2000000000x1", random), 1);

    // Twenty thousand items of the largest count each: about 4e13 candidates.
    wxString many;
    for (int i = 0; i < 20000; ++i) many += "2147483647x5-9,";
    const int result = parse_number_list(many, random);
    EXPECT_GE(result, 5);
    EXPECT_LE(result, 9);
}

// Pearson's statistic of seeded draws against the expected chances.
double number_pool_chi_square(const wxString& text, const std::map<int, double>& chances, int draws) {
    std::mt19937 random(2024);
    std::map<int, int> seen;
    for (int i = 0; i < draws; ++i) ++seen[parse_number_list(text, random)];
    double statistic = 0;
    for (const auto& [number, chance] : chances) {
        const double expected = chance * draws;
        const double difference = seen[number] - expected;
        statistic += difference * difference / expected;
    }
    EXPECT_EQ(seen.size(), chances.size()) << "a number outside the expected ones was drawn";
    return statistic;
}

TEST(NumberPool, EveryCandidateIsEquallyLikely) {
    // Twelve candidates: 1, 2, 3, 4, 4, 4, one of 2..4, five of 7..9.
    const std::map<int, double> chances = {{1, 3 / 36.0}, {2, 4 / 36.0}, {3, 4 / 36.0}, {4, 10 / 36.0},
                                           {7, 5 / 36.0}, {8, 5 / 36.0}, {9, 5 / 36.0}};
    // 22.46: six degrees of freedom, one chance in a thousand of a false alarm.
    EXPECT_LT(number_pool_chi_square("1,2,3,3x4,2-4,5x7-9", chances, 12000), 22.46);
}

TEST(NumberPool, HugeCountsKeepTheirWeights) {
    const std::map<int, double> chances = {{1, 2 / 3.0}, {2, 1 / 3.0}};
    // 10.83: one degree of freedom, one chance in a thousand of a false alarm.
    EXPECT_LT(number_pool_chi_square("2000000000x1,1000000000x2", chances, 12000), 10.83);
}

TEST(NumberPool, UnseededDrawsGiveCandidates) {
    for (int i = 0; i < 50; ++i) {
        const int result = parse_number_list("5x7-9,1");
        EXPECT_TRUE(result == 1 || (result >= 7 && result <= 9)) << result;
    }
}

}  // namespace
