// The manager against a JACK server of the tests' own (the dummy backend:
// no sound card), reached through PortAudio's JACK host.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/kvn_audiomanager.h"
#include "audio/kvn_audiomixer_source.h"
#include "audio/kvn_jack_capture.h"
#include "audio/kvn_jack_dummy_server.h"
#include "foundation/config/kvn_config.h"
#include "startup/kvn_startup_flag.h"
#include "support/kvn_test_env.h"

namespace {

// PortAudio's devices, renamed and with devices of other names put before
// them: tells devices of equal names apart without more hardware.
class renaming_enumerator : public kvn_audio_device_enumerator {
public:
    // The extra devices come first in the list, so they shift the positions of the named ones.
    renaming_enumerator(std::vector<std::string> names, int extra_before)
        : names_(std::move(names)), extra_before_(extra_before) {}
    // Returns none of the real devices, only copies of the JACK one under other names, so each
    // entry can still be opened. Names A and B with one extra give "Other 0", "A", "B".
    std::vector<t_audio_device> devices() override {
        std::vector<t_audio_device> real = base_.devices();
        std::vector<t_audio_device> list;
        // With several JACK devices the last one is the pattern for the copies.
        for (const t_audio_device& device : real)
            if (device.host_api_name.find("JACK") != std::string::npos) jack_ = device;
        for (int i = 0; i < extra_before_; ++i) {
            t_audio_device extra = jack_;
            extra.name = "Other " + std::to_string(i);
            list.push_back(extra);
        }
        for (const std::string& name : names_) {
            t_audio_device copy = jack_;
            copy.name = name;
            list.push_back(copy);
        }
        return list;
    }
    // No default on either side, so the manager has to choose from its list by its own rule.
    int default_input() override { return paNoDevice; }
    int default_output() override { return paNoDevice; }

private:
    kvn_portaudio_device_enumerator base_;
    t_audio_device jack_;
    std::vector<std::string> names_;
    int extra_before_;
};

// Runs a real manager against a dummy JACK server shared by the suite. Each test writes settings,
// starts a manager on them and compares what it opened with what it stored. The stores are read
// through the config and not through the manager, so a value that was never written shows.
class audiomanager_test : public testing::Test {
protected:
    // Started once for the suite, as googletest makes a new fixture object for each test.
    static void SetUpTestSuite() { server = new kvn_jack_dummy_server; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->ready()) << "jackd's dummy server did not start";
        // Each test's config is made on the same file, so the choices an earlier test stored are
        // put back here: no device, no name, no rate.
        config.set_bool("/audiomanager/out/", "open_audio", true);
        config.set_int("/audiomanager/out/", "samplerate", 0);
        config.set_double("/audiomanager/out/", "latency", 0.0);
        config.set_int("/audiomanager/out/", "device", -1);
        config.set_string("/audiomanager/out/", "devicename_indexed", "");
        config.set_int("/audiomanager/in/", "device", -1);
        config.set_string("/audiomanager/in/", "devicename_indexed", "");
    }
    std::string stored_name() { return config.get_string("/audiomanager/out/", "devicename_indexed", ""); }
    int stored_device() { return config.get_int("/audiomanager/out/", "device", -1); }

    // Static because the suite's set-up runs before there is a fixture object.
    static kvn_jack_dummy_server* server;
    // The test's own settings, on the throw-away home's file.
    kvn_config config{kvn_config::user_file_path()};
};
kvn_jack_dummy_server* audiomanager_test::server = nullptr;

TEST_F(audiomanager_test, fresh_settings_open_the_defaults_and_store_them) {
    kvn_audiomanager manager{config};
    // Before start() nothing is picked; this is another state than closed, which a side without a
    // device reports once a stream is open.
    EXPECT_EQ(manager.selected_device_index(0), kvn_audiomanager::not_chosen);
    manager.start();
    ASSERT_TRUE(manager.is_open());
    EXPECT_EQ(manager.stream_samplerate(), 44100.0);
    EXPECT_GE(manager.device_count(), 1u);
    EXPECT_EQ(manager.channel_count(), manager.device_count());
    EXPECT_EQ(config.get_int("/audiomanager/out/", "samplerate", 0), 44100);
    // Position and name are both stored; a later start looks for the name first and takes the
    // position when the name is gone.
    EXPECT_EQ(stored_device(), manager.selected_device_index(0));
    EXPECT_EQ(stored_name(), manager.selected_device_indexed_name(0));
    EXPECT_NE(stored_name().find("___KVNINDEX___"), std::string::npos);
    // The default of -1 can't pass for a latency, so a missing key fails here.
    EXPECT_NEAR(config.get_double("/audiomanager/out/", "latency", -1), manager.stream_latency(0), 1e-6);
    EXPECT_GT(manager.stream_latency(0), 0.0);
    // Names: the device and its host in parentheses; rates as "%g", in table order.
    const std::vector<std::string> names = manager.device_names(0);
    // The names run parallel to the device list, so a device index is good for both.
    ASSERT_EQ(names.size(), manager.output_devices().size());
    EXPECT_NE(names[static_cast<std::size_t>(manager.selected_device_index(0))].find("    ("), std::string::npos);
    const std::vector<std::string> rates = manager.supported_samplerates(0, manager.selected_device_index(0));
    EXPECT_NE(std::find(rates.begin(), rates.end(), "44100"), rates.end());
    for (const std::string& rate : rates) EXPECT_EQ(rate.find('.'), std::string::npos) << rate;
}

TEST_F(audiomanager_test, equal_names_are_indexed_and_the_second_reopens_after_others_appear) {
    {
        // The scope ends this manager before the next one opens the same server.
        kvn_audiomanager manager(
            config, std::make_unique<renaming_enumerator>(std::vector<std::string>{"Speakers", "Speakers"}, 0));
        manager.start();
        ASSERT_EQ(manager.output_devices().size(), 2u);
        // Equal names are told apart by a count in list order, not by their position in the whole
        // list.
        EXPECT_EQ(manager.output_devices()[0].indexed_name, "Speakers___KVNINDEX___0");
        EXPECT_EQ(manager.output_devices()[1].indexed_name, "Speakers___KVNINDEX___1");
        // Output 1 and no input; 0 means the stream opened.
        ASSERT_EQ(manager.reopen_stream(1, -1, 44100, 0.05), 0);
        manager.stop();
        EXPECT_EQ(stored_name(), "Speakers___KVNINDEX___1") << "the stop stores the settings before it closes";
    }
    kvn_audiomanager later(config,
                           std::make_unique<renaming_enumerator>(std::vector<std::string>{"Speakers", "Speakers"}, 3));
    later.start();
    // The list is now Other 0, Other 1, Other 2, Speakers, Speakers. The second Speakers is at 4,
    // while the stored position 1 would give Other 1.
    EXPECT_EQ(later.selected_device_index(0), 4) << "the stored name wins over the stored position";
}

TEST_F(audiomanager_test, a_missing_name_falls_back_to_positions_then_to_the_defaults) {
    config.set_string("/audiomanager/out/", "devicename_indexed", "Gone___KVNINDEX___0");
    config.set_int("/audiomanager/out/", "samplerate", 44100);
    // Within the list of three, so the stored position decides and B is opened.
    config.set_int("/audiomanager/out/", "device", 1);
    {
        kvn_audiomanager manager(config,
                                 std::make_unique<renaming_enumerator>(std::vector<std::string>{"A", "B", "C"}, 0));
        manager.start();
        EXPECT_EQ(manager.selected_device_index(0), 1);
        manager.stop();
    }
    // The name that was not found is replaced by the one of the device opened in its place.
    EXPECT_EQ(stored_name(), "B___KVNINDEX___0");
    config.set_string("/audiomanager/out/", "devicename_indexed", "Gone___KVNINDEX___0");
    // Beyond the list, so neither name nor position helps and the enumerator has no default to
    // offer.
    config.set_int("/audiomanager/out/", "device", 9);
    kvn_audiomanager manager(config, std::make_unique<renaming_enumerator>(std::vector<std::string>{"A", "B", "C"}, 0));
    manager.start();
    EXPECT_EQ(manager.selected_device_index(0), 2) << "no default device: the last of the list";
    // The input side, with nothing stored, ends at the last device by the same rule.
    EXPECT_EQ(manager.selected_device_index(1), 2);
}

TEST_F(audiomanager_test, input_only_streams_and_closed_queries) {
    kvn_audiomanager manager{config};
    manager.start();
    ASSERT_TRUE(manager.is_open());
    const double rate = manager.stream_samplerate();
    const int input = static_cast<int>(manager.input_devices().size()) - 1;
    ASSERT_GE(input, 0);
    // An output of -1 opens the input alone.
    ASSERT_EQ(manager.reopen_stream(-1, input, 44100, 0.05), 0);
    EXPECT_TRUE(manager.is_open());
    EXPECT_EQ(manager.device_count(), 0u) << "no mix channels without output";
    // The output side reports closed although the stream is open, so this value speaks for one
    // side and not for the whole stream.
    EXPECT_EQ(manager.selected_device_index(0), kvn_audiomanager::closed);
    EXPECT_EQ(manager.selected_device_index(1), input);
    EXPECT_EQ(rate, 44100.0);

    // From here on the queries about names, rates and latency answer empty or 0, though the device
    // lists are still filled.
    manager.close_stream();
    EXPECT_FALSE(manager.is_open());
    EXPECT_FALSE(manager.output_devices().empty()) << "the lists stay";
    EXPECT_TRUE(manager.device_names(0).empty());
    EXPECT_TRUE(manager.supported_samplerates(0, 0).empty());
    EXPECT_TRUE(manager.selected_device_name(0).empty());
    EXPECT_TRUE(manager.selected_device_indexed_name(1).empty());
    EXPECT_EQ(manager.stream_latency(0), 0.0);
    // A failed open gives an error code other than 0 and leaves the stream closed.
    EXPECT_NE(manager.reopen_stream(0, -1, 12345678, 0.05), 0) << "a rate the device refuses";
    EXPECT_FALSE(manager.is_open());
    // The text comes without a manager, so a code can be explained when nothing is open.
    EXPECT_FALSE(kvn_audiomanager::error_text(-9986).empty());
}

TEST_F(audiomanager_test, open_audio_off_leaves_portaudio_alone_and_no_device_reports_a002) {
    // Made before both managers, so the loop at the end sees the messages of either.
    kvn_test::log_recorder log;
    config.set_bool("/audiomanager/out/", "open_audio", false);
    {
        kvn_audiomanager manager{config};
        manager.start();
        EXPECT_FALSE(manager.is_open());
        EXPECT_TRUE(manager.output_devices().empty()) << "nothing was enumerated";
    }
    config.set_bool("/audiomanager/out/", "open_audio", true);
    {
        // An empty device list: the start has nothing to open.
        kvn_audiomanager manager(config, std::make_unique<renaming_enumerator>(std::vector<std::string>{}, 0));
        manager.start();
        EXPECT_FALSE(manager.is_open());
    }
    bool a002 = false;
    for (const kvn_test::log_record& record : log.records()) {
        a002 = a002 || record.text.find("A002: No default audio.") != std::string::npos;
        // A missing device is reported below error level, and so is everything else logged here.
        EXPECT_NE(record.level, wxLOG_Error) << record.text;
    }
    EXPECT_TRUE(a002);
}

// Plays a tone through a source, records what reaches the JACK port and looks for clicks and gaps
// in it. The time scale changes in mid-stream, and the check holds only if the recording covers
// that moment. The manager is stopped before the samples are judged, so a failed check leaves no
// stream running.
TEST_F(audiomanager_test, time_scaled_sound_goes_on_without_a_step_when_the_tempo_changer_switches_in) {
    using namespace std::chrono_literals;
    config.set_bool("/audiomanager/clips/", "use_audio_time_scale", true);
    // Set back by restart_startup() below, so that later tests find the flag as it was.
    end_startup();
    kvn_audiomanager manager{config};
    manager.start();
    kvn_jack_capture capture("kvn_audio_test_capture");
    ASSERT_TRUE(manager.is_open());
    ASSERT_TRUE(capture.ok() && capture.connect_first_output()) << "no capture of the stream's first port";
    // A 440 Hz tone at 8000 of 32768 on output 0, pushed as a decoder does:
    // a backlog of twelve blocks, then one block per block's time; from the
    // twentieth block on at time scale 0.95 (the changer switches in).
    constexpr int frames = 1024;
    constexpr double rate = 44100.0;
    // Full scale is 1 in the recording and 32768 in the pushed samples, so the tone's peak is
    // about 0.244.
    constexpr double amplitude = 8000.0 / 32768.0;
    constexpr double radians_per_frame = 2.0 * 3.14159265358979 * 440.0 / rate;
    // 36864 frames, about 0.84 s.
    constexpr std::size_t heard_frames = 36 * frames;
    kvn_audiosource_ref source = manager.make_source(static_cast<int>(rate), 2);
    // One entry for each mix channel; those left at -1 take nothing from the source.
    std::vector<int> routing(manager.channel_count(), -1);
    routing[0] = 0;
    // Counts on over all pushes, so that one block joins the next without a step of its own.
    std::size_t phase = 0;
    std::vector<std::int16_t> samples(2 * frames);
    const auto push = [&](double time_scale) {
        for (int f = 0; f < frames; ++f, ++phase) {
            const auto v = static_cast<std::int16_t>(32768.0 * amplitude * std::sin(radians_per_frame * phase));
            samples[2 * f] = v;
            samples[2 * f + 1] = v;
        }
        // The size is in bytes: 2048 samples, left and right together, make 4096.
        source->push(time_scale, 2, routing, static_cast<std::int32_t>(samples.size() * 2), samples.data(), 1.0);
    };
    // Armed before the first push, so that the start of the tone is in the recording.
    capture.arm(heard_frames);
    // Twelve blocks are about 280 ms of sound in hand, which covers late wake-ups of this thread.
    for (int i = 0; i < 12; ++i) push(1.0);
    const auto block_time = std::chrono::microseconds(static_cast<std::int64_t>(1e6 * frames / rate));
    auto next = std::chrono::steady_clock::now();
    // Ends as soon as the recording is there, or after 48 blocks, about 1.1 s, if it never comes.
    for (int i = 12; i < 60 && capture.recording().empty(); ++i) {
        push(i < 20 ? 1.0 : 0.95);
        // The deadline moves on by one block's time each round, so the time a push takes does not
        // add up.
        std::this_thread::sleep_until(next += block_time);
    }
    // Asked while the source is still held; it is released a few lines on.
    EXPECT_TRUE(static_cast<kvn_audiomixer_source*>(source.get())->tempo_changer_in_use());
    const std::vector<float> heard = capture.recording();
    // Goes before the reset, while the pointer is still good.
    manager.flag_source(source.get());
    source.reset();
    manager.stop();
    restart_startup();
    // A short recording would make the checks below pass on too little sound.
    ASSERT_EQ(heard.size(), heard_frames) << "the capture did not hear the whole stretch";
    // After the first block's rise: no step larger than the tone's steepest
    // (amplitude x radians per frame) with a margin for the changer's
    // overlaps, and the tone's level in every block (no fade of an underrun).
    const double steepest = amplitude * radians_per_frame;
    // The steepest step is 0.244 x 0.0627 = 0.0153, so up to about 0.023 is let through. The first
    // block is left out because the tone rises from silence there.
    for (std::size_t k = frames + 1; k < heard.size(); ++k)
        ASSERT_LE(std::abs(heard[k] - heard[k - 1]), 1.5 * steepest) << "a step at frame " << k;
    // A block holds about ten periods of 440 Hz, so both peaks occur in each. They may be 5 % off:
    // 0.232 to 0.256.
    for (std::size_t b = 1; b < heard.size() / frames; ++b) {
        const auto [low, high] = std::minmax_element(heard.begin() + static_cast<std::ptrdiff_t>(b * frames),
                                                     heard.begin() + static_cast<std::ptrdiff_t>((b + 1) * frames));
        EXPECT_NEAR(*high, amplitude, 0.05 * amplitude) << "block " << b;
        EXPECT_NEAR(*low, -amplitude, 0.05 * amplitude) << "block " << b;
    }
}

// Needs neither the JACK server nor a manager, hence no fixture.
TEST(audiomanager_clock, is_monotonic_with_or_without_a_stream) {
    const double first = kvn_audiomanager::clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double second = kvn_audiomanager::clock_ms();
    EXPECT_GE(first, 0.0);
    // One millisecond less than the sleep, for rounding; the upper limit is wide because a busy
    // machine may wake the thread late.
    EXPECT_GE(second - first, 19.0);
    EXPECT_LT(second - first, 2000.0);
    double last = second;
    for (int i = 0; i < 10000; ++i) {
        const double now = kvn_audiomanager::clock_ms();
        // Readings this close may be equal, but none may go back.
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
