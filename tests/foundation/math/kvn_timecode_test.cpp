// Times as text and back: the three formats, both parsers, the frame
// timecodes, and the frame rate each of them follows.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_timecode.h"
#include "support/kvn_test_env.h"

namespace {

// home is declared before cfg, so it is constructed first and destroyed last; user_file_path()
// therefore runs while the temporary home exists. Keep this order when adding members.
class Timecode : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    kvn_config cfg{kvn_config::user_file_path()};  // the test's own store

    // The expected frame numbers below assume 30 frames per second, where 500 ms is 15 frames.
    // Tests that need another rate set it themselves after this has run.
    void SetUp() override { set_frame_rate(30); }
    void set_frame_rate(int rate) { cfg.set(kvn_settings::performance_framerate, rate); }
};

TEST_F(Timecode, FormatsEachKind) {
    struct format_case {
        std::int32_t ms;
        int kind;
        const char* text;
    };
    // Readable text drops the parts that are zero, except that 0 itself becomes "0ms". In
    // timecodes the last field is the remainder in frames: 3723500 ms is 1 h 2 m 3 s and 500 ms,
    // hence 15. A negative time puts the sign on each field that is not zero, hours grow past two
    // digits, and a kind outside the three known ones gives empty text.
    for (auto [ms, kind, text] : {
             format_case{1500, kvn_time_milliseconds, "1500"},
             format_case{-5, kvn_time_milliseconds, "-5"},
             format_case{3723004, kvn_time_readable, "1h 2m 3s 4ms"},
             format_case{60000, kvn_time_readable, "1m"},
             format_case{0, kvn_time_readable, "0ms"},
             format_case{3600500, kvn_time_readable, "1h 500ms"},
             format_case{2147483647, kvn_time_readable, "596h 31m 23s 647ms"},
             format_case{3723500, kvn_time_timecode, "01:02:03:15"},
             format_case{0, kvn_time_timecode, "00:00:00:00"},
             format_case{-1500, kvn_time_timecode, "00:00:-01:-15"},
             format_case{360000000, kvn_time_timecode, "100:00:00:00"},
             format_case{1000, 3, ""},
             format_case{1000, -1, ""},
         }) {
        EXPECT_EQ(format_timecode(cfg, ms, kind), text) << ms << " kind " << kind;
    }
}

TEST_F(Timecode, ParsesTimecodesAndReadableTimes) {
    struct parse_case {
        const char* text;
        std::int32_t ms;
    };
    // Only text with four colon-separated fields counts as a timecode. Fractions of a millisecond
    // are cut off, not rounded: 15 frames make 499.99998 ms, so one second and 15 frames give
    // 1499. In other text a bare number counts as milliseconds and an unknown word adds nothing,
    // so "2 s 3" is 2000 + 3 and "5 xyz 7" is 5 + 7.
    for (auto [text, ms] : {
             parse_case{"00:00:01:15", 1499},  // 15 frames of 33.333332 ms
             parse_case{"01:02:03:04", 3723133},
             parse_case{" 1 : 2x: 3 :4", 3723133},  // leading numbers of each field
             parse_case{":::", 0},
             parse_case{"1:2:3", 0},  // three fields: one word that is no number
             parse_case{"90", 90},
             parse_case{"1.5 s", 1500},
             parse_case{"2m 30s", 150000},
             parse_case{"1 h 30 m", 5400000},
             parse_case{"1\th\r\n30\tm", 5400000},
             parse_case{"500ms", 500},
             parse_case{"10 ms", 10},
             parse_case{"1h", 3600000},
             parse_case{"1 h", 3600000},
             parse_case{"1hour", 0},
             parse_case{"0.5m", 30000},
             parse_case{"1e3", 1000},
             parse_case{"2 s 3", 2003},
             parse_case{"5 xyz 7", 12},
             parse_case{"x5s", 0},  // "s" follows no number, and no shorter unit is tried
             parse_case{"", 0},
         }) {
        EXPECT_EQ(parse_timecode(cfg, text), ms) << '"' << text << '"';
    }
}

TEST_F(Timecode, RoundTripLosesAFrameAt30ButNotAt25) {
    // One frame at 30 per second lasts 33.33 ms and is cut to 33. Going back, 33 ms is only 0.99
    // of a frame, which is cut to 0.
    EXPECT_EQ(parse_timecode(cfg, "00:00:00:01"), 33);
    EXPECT_EQ(format_timecode(cfg, 33, kvn_time_timecode), "00:00:00:00");

    set_frame_rate(25);
    // At 25 per second a frame is exactly 40 ms, so nothing is cut: frame 9 becomes 7360 ms, and
    // the remaining 360 ms give 9 again. The %.2i pads to two digits, as the formatter does;
    // without it frames below 10 would not compare equal.
    for (int frame = 0; frame < 25; ++frame) {
        const wxString text = wxString::Format("00:00:07:%.2i", frame);
        EXPECT_EQ(format_timecode(cfg, parse_timecode(cfg, text), kvn_time_timecode), text);
    }
}

TEST_F(Timecode, FrameRateOfZeroOrLessCountsAs30) {
    // Neither rate yields a usable frame duration, so both directions must fall back to 30 and
    // give the same results as the 30-per-second cases above.
    for (int rate : {0, -5}) {
        set_frame_rate(rate);
        EXPECT_EQ(format_timecode(cfg, 1500, kvn_time_timecode), "00:00:01:15") << rate;
        EXPECT_EQ(parse_timecode(cfg, "00:00:01:15"), 1499) << rate;
    }
}

TEST(ColonFields, ReadHoursMinutesSecondsIn64Bits) {
    struct colon_case {
        const char* text;
        std::int64_t ms;
    };
    // Fields count from the left, so a lone "10" is ten hours, and a fourth field is ignored. A
    // field without a leading number reads as 0, which leaves five minutes for "a:5". The last
    // case, 3.6e12 ms, would overflow a 32-bit result.
    for (auto [text, ms] : {
             colon_case{"10:30:15", 37815000},
             colon_case{"10", 36000000},
             colon_case{"1:2:3:4", 3723000},
             colon_case{"a:5", 300000},
             colon_case{"", 0},
             colon_case{"1000000:0:0", 3600000000000},
         }) {
        EXPECT_EQ(parse_colon_fields(text), ms) << '"' << text << '"';
    }
}

TEST(FrameTimecode, FormatsFramesAtAFrameDuration) {
    struct frame_case {
        std::int32_t frame;
        float duration;
        const char* text;
    };
    // 95 frames of 40 ms are 3800 ms: 3 s and 800 / 40 = 20 frames. Hours do not wrap at 24. Frame
    // 29 at 1000 / 30 ms guards against a detour through whole milliseconds, where 966.67 would be
    // cut to 966 and come out as frame 28. A duration of 0 gives empty text.
    for (auto [frame, duration, text] : {
             frame_case{95, 40, "00:00:03:20"},
             frame_case{0, 40, "00:00:00:00"},
             frame_case{9, 40, "00:00:00:09"},
             frame_case{25 * 3600 * 25, 40, "25:00:00:00"},
             frame_case{29, 1000.0f / 30, "00:00:00:29"},
             frame_case{5, 0, ""},
         }) {
        EXPECT_EQ(format_time_with_frame(frame, duration), text) << frame << " at " << duration;
    }
}

TEST(FrameTimecode, CountsFramesOfATimecode) {
    struct count_case {
        const char* text;
        float duration;
        std::int32_t frames;
    };
    // Fields count from the right here, so a lone "20" is 20 frames, and 3 s at 25 per second plus
    // 20 gives 95. Unlike parse_timecode, malformed text is refused with -1 instead of being read
    // as far as possible, while empty text is 0 frames.
    for (auto [text, duration, frames] : {
             count_case{"00:00:03:20", 40, 95},
             count_case{"20", 40, 20},
             count_case{"", 40, 0},
             count_case{"01:00:00:00", 1000.0f / 30, 108000},
             count_case{"1:00:00:00:00", 40, 2160000},  // days
             count_case{"1:00:00:00:00:00", 40, -1},    // a sixth field
             count_case{"00:0a:00", 40, -1},
             count_case{"-5", 40, -1},
             count_case{"99999999999", 40, -1},  // beyond the int range
             count_case{"00:00:01:00", 0, 30},   // no frame duration: 30 per second
             count_case{"00:00:01:00", -40, 30},
         }) {
        EXPECT_EQ(timecode_to_frames(text, duration), frames) << '"' << text << "\" at " << duration;
    }
}

TEST(FrameTimecode, FormattedFramesCountBackToTheSameFrame) {
    // The values sit around the carries at 25 frames per second: 24 and 25 around a full second,
    // 1499 as the last frame of the first minute, and 90000 as exactly one hour.
    for (std::int32_t frame : {0, 1, 24, 25, 95, 1499, 90000}) {
        EXPECT_EQ(timecode_to_frames(format_time_with_frame(frame, 40), 40), frame) << frame;
    }
}

}  // namespace
