/*
 * Checks two shared regular expressions by example: one finds a single digit standing alone
 * between slashes in a control address, the other takes a uniform declaration in effect source
 * apart.
 */
#include <gtest/gtest.h>

#include "startup/kvn_startup_patterns.h"

TEST(StartupPatterns, LayerDigitElementMatchesOneDigitElementsOnly) {
    wxRegEx& pattern = layer_digit_element_pattern();
    struct {
        const char* address;
        bool matches;
    } const cases[] = {
        {"/kvn/layer/3/opacity", true},  {"/3/", true},           {"/kvn/layer/12/opacity", false},
        {"/kvn/layer/a/opacity", false}, {"/kvn/layer/3", false}, {"3/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(pattern.Matches(c.address), c.matches) << c.address;

    wxString address = "/kvn/track/1/layer/2/opacity";
    // Both digits are replaced, and the return value counts them. The element "layer" between them
    // means the two matches share no slash.
    EXPECT_EQ(pattern.ReplaceAll(&address, "/x/"), 2);
    EXPECT_EQ(address, "/kvn/track/x/layer/x/opacity");
}

TEST(StartupPatterns, EffectUniformFindsKeywordTypeNameAndSemicolon) {
    wxRegEx& pattern = effect_uniform_pattern();
    // GetMatch() reads the groups of the last Matches() call, so the same text must be matched
    // first.
    ASSERT_TRUE(pattern.Matches("uniform float amount;"));
    EXPECT_EQ(pattern.GetMatch("uniform float amount;", 1), "uniform");
    EXPECT_EQ(pattern.GetMatch("uniform float amount;", 2), "float");
    EXPECT_EQ(pattern.GetMatch("uniform float amount;", 3), "amount");
    EXPECT_EQ(pattern.GetMatch("uniform float amount;", 4), ";");

    // Text before the keyword and tabs between the words are accepted.
    const wxString tabbed = "  layout(location=1) uniform\tvec4\ttint;";
    ASSERT_TRUE(pattern.Matches(tabbed));
    EXPECT_EQ(pattern.GetMatch(tabbed, 2), "vec4");
    EXPECT_EQ(pattern.GetMatch(tabbed, 3), "tint");

    EXPECT_FALSE(pattern.Matches("varying vec2 uv;"));
    EXPECT_FALSE(pattern.Matches("uniform float amount"));
}
