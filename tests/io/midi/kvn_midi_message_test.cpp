// Raw MIDI messages against the IO events they become, and the collection
// of SysEx bytes from a run of four-byte events.
#include <gtest/gtest.h>

#include <deque>

#include "io/kvn_midi_message.h"

namespace {

constexpr std::uint32_t raw_message(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status | (data1 << 8) | (data2 << 16));
}

struct posting_case {
    const char* what;
    std::uint32_t message;
    bool translate;
    int keyA;
    int keyB;
    float value;
    float raw;
    int mode;
};

TEST(MidiMessage, RawMessagesBecomeTheirKeysValuesAndModes) {
    const posting_case cases[] = {
        {"note on", raw_message(0x90, 60, 100), false, 0, 60, 100 * 0.00787401f, 100, 1},
        {"note off keeps velocity", raw_message(0x80, 60, 64), false, 0, 60, 64 * 0.00787401f, 64, 1},
        {"translated note on", raw_message(0x90, 60, 100), true, 15, 60, 1.0f, 0, 1},
        {"translated note on, velocity 0", raw_message(0x90, 60, 0), true, 15, 60, 1.0f, 0, 1},
        {"translated note off", raw_message(0x81, 60, 30), true, 16, 60, 0.0f, 0, 1},
        {"controller 60 on channel 16", raw_message(0xBF, 60, 10), true, 15, 60, 10 * 0.00787401f, 10, 1},
        {"controller 96 increments", raw_message(0xB2, 96, 127), false, 2, 127, 0.0f, 0, 2},
        {"controller 97 decrements", raw_message(0xB2, 97, 5), false, 2, 5, 0.0f, 0, 3},
        {"note 96 untranslated increments", raw_message(0x90, 96, 7), false, 0, 7, 0.0f, 0, 2},
        {"note 96 translated is a note", raw_message(0x90, 96, 7), true, 15, 96, 1.0f, 0, 1},
        {"program change", raw_message(0xC0, 5, 0), false, 0, 5, 0.0f, 0, 1},
        {"pitch bend", raw_message(0xE3, 0x12, 0x40), false, 3, 0x12, 0x40 * 0.00787401f, 0x40, 1},
        {"song position", raw_message(0xF2, 1, 2), false, 2, 1, 2 * 0.00787401f, 2, 1},
        {"controller 127", raw_message(0xB0, 7, 127), false, 0, 7, 0.9999993f, 127, 1},
    };
    for (const posting_case& c : cases) {
        SCOPED_TRACE(c.what);
        const kvn_midi_posting posting = kvn_midi_posting_for(c.message, c.translate);
        EXPECT_EQ(posting.keyA, c.keyA);
        EXPECT_EQ(posting.keyB, c.keyB);
        EXPECT_EQ(posting.event.value, c.value);
        EXPECT_EQ(posting.event.raw_value, c.raw);
        EXPECT_EQ(posting.event.mode, c.mode);
        EXPECT_EQ(posting.event.source, 3);
    }
    EXPECT_NE(kvn_midi_posting_for(raw_message(0xB0, 7, 127), false).event.value, 1.0f);
}

std::vector<std::uint8_t> collect(std::uint32_t first, std::deque<std::uint32_t> rest) {
    return kvn_collect_sysex(first, [&rest](std::uint32_t& word) {
        if (rest.empty()) return false;
        word = rest.front();
        rest.pop_front();
        return true;
    });
}

TEST(MidiMessage, SysExBytesAreCollectedUpToTheEndByte) {
    // F0 7F 7F 01 | 01 hh mm ss | ff F7: a full frame split over three events.
    EXPECT_EQ(collect(0x017F7FF0, {0x033A6101, 0x0000F704}),
              (std::vector<std::uint8_t>{0x01, 0x01, 0x61, 0x3A, 0x03, 0x04}));
    // Another SysEx message: its data bytes, nothing after the end byte.
    EXPECT_EQ(collect(0x097E00F0, {0x00F70302, 0x05050505}), (std::vector<std::uint8_t>{0x09, 0x02, 0x03}));
    // A status byte inside an event skips the rest of that event only.
    EXPECT_EQ(collect(0x010000F0, {0x0402F801, 0x0000F705}), (std::vector<std::uint8_t>{0x01, 0x01, 0x05}));
    // The end byte in the first event ends it; no next event ends it too.
    EXPECT_EQ(collect(0xF70000F0, {0x01010101}), std::vector<std::uint8_t>{});
    EXPECT_EQ(collect(0x010000F0, {}), std::vector<std::uint8_t>{0x01});
}

}  // namespace
