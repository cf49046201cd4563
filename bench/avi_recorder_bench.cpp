// The AVI recorder, two ratios in one run:
// - the GUI thread's share: feed (one copy of a 1920 x 1080 frame of 4-byte
//   pixels under the frame lock) against a memcpy of the same bytes, taken
//   in turns while the recording runs; goal: at most 1.3 x;
// - the recorder's sustained rate for uncompressed 1280 x 720 frames
//   (frames fed in fixed frame times, so none is lost: the hand-over, the
//   conversion to 24-bit rows on the conversion thread and the muxing on
//   the muxing thread) against libavformat muxing the same 24-bit frames
//   into an AVI file in a plain loop; goal: at most 1.2 x.
// Medians of 5 rounds. Files go to a throw-away folder in /tmp.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "kvn_bench_home.h"
#include "media/avi/avi_bitmap_info.h"
#include "render/kvn_render_avirecorder.h"

namespace {

using bench_clock = std::chrono::steady_clock;

struct uncompressed_chooser : avi_compression_chooser {
    std::optional<avi_codec> choose_compression() override { return avi_codec::uncompressed; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ms_since(bench_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

std::vector<std::uint8_t> camera_frame(int width, int height) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 31 >> 3);
    return frame;
}

// Milliseconds a feed of a 1920 x 1080 frame takes, and a memcpy of it.
std::pair<double, double> feed_against_memcpy(const std::string& folder) {
    const int width = 1920;
    const int height = 1080;
    const int frames = 60;
    const std::vector<std::uint8_t> frame = camera_frame(width, height);
    std::vector<std::uint8_t> target(frame.size());
    uncompressed_chooser chooser;
    std::vector<double> feeds, copies;
    for (int round = 0; round < 5; ++round) {
        kvn_render_avirecorder recorder;
        if (recorder.start(folder + "/feed.avi", width, height, 30, chooser) != 0) return {0, 0};
        // Alternately, so that both see the recorder's threads at work alike.
        double feed_ms = 0;
        double copy_ms = 0;
        for (int n = 0; n < frames; ++n) {
            auto start = bench_clock::now();
            recorder.feed(frame.data(), frame.size(), width, height, false);
            feed_ms += ms_since(start);
            start = bench_clock::now();
            std::memcpy(target.data(), frame.data(), frame.size());
            asm volatile("" : : "r"(target.data()) : "memory");
            copy_ms += ms_since(start);
        }
        recorder.stop();
        feeds.push_back(feed_ms / frames);
        copies.push_back(copy_ms / frames);
    }
    return {median(feeds), median(copies)};
}

// Milliseconds per frame of libavformat muxing 24-bit frames in a loop.
double plain_muxing(const std::string& file, int width, int height, int frames) {
    const avi_bitmap_info info = avi_bitmap_info::rgb24(width, height);
    const std::vector<std::uint8_t> frame(info.image_size, 0x5A);
    AVFormatContext* context = nullptr;
    avformat_alloc_output_context2(&context, nullptr, "avi", file.c_str());
    AVStream* stream = avformat_new_stream(context, nullptr);
    stream->time_base = AVRational{1, 30};
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream->codecpar->format = AV_PIX_FMT_BGR24;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->codecpar->bits_per_coded_sample = 24;
    avio_open(&context->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (avformat_write_header(context, nullptr) < 0) return 0;
    AVPacket* packet = av_packet_alloc();
    const auto start = bench_clock::now();
    for (int n = 0; n < frames; ++n) {
        packet->data = const_cast<std::uint8_t*>(frame.data());
        packet->size = static_cast<int>(frame.size());
        packet->pts = packet->dts = n;
        packet->duration = 1;
        packet->flags = AV_PKT_FLAG_KEY;
        packet->stream_index = 0;
        av_packet_rescale_ts(packet, AVRational{1, 30}, stream->time_base);
        av_write_frame(context, packet);
    }
    av_write_trailer(context);
    const double per_frame = ms_since(start) / frames;
    av_packet_free(&packet);
    avio_closep(&context->pb);
    avformat_free_context(context);
    return per_frame;
}

// Milliseconds per frame the recorder's threads sustain.
double recorder_rate(const std::string& file, int width, int height, int frames) {
    const std::vector<std::uint8_t> frame = camera_frame(width, height);
    uncompressed_chooser chooser;
    kvn_render_avirecorder recorder;
    if (recorder.start(file, width, height, 30, chooser) != 0) return 0;
    // The first fixed-frame-time feed waits for a write that never came.
    recorder.feed(frame.data(), frame.size(), width, height, false);
    while (recorder.written_frames() < 1 && !recorder.write_failed()) std::this_thread::yield();
    const auto start = bench_clock::now();
    for (int n = 0; n < frames; ++n) recorder.feed(frame.data(), frame.size(), width, height, true);
    while (recorder.written_frames() < frames + 1 && !recorder.write_failed()) std::this_thread::yield();
    const double per_frame = ms_since(start) / frames;
    recorder.stop();
    // A failed write ends the recording: no rate.
    return recorder.write_failed() ? 0 : per_frame;
}

}  // namespace

int main() {
    throwaway_home home("kvn_bench_avi");
    if (!home.ok()) return 2;
    const std::string folder = std::getenv("HOME");
    const auto [feed, copy] = feed_against_memcpy(folder);
    std::vector<double> recorder, plain;
    for (int round = 0; round < 5; ++round) {
        plain.push_back(plain_muxing(folder + "/plain.avi", 1280, 720, 120));
        recorder.push_back(recorder_rate(folder + "/recorder.avi", 1280, 720, 120));
        std::filesystem::remove(folder + "/plain.avi");
        std::filesystem::remove(folder + "/recorder.avi");
    }
    if (feed <= 0 || median(recorder) <= 0 || median(plain) <= 0) {
        std::fprintf(stderr, "a recording could not be made\n");
        return 2;
    }
    const double feed_ratio = feed / copy;
    const double write_ratio = median(recorder) / median(plain);
    std::printf("feed of a 1920 x 1080 frame: %.3f ms; memcpy: %.3f ms; ratio %.2f (goal at most 1.3)\n", feed, copy,
                feed_ratio);
    std::printf(
        "recorder threads, uncompressed 1280 x 720: %.3f ms a frame; plain muxing: %.3f ms; ratio %.2f (goal at "
        "most 1.2)\n",
        median(recorder), median(plain), write_ratio);
    return feed_ratio <= 1.3 && write_ratio <= 1.2 ? 0 : 1;
}
