// The decoding core over media made with the ffmpeg command: open outcomes,
// stream choice, frame counts and durations against ffprobe, seeks, the
// packet ring and sound at the output rate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>
#include <fstream>
#include <string>

#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/kvn_ffmpeg_fixtures.h"

extern "C" {
#include <libavcodec/packet.h>
}

using kvn_ffmpeg_test::media;
namespace code = kvn_ffmpeg_code;

namespace {

struct open_case {
    const char* file;
    kvn_ffmpeg_result result;
    bool video;
    bool audio;
};

// Counts the frames decode_next_video delivers from the current one on
// until the end (the current frame included).
int frames_to_end(kvn_ffmpeg_decoder_core& core) {
    int frames = 1;
    kvn_ffmpeg_result result;
    while ((result = core.decode_next_video()) == code::ok) ++frames;
    EXPECT_EQ(result, code::video_end);
    return frames;
}

}  // namespace

TEST(FfmpegCore, OpenOutcomesAndStreamChoice) {
    const open_case cases[] = {
        {"movie.mp4", code::ok, true, true},
        {"stereo48k.wav", code::ok, false, true},
        {"cover.mp3", code::ok, false, true},  // the cover picture is no video
        {"coveronly.mp4", code::no_video_stream, false, false},
        {"raw.h264", code::ok, true, false},
        {"notmedia.txt", code::file_open, false, false},
        {"missing.mp4", code::file_open, false, false},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.file);
        kvn_ffmpeg_decoder_core core(media(c.file));
        EXPECT_EQ(core.open(), c.result);
        EXPECT_EQ(core.has_video(), c.video);
        EXPECT_EQ(core.has_audio(), c.audio);
        if (c.result != code::ok) {
            EXPECT_EQ(core.decode_next_video(), code::not_initialized);
            EXPECT_EQ(core.close(), code::not_initialized);
            continue;
        }
        EXPECT_EQ(core.open(), code::already_initialized);
        EXPECT_EQ(core.video_width(), c.video ? 64 : 0);
        EXPECT_EQ(core.close(), code::ok);
        EXPECT_EQ(core.video_width(), 0);
        EXPECT_EQ(core.frame_rate(), -1.0);
    }
}

TEST(FfmpegCore, ResultTexts) {
    const std::pair<kvn_ffmpeg_result, const char*> texts[] = {{0, "Ok"},
                                                               {2, "Format is not supported"},
                                                               {3, "No video stream found"},
                                                               {5, "Video end reached"},
                                                               {11, "Not initialized"},
                                                               {13, "File open error"},
                                                               {14, "Incorrect arguments"},
                                                               {18, "No frame"},
                                                               {19, "Unknown error"}};
    for (const auto& [value, text] : texts) EXPECT_STREQ(kvn_ffmpeg_result_text(value), text) << value;
}

TEST(FfmpegCore, CodecNamesRatesAndSound) {
    kvn_ffmpeg_decoder_core core(media("movie.mp4"));
    ASSERT_EQ(core.open(), code::ok);
    std::string video = "unchanged", audio = "unchanged";
    core.get_video_codec_name(video);
    core.get_audio_codec_name(audio);
    EXPECT_EQ(video, "h264");
    EXPECT_EQ(audio, "aac");
    EXPECT_DOUBLE_EQ(core.frame_rate(), 25.0);
    EXPECT_EQ(core.frames_from_ms(1000), 25u);
    EXPECT_EQ(core.frames_from_ms(59), 1u);  // rounded to the nearest frame
    EXPECT_EQ(core.ms_from_frames(50), 2000);
    EXPECT_EQ(core.audio_sample_rate(), 48000);
    EXPECT_EQ(core.audio_channels(), 2);
    EXPECT_EQ(core.duration_state(), code::not_initialized);

    kvn_ffmpeg_decoder_core sound(media("stereo48k.wav"));
    ASSERT_EQ(sound.open(), code::ok);
    std::string none = "unchanged";
    sound.get_video_codec_name(none);
    EXPECT_EQ(none, "unchanged");
    EXPECT_EQ(sound.get_video_codec_context(), nullptr);
}

// Every frame ffprobe counts is delivered, the decoder's delayed frames
// (B-frames) included, before the end is answered; the durations agree.
TEST(FfmpegCore, FrameCountsAndDurationsMatchTheProbe) {
    for (const char* file : {"movie.mp4", "raw.h264"}) {
        SCOPED_TRACE(file);
        const int probed = std::stoi(kvn_ffmpeg_test::probe(media(file), "stream=nb_read_frames"));
        kvn_ffmpeg_decoder_core core(media(file));
        ASSERT_EQ(core.open(), code::ok);
        ASSERT_EQ(core.decode_next_video(), code::ok);
        EXPECT_EQ(core.duration_state(), code::ok);
        // A file without a stated length was read to its end to measure it:
        // the seek to the start brings the input back.
        ASSERT_EQ(core.seek_ms(0), code::ok);
        EXPECT_EQ(frames_to_end(core), probed);
        const double frame_ms = 1000.0 / core.frame_rate();
        EXPECT_NEAR(static_cast<double>(core.duration_ms()), probed * frame_ms, frame_ms + 1);
        AVFrame* last = nullptr;
        core.take_decoded_frame(&last);
        EXPECT_EQ(last, nullptr);
    }
}

TEST(FfmpegCore, VideoSeeks) {
    kvn_ffmpeg_decoder_core core(media("movie.mp4"));
    ASSERT_EQ(core.open(), code::ok);
    ASSERT_EQ(core.decode_next_video(), code::ok);
    ASSERT_EQ(core.current_ms(), 0);
    // A move within half a frame is ignored; targets past the end are refused.
    EXPECT_EQ(core.seek_ms(19), code::ok);
    EXPECT_EQ(core.current_ms(), 0);
    EXPECT_EQ(core.seek_ms(core.duration_ms() + 1), code::incorrect_arguments);
    EXPECT_EQ(core.current_ms(), 0);
    // Key frames every 480 ms: a seek lands on the first frame after the
    // demultiplexer's key frame, within one key-frame distance of the target.
    for (const std::int64_t target : {1000, 500, 1900, 100}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(core.seek_ms(target), code::ok);
        EXPECT_LE(std::abs(core.current_ms() - target), 480);
    }
    // Seeking near the end and reading on ends with the end, not a spin.
    EXPECT_EQ(core.seek_forward(core.duration_ms() + 5000), code::video_end);
    EXPECT_EQ(core.seek_ms(0), code::ok);
    EXPECT_EQ(core.seek_accurate(1240), code::ok);
    EXPECT_LE(std::abs(core.current_ms() - 1240), 20);
    EXPECT_EQ(core.step_back(), code::ok);
    EXPECT_LE(std::abs(core.current_ms() - 1200), 480);
}

TEST(FfmpegCore, SoundOnlySeeksUseOneSample) {
    kvn_ffmpeg_decoder_core core(media("stereo48k.wav"));
    ASSERT_EQ(core.open(), code::ok);
    ASSERT_EQ(core.decode_next_audio(), code::ok);
    EXPECT_EQ(core.duration_ms(), 1500);
    const std::int64_t start = core.current_ms();
    EXPECT_EQ(core.seek_ms(start), code::ok);
    EXPECT_EQ(core.current_ms(), start);
    EXPECT_EQ(core.seek_ms(1600), code::incorrect_arguments);
    EXPECT_EQ(core.seek_ms(700), code::ok);
    // The landing packet starts at or just past the target (packets of the
    // sound file are shorter than 100 ms).
    EXPECT_GE(core.current_ms(), 700);
    EXPECT_LE(core.current_ms(), 800);
    EXPECT_EQ(core.decode_next_audio(), code::ok);
    EXPECT_EQ(core.seek_audio_forward(1300), code::ok);
    EXPECT_GE(core.current_ms(), 1300);
    // A target behind the last packet's start reads to the end and stops.
    EXPECT_EQ(core.seek_audio_forward(1499), code::video_end);
    EXPECT_EQ(core.seek_audio_forward(1501), code::incorrect_arguments);
}

// Sound leaves the core at the output rate with its channels unchanged.
TEST(FfmpegCore, SoundAtTheOutputRate) {
    struct sound_case {
        const char* file;
        int output_rate;
        int channels;
        double seconds;
    };
    const sound_case cases[] = {{"stereo48k.wav", 44100, 2, 1.5},
                                {"mono22k.flac", 44100, 1, 1.0},
                                {"stereo48k.wav", 32000, 2, 1.5},
                                {"movie.mp4", 44100, 2, 2.0}};
    // The rate is process-wide: put it back whatever happens.
    struct rate_restorer {
        ~rate_restorer() { kvn_set_audio_output_rate(44100); }
    } restore;
    for (const sound_case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.output_rate));
        kvn_set_audio_output_rate(c.output_rate);
        kvn_ffmpeg_decoder_core core(media(c.file));
        ASSERT_EQ(core.open(), code::ok);
        EXPECT_EQ(core.audio_channels(), c.channels);
        double bytes = 0;
        kvn_ffmpeg_result result;
        while ((result = core.decode_next_audio()) == code::ok) bytes += core.get_audio_bytes();
        EXPECT_EQ(result, code::video_end);
        const double seconds = bytes / 2 / c.channels / c.output_rate;
        EXPECT_NEAR(seconds, c.seconds, 0.05);
    }
}

TEST(FfmpegCore, PacketRingDropsTheOldestWhenFull) {
    PacketBuffer ring;
    AVPacket* packet = av_packet_alloc();
    for (int i = 0; i < 301; ++i) {
        ASSERT_EQ(av_new_packet(packet, 4), 0);
        packet->pts = i;
        EXPECT_EQ(ring.push(packet), i == 300) << i;
        EXPECT_EQ(packet->size, 0);  // the ring took it over
    }
    EXPECT_EQ(ring.count(), 300u);
    EXPECT_EQ(ring.front()->pts, 1);
    AVPacket* oldest = ring.pop();
    EXPECT_EQ(oldest->pts, 1);
    av_packet_free(&oldest);
    ring.pop_discard();
    EXPECT_EQ(ring.front()->pts, 3);
    EXPECT_EQ(ring.count(), 298u);
    ring.clear();
    EXPECT_EQ(ring.count(), 0u);
    EXPECT_EQ(ring.front(), nullptr);
    EXPECT_EQ(ring.pop(), nullptr);
    av_packet_free(&packet);
}

// A playlist file may name network addresses; the core reads local files
// only and never connects.
TEST(FfmpegCore, PlaylistCannotReachTheNetwork) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/segment.ts";
    const std::string playlist =
        (kvn_ffmpeg_test::media_folder() / ("net" + std::to_string(::getpid()) + ".m3u8")).string();
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" << url << "\n#EXT-X-ENDLIST\n";

    kvn_ffmpeg_decoder_core core(playlist);
    const kvn_ffmpeg_result result = core.open();
    if (result == code::ok) {
        EXPECT_NE(core.decode_next_video(), code::ok);
    }
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0);  // nobody knocked
    ::close(listener);
    std::filesystem::remove(playlist);
}
