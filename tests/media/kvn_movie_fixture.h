// Movie decoder tests: small movies made with the ffmpeg command at test
// time, a clip position the test sets (fake kvn_syncmaster), an audio
// output that counts what the decoder pushes, and a GL window whose thread
// plays the GUI thread (it takes the textures, as the display does).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "media/kvn_syncmaster.h"
#include "media/textures/kvn_streamtexture.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"

namespace kvn_movie_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int movie_width = 64;
constexpr int movie_height = 48;
constexpr int movie_frames = 50;  // 2 s at 25 frames a second

inline void make_movies(const fs::path& folder) {
    const auto at = [&](const char* name) { return (folder / name).string(); };
    const auto ffmpeg = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        kvn_ffmpeg_test::run_program(all);
    };
    const std::vector<std::string> picture = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=2"};
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Planar 4:2:0 H.264 without B-frames, and packed RGB pictures (PNG keeps them packed).
    ffmpeg(with(picture, {"-c:v", "libx264", "-bf", "0", "-g", "12", "-pix_fmt", "yuv420p", at("planar.mp4")}));
    ffmpeg(with(picture, {"-c:v", "png", "-pix_fmt", "rgb24", at("packed.mov")}));
    // Sound alone, and a movie with sound.
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:a", "pcm_s16le",
            at("sound.wav")});
    ffmpeg(with(picture, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264",
                          "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-shortest", at("sound.mp4")}));
    // A movie whose second half is missing (its index, at the start, still
    // names every frame): reading runs into the cut.
    ffmpeg(with(picture,
                {"-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", "-movflags", "+faststart", at("whole.mp4")}));
    fs::copy_file(at("whole.mp4"), at("truncated.mp4"));
    fs::resize_file(at("truncated.mp4"), fs::file_size(at("whole.mp4")) / 2);
    // What ffmpeg itself decodes: every frame as raw planes or BGRA rows.
    ffmpeg({"-i", at("planar.mp4"), "-f", "rawvideo", "-pix_fmt", "yuv420p", at("planar.yuv")});
    ffmpeg({"-i", at("packed.mov"), "-f", "rawvideo", "-pix_fmt", "bgra", at("packed.bgra")});
}

// The folder of the movies, made once per build (shared by test processes).
inline const fs::path& movie_folder() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_movie_media_v2", "packed.bgra", make_movies);
    return folder;
}

inline std::string movie(const char* name) { return (movie_folder() / name).string(); }

inline std::vector<unsigned char> read_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The clip position the decoder follows; the test sets it.
class fake_clip : public kvn_syncmaster {
public:
    double update_audio_level() override { return level.load(); }
    void get_sync_position(double& time_ms, double& jump_ms, double& frame) override {
        time_ms = time.load();
        jump_ms = jump.load();
        frame = frame_position.load();
        ++asked;
    }
    // Plays at speed 1: time and frame of that moment (25 frames a second).
    void set_time(double ms) {
        time.store(ms);
        frame_position.store(ms * 25.0 / 1000.0);
    }

    std::atomic<double> time{0.0};
    std::atomic<double> jump{-1.0};
    std::atomic<double> frame_position{0.0};
    std::atomic<double> level{0.5};
    std::atomic<int> asked{0};
};

// What a counting source received.
struct push_record {
    double tempo = 0.0;
    int channels = 0;
    std::vector<int> mapping;
    std::int32_t bytes = 0;
    double level = 0.0;
};

class counting_source final : public kvn_audiosource {
public:
    using kvn_audiosource::kvn_audiosource;
    void push(double tempo, int channels, const std::vector<int>& mapping, std::int32_t bytes, const std::int16_t*,
              double level) override {
        std::scoped_lock lock(records_lock);
        records.push_back({tempo, channels, mapping, bytes, level});
    }
    std::int64_t queued_bytes() const override { return queued.load(); }

    std::vector<push_record> take_records() {
        std::scoped_lock lock(records_lock);
        return std::exchange(records, {});
    }
    // Interleaved samples pushed so far (records kept).
    std::int64_t pushed_samples() {
        std::scoped_lock lock(records_lock);
        std::int64_t sum = 0;
        for (const push_record& record : records) sum += record.bytes / 2;
        return sum;
    }

    std::atomic<std::int64_t> queued{0};

private:
    std::mutex records_lock;
    std::vector<push_record> records;
};

class counting_output final : public kvn_audio_output {
public:
    double stream_latency(int side) override { return side == 1 ? 0.5 : latency; }
    double stream_samplerate() override { return 44100.0; }
    void reset_source(kvn_audiosource* source) override {
        if (source == made.load()) ++resets;
    }
    void flag_source(kvn_audiosource* source) override {
        if (source == made.load()) ++flags;
    }
    kvn_audiosource_ref make_source(int sample_rate, int channel_count) override {
        auto* source = new counting_source(sample_rate, channel_count);
        source->add_ref();  // the test's own reference, given back at the end
        {
            const std::lock_guard guard(made_lock);
            every_made.push_back(source);
        }
        made.store(source);
        return kvn_audiosource_ref(source);
    }
    ~counting_output() override {
        for (counting_source* source : every_made) source->release();
    }

    double latency = 0.05;
    std::atomic<counting_source*> made{nullptr};  // the last one made
    std::mutex made_lock;
    std::vector<counting_source*> every_made;  // guarded by made_lock
    std::atomic<int> resets{0};
    std::atomic<int> flags{0};
};

class decoder_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        create_shared_textures();
        movie_folder();
        output = std::make_shared<counting_output>();
    }

    void TearDown() override {
        for (std::shared_ptr<t_decoder>& decoder : decoders) {
            if (decoder) decoder->stop();
        }
        decoders.clear();
        EXPECT_TRUE(nothing_left_within(3s)) << left_over();
        pool_test::TearDown();
    }

    t_decoder& start(const char* name, bool planar) {
        auto core = std::make_unique<kvn_ffmpeg_decoder_core>(movie(name));
        decoders.push_back(t_decoder::create(std::move(core), planar, output));
        EXPECT_TRUE(decoders.back()) << name;
        return *decoders.back();
    }

    void stop(t_decoder& decoder) {
        decoder.stop();
        for (std::shared_ptr<t_decoder>& held : decoders)
            if (held.get() == &decoder) held.reset();
    }

    // Takes textures as the display does (GUI thread) until the condition
    // holds or the time is over.
    static bool play_until(t_decoder& decoder, const fake_clip& clip, const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = 3s, int distance = 60) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            decoder.get_texture(static_cast<int>(clip.frame_position.load() + 0.5), distance);
            if (condition()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return condition();
    }

    static void play_for(t_decoder& decoder, const fake_clip& clip, std::chrono::milliseconds time) {
        play_until(
            decoder, clip, [] { return false; }, time);
    }

    static bool nothing_left() {
        return t_decoder::live_count() == 0 && t_decoder::live_unpacker_count() == 0 &&
               kvn_ffmpeg_decoder_core::live_count() == 0 && kvn_streamtexture::live_count() == 0;
    }

    static bool nothing_left_within(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!nothing_left() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
        return nothing_left();
    }

    static std::string left_over() {
        return "decoders " + std::to_string(t_decoder::live_count()) + ", unpackers " +
               std::to_string(t_decoder::live_unpacker_count()) + ", cores " +
               std::to_string(kvn_ffmpeg_decoder_core::live_count()) + ", stream textures " +
               std::to_string(kvn_streamtexture::live_count());
    }

    counting_source& source() { return *output->made.load(); }

    fake_clip clip;  // outlives the decoders (stopped in TearDown)
    std::shared_ptr<counting_output> output;
    std::vector<std::shared_ptr<t_decoder>> decoders;
};

}  // namespace kvn_movie_test
