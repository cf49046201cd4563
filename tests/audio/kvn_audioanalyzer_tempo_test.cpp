// The analyzer's tempo from each source (MIDI clock on a fake clock, taps,
// automatic detection on a sox-made click track against soundstretch) and
// the beat phase it drives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_audioanalyzer_fixture.h"

namespace {

namespace s = kvn_settings;

// Picks the tempo source by its setting (0 automatic, 1 taps, 2 MIDI clock) and moves the engine's
// clock by hand. The tests feed ticks, taps or sample blocks, then ask compute_bpm() or let
// update() move the beat phase. An analyzer that has had too little input stands at 60 bpm, which
// several cases use as their mark for "unchanged".
class AudioAnalyzerTempo : public kvn_test::analyzer_test {
protected:
    void use_source(int source) { config->set(s::generators_beatdetectiontype, source); }
    void at(double ms) { kvn_shell::set_engine_time(ms); }
};

TEST_F(AudioAnalyzerTempo, MidiClockTicks) {
    struct clock_case {
        const char* name;
        int ticks;
        double first_gap;  // before the second tick
        float bpm;
    };
    // MIDI clock sends 24 ticks a quarter note.
    const double tick = 60000.0 / 120.0 / 24.0;  // 20.833 ms at 120 bpm
    const std::vector<clock_case> cases{
        {"24 ticks at 120 bpm", 24, tick, 120.0f},
        {"a 25th tick drops the oldest", 25, 400.0, 120.0f},
        {"too few ticks keep the tempo", 23, tick, 60.0f},
    };
    for (const clock_case& c : cases) {
        // A new analyzer for each case: ticks left from the one before would count towards the 24.
        make();
        use_source(2);
        double stamp = 1000.0;
        for (int i = 0; i < c.ticks; ++i) {
            analyzer->on_midi_clock(static_cast<std::uint32_t>(std::lround(stamp)));
            // With 25 ticks the 400 ms gap lies between the first two. Dropping the oldest tick
            // drops the gap, and the 479 ms left over 23 intervals give 120.04 bpm before
            // rounding.
            stamp += i == 0 ? c.first_gap : tick;
        }
        // Stamps are whole milliseconds: 23 intervals of 479 ms still round to 120.
        EXPECT_EQ(analyzer->compute_bpm(), c.bpm) << c.name;
    }
}

TEST_F(AudioAnalyzerTempo, Taps) {
    struct tap_case {
        const char* name;
        std::vector<double> taps;
        double now;
        float bpm;
        std::size_t kept;
    };
    // Six taps 500 ms apart make 120 bpm. The last two cases cross the ten-second limit by 100 ms:
    // 12600 - 2500 and 14100 - 4000 are both 10100. The tempo outlives the emptied list.
    const std::vector<tap_case> cases{
        {"five taps change nothing", {0, 500, 1000, 1500, 2000}, 2100, 60.0f, 5},
        {"six taps set the tempo", {0, 500, 1000, 1500, 2000, 2500}, 2600, 120.0f, 6},
        {"ten seconds after six taps the list empties", {0, 500, 1000, 1500, 2000, 2500}, 12600, 120.0f, 0},
        {"a gap of 10 s starts a new list", {0, 1000, 2000, 3000, 4000, 14100, 14600}, 14700, 60.0f, 2},
    };
    for (const tap_case& c : cases) {
        make();
        use_source(1);
        for (const double tap : c.taps) {
            at(tap);
            analyzer->tap();
        }
        at(c.now);
        EXPECT_FLOAT_EQ(analyzer->compute_bpm(), c.bpm) << c.name;
        EXPECT_EQ(analyzer->tempo().tap_count(), c.kept) << c.name;
    }
}

TEST_F(AudioAnalyzerTempo, AutomaticWithoutStreamIsZero) {
    make();
    use_source(0);
    // Zero and not the 60 kept by the other sources; no detector is made either.
    EXPECT_EQ(analyzer->compute_bpm(), 0.0f);
    EXPECT_FALSE(analyzer->beat_detector().has_detector());
}

std::string run_text(const std::string& command) {
    std::string text;
    // If the command cannot be started the text stays empty, and the caller's search in it fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

TEST_F(AudioAnalyzerTempo, AutomaticFollowsTheClickTrack) {
    // The process number keeps test runs at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("kvn_analyzer_click_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string wav = (folder / "click.wav").string();
    const std::string raw = (folder / "click.raw").string();
    // 20 s of a 100 Hz click every 0.5 s (120 bpm).
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + wav +
                           "' synth 0.02 sine 100 fade 0 0.02 0.015 pad 0 0.48 repeat 39 && sox '" + wav +
                           "' -t raw -e signed -b 16 '" + raw + "'")
                              .c_str()),
              0);
    // The error stream is joined in, so the answer is found whichever stream it is printed on.
    const std::string answer = run_text("soundstretch '" + wav + "' -bpm 2>&1");
    const std::size_t found = answer.find("Detected BPM rate ");
    ASSERT_NE(found, std::string::npos) << answer;
    // 18 is the length of the text searched for; stof stops at the first character after the
    // number.
    const float reference = std::stof(answer.substr(found + 18));

    stream.rate = 44100.0;
    make();
    use_source(0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> block(1024);
    // A block is 1024 samples of two bytes. The 882000 samples fill 861 blocks; the short rest
    // fails the read and is left out.
    while (in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size() * 2)))
        analyzer->analyze_block(block.data());
    // Measured against soundstretch's answer and not against the nominal 120.
    EXPECT_NEAR(analyzer->compute_bpm(), reference, 1.0f);
    std::filesystem::remove_all(folder);
}

TEST_F(AudioAnalyzerTempo, BeatPhaseWrapsStandsAndFollowsWrittenValues) {
    make();
    use_source(1);  // no taps: the tempo stays at 60
    at(0);
    analyzer->beat_slider().setValue(0.0f);
    // Sets the time the next step is measured from. At 60 bpm a beat lasts 1000 ms, so 250 ms
    // later the phase is 0.25.
    analyzer->update();
    at(250);
    analyzer->update();
    EXPECT_NEAR(analyzer->beat_slider().get_value(), 0.25f, 1e-5f);
    EXPECT_NEAR(analyzer->beat_circle().get_value(), analyzer->beat_slider().get_value(), 1e-6f);
    at(1150);  // 0.25 + 0.9 wraps to 0.15
    analyzer->update();
    EXPECT_NEAR(analyzer->beat_slider().get_value(), 0.15f, 1e-5f);
    // A value written from outside is where the next step starts.
    analyzer->beat_slider().setValue(0.5f);
    // 100 ms on from the written 0.5.
    at(1250);
    analyzer->update();
    EXPECT_NEAR(analyzer->beat_slider().get_value(), 0.6f, 1e-5f);
    // bpm 0 (automatic, no stream): the phase stands.
    use_source(0);
    // 3750 ms pass; at 60 bpm the phase would have moved to 0.35.
    at(5000);
    analyzer->update();
    EXPECT_NEAR(analyzer->beat_slider().get_value(), 0.6f, 1e-5f);
}

}  // namespace
