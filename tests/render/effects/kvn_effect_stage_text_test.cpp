// The text of an effect pack's stage file from its bytes: the encoding a
// byte order mark names, else UTF-8, else ISO-8859-1; every line ended by
// one line feed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "render/kvn_effect_stage_text.h"

namespace {

struct stage_text_case {
    const char* title;
    std::string bytes;
    std::string text;  // UTF-8
};

void PrintTo(const stage_text_case& row, std::ostream* out) { *out << row.title; }

class EffectStageText : public ::testing::TestWithParam<stage_text_case> {};

TEST_P(EffectStageText, DecodesAndEndsEveryLineWithALineFeed) {
    EXPECT_EQ(decode_effect_stage_text(GetParam().bytes), GetParam().text);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Bytes, EffectStageText,
    ::testing::Values(stage_text_case{"Empty", "", ""},
                      stage_text_case{"EveryLineEnd", "a\r\nb\rc\n\nd", "a\nb\nc\n\nd\n"},
                      stage_text_case{"EndsWithALineFeed", "a;\r\n", "a;\n"},
                      stage_text_case{"Utf8", "t\xC3\xA9te\n", "t\xC3\xA9te\n"},
                      stage_text_case{"Utf8Mark", "\xEF\xBB\xBFt\xC3\xA9te", "t\xC3\xA9te\n"},
                      stage_text_case{"Latin1", "t\xE9te\r\n", "t\xC3\xA9te\n"},
                      // One byte that is no UTF-8 makes the whole text ISO-8859-1.
                      stage_text_case{"MixedIsLatin1", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9\n"},
                      stage_text_case{"MarkedButBroken", "\xEF\xBB\xBFt\xE9", ""},
                      stage_text_case{"Utf16LittleEndianMark", "\xFF\xFEt\0\xE9\0\r\0\n\0x\0"s, "t\xC3\xA9\nx\n"},
                      stage_text_case{"Utf16BigEndianMark", "\xFE\xFF\0t\0\xE9\0\r"s, "t\xC3\xA9\n"},
                      stage_text_case{"Utf32LittleEndianMark", "\xFF\xFE\0\0t\0\0\0\xE9\0\0\0"s, "t\xC3\xA9\n"}));

}  // namespace
