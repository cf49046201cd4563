// MIDI time code: quarter-frame sets from any start piece, spoiled sets, the
// engine clock's quarter-frame steps per rate, full frames, time codes given
// directly and sent as "/kvn/midi" words.
#include <gtest/gtest.h>

#include "io/kvn_midi_timecode.h"
#include "kvn_midi_test_targets.h"

namespace {

using namespace kvn_midi_test;

// The quarter-frame messages of one time code, pieces 0..7.
std::vector<kvn_midi_short_event> quarter_frames(int frames, int seconds, int minutes, int hours_byte) {
    const int values[4] = {frames, seconds, minutes, hours_byte};
    std::vector<kvn_midi_short_event> events;
    for (int piece = 0; piece < 8; ++piece) {
        const int nibble = (values[piece / 2] >> (piece % 2 == 0 ? 0 : 4)) & 0x0F;
        events.push_back({static_cast<std::uint32_t>(0xF1 | ((piece << 4 | nibble) << 8)), 0});
    }
    return events;
}

class MidiTimecode : public ::testing::Test {
protected:
    startup_ended startup;
    recording_targets targets;
    kvn_midi_timecode timecode{targets, {}};
};

TEST_F(MidiTimecode, EightPiecesFromAnyStartApplyTheTimeCode) {
    const std::vector<kvn_midi_short_event> events = quarter_frames(12, 34, 56, 0x61);
    for (int start : {0, 3, 7}) {
        SCOPED_TRACE(start);
        for (int i = 0; i < 8; ++i) timecode.quarter_frame(events[(start + i) % 8]);
        EXPECT_EQ(timecode.buffered_quarter_frames(), 0u);
    }
    EXPECT_EQ(targets.incoming, (std::vector<std::string>(3, "01:56:34:12")));
    EXPECT_EQ(timecode.rate_code(), 3);
    EXPECT_EQ(timecode.rate_name(timecode.rate_code()), "30 fps (Non-Drop)");
}

TEST_F(MidiTimecode, ARepeatedPieceAppliesNothingAndTheBufferStartsOver) {
    std::vector<kvn_midi_short_event> events = quarter_frames(1, 2, 3, 0x20);
    events[5] = events[4];
    for (const auto& event : events) timecode.quarter_frame(event);
    EXPECT_TRUE(targets.incoming.empty());
    EXPECT_EQ(timecode.buffered_quarter_frames(), 0u);
    EXPECT_EQ(timecode.rate_code(), kvn_midi_timecode::no_rate);
    for (const auto& event : quarter_frames(1, 2, 3, 0x20)) timecode.quarter_frame(event);
    EXPECT_EQ(targets.incoming, std::vector<std::string>{"00:03:02:01"});
}

TEST_F(MidiTimecode, EveryQuarterFrameStepsTheEngineClockByAQuarterOfTheRatesFrame) {
    struct rate_case {
        int hours_byte;
        const char* step;
    };
    // The first set is decoded at its eighth piece: that step already uses its rate.
    for (const rate_case& c : {rate_case{0x00, "shift 10"}, rate_case{0x20, "shift 10"}, rate_case{0x40, "shift 8"},
                               rate_case{0x60, "shift 8"}}) {
        SCOPED_TRACE(c.hours_byte);
        targets.engine.clear();
        for (const auto& event : quarter_frames(0, 0, 0, c.hours_byte)) timecode.quarter_frame(event);
        EXPECT_EQ(targets.engine.back(), c.step);
        EXPECT_EQ(targets.engine.size(), 8u);
    }
    // Before any time code the rate counts as 30 frames a second.
    kvn_midi_timecode fresh{targets, {}};
    targets.engine.clear();
    fresh.quarter_frame(quarter_frames(0, 0, 0, 0)[0]);
    EXPECT_EQ(targets.engine, std::vector<std::string>{"shift 8"});
    EXPECT_EQ(kvn_midi_timecode::rate_name(kvn_midi_timecode::no_rate), "--");
    // Without time sync the clock stays.
    kvn_midi_timecode unsynced{targets, {false, true}};
    targets.engine.clear();
    for (const auto& event : quarter_frames(0, 0, 0, 0)) unsynced.quarter_frame(event);
    EXPECT_TRUE(targets.engine.empty());
    EXPECT_FALSE(unsynced.set_engine_time(5));
}

TEST_F(MidiTimecode, AppliedTimeCodesTakeTheRateFromTheHoursByte) {
    EXPECT_EQ(timecode.apply_timecode(15, 30, 2, 0x61), ((1 * 60 + 2) * 60 + 30) * 1000 + 500);
    EXPECT_EQ(timecode.rate_code(), 3);
    EXPECT_EQ(timecode.apply_timecode(1, 0, 0, 0x40), 33);  // 1000 / 29.97, truncated
    EXPECT_EQ(timecode.apply_timecode(1, 0, 0, 0x00), 41);
    EXPECT_EQ(targets.incoming, (std::vector<std::string>{"01:02:30:15", "00:00:00:01", "00:00:00:01"}));
    // A partial decode on demand: fewer than eight pieces are no time code.
    timecode.quarter_frame(quarter_frames(0, 0, 0, 0)[0]);
    EXPECT_EQ(timecode.decode_quarter_frames(), -1);
    EXPECT_EQ(timecode.buffered_quarter_frames(), 0u);
}

TEST_F(MidiTimecode, OscWordsCarryTwoQuarterFramesEach) {
    // Pieces 0/1 .. 6/7 of 01:56:34:12 at rate 3, each pair in one word.
    const auto word = [](int low_piece, int low, int high) {
        return static_cast<std::int32_t>(0xF1 | ((low_piece << 4 | low) << 8) | 0xF1 << 16 |
                                         (((low_piece + 1) << 4 | high) << 24));
    };
    const int ms = timecode.timecode_from_osc(word(0, 12, 0), word(2, 2, 2), word(4, 8, 3), word(6, 1, 0x6));
    EXPECT_EQ(targets.incoming, std::vector<std::string>{"01:56:34:12"});
    EXPECT_EQ(timecode.rate_code(), 3);
    EXPECT_EQ(ms, ((1 * 60 + 56) * 60 + 34) * 1000 + 400);
    EXPECT_TRUE(targets.engine.empty());
}

TEST_F(MidiTimecode, FullFramesRestartThePlaylistEvenDuringStartUp) {
    restart_startup();
    timecode.full_frame({1, 1, 0x61, 2, 3, 4});
    timecode.apply_timecode(0, 0, 0, 0);
    end_startup();
    EXPECT_EQ(targets.resets, std::vector<std::string>{"01:02:03:04"});
    EXPECT_TRUE(targets.incoming.empty());
    EXPECT_EQ(timecode.rate_code(), 0);
    timecode.full_frame({1, 1, 0x41, 2, 3});
    timecode.full_frame({1, 2, 0x41, 2, 3, 4});
    EXPECT_EQ(targets.resets.size(), 1u);
    // Without the playlist feed nothing goes to the playlist.
    kvn_midi_timecode unfed{targets, {true, false}};
    unfed.full_frame({1, 1, 0, 0, 0, 0});
    unfed.apply_timecode(0, 0, 0, 0x20);
    EXPECT_EQ(targets.resets.size(), 1u);
    EXPECT_TRUE(targets.incoming.empty());
    EXPECT_EQ(unfed.rate_code(), 1);
}

}  // namespace
