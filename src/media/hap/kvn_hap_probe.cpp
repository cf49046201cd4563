/*
 * Decides whether a movie is playable in two passes, each opening the file for itself. The first
 * reads the codec tag of the first video stream and asks kvn_hap_codec whether it is supported;
 * the second reads that stream's first packet, compares its texture count and format with what the
 * tag implies, and unpacks texture 0 as a trial. The unpacked data is thrown away, as only success
 * matters.
 */
#include "media/hap/kvn_hap_probe.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

struct kvn_happ_input_closer {
    // The FFmpeg call nulls the pointer it is given, which here is just the by-value parameter.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using kvn_happ_input = std::unique_ptr<AVFormatContext, kvn_happ_input_closer>;

struct kvn_happ_packet_freer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

kvn_happ_input kvn_happ_open(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return nullptr;
    kvn_happ_input input(context);
    // A failure here is only logged, because the stream parameters may already be filled from the
    // container's header.
    if (avformat_find_stream_info(context, nullptr) < 0)
        KVN_INFO("ME014: Warning: cannot get HAP stream info in basic_hap_check()");
    return input;
}

int kvn_happ_video_stream(const AVFormatContext* context) {
    for (unsigned int i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return static_cast<int>(i);
    return -1;
}

// Spells the tag from its lowest byte up: 0x31706148 yields 0x48, 0x61, 0x70, 0x31, which reads
// "Hap1".
std::string kvn_happ_tag(std::uint32_t tag) {
    std::string out;
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((tag >> s) & 0xFF));
    return out;
}

// Rounds a size up to whole 4 x 4 blocks.
std::size_t kvn_happ_block_bytes(int width, int height, unsigned int format) {
    // For 1280 x 718 this is 320 x 180 = 57600 blocks, so 460800 bytes for DXT1 at 8 bytes a block
    // and twice that for the 16-byte formats.
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4);
    return blocks * (format == hap_format_rgb_dxt1 ? 8 : 16);
}

}  // namespace

kvn_hap_probe::kvn_hap_probe(kvn_hap_decode_pool& pool, kvn_hap_gl_support gl) : pool(pool), gl(gl) {}

bool kvn_hap_probe::basic_check(const std::string& path, std::string& codec) const {
    kvn_happ_input input = kvn_happ_open(path);
    if (!input) return false;
    const int video = kvn_happ_video_stream(input.get());
    if (video < 0) return false;
    // Set before the support test, so the caller gets the tag even when the answer is false.
    codec = kvn_happ_tag(input->streams[video]->codecpar->codec_tag);
    if (kvn_hap_codec::supported(codec, gl)) return true;
    // Movies with other codecs are an ordinary refusal and stay out of the log.
    if (codec.rfind("Hap", 0) == 0) KVN_INFO("ME018: HAP unknown codec:\n" + codec);
    return false;
}

bool kvn_hap_probe::probe_file(const std::string& path) const {
    std::string tag;
    if (!basic_check(path, tag)) return false;
    try {
        // Building the codec inside the try turns an exception from it into a refusal too.
        return probe_first_frame(path, kvn_hap_codec(tag));
    } catch (const std::exception& e) {
        KVN_INFO("Hap probe failed, exception in " + path + "\n" + e.what());
        return false;
    }
}

bool kvn_hap_probe::probe_first_frame(const std::string& path, const kvn_hap_codec& codec) const {
    kvn_happ_input input = kvn_happ_open(path);
    if (!input) return false;
    const int video = kvn_happ_video_stream(input.get());
    const std::unique_ptr<AVPacket, kvn_happ_packet_freer> packet(av_packet_alloc());
    if (!packet) throw std::runtime_error("no packet");
    bool found = false;
    while (!found && av_read_frame(input.get(), packet.get()) >= 0) {
        found = packet->stream_index == video;
        // Packets of other streams are released before the next read; the matching one stays
        // referenced, since its data is used below.
        if (!found) av_packet_unref(packet.get());
    }
    if (!found) return false;
    const auto size = static_cast<std::uint32_t>(packet->size);
    int count = 0;
    if (HapGetFrameTextureCount(packet->data, size, &count) != hap_result_ok || count != codec.texture_count()) {
        KVN_INFO("Hap probe failed, HapGetFrameTextureCount error in " + path);
        return false;
    }
    unsigned int format = 0;
    // Only texture 0 is checked and unpacked, even when the frame holds two.
    if (hap_get_frame_texture_format(packet->data, size, 0, &format) != hap_result_ok ||
        format != codec.probe_texture_format()) {
        KVN_INFO("Hap probe failed, unsupported texture format in " + path);
        return false;
    }
    const AVCodecParameters* parameters = input->streams[video]->codecpar;
    std::vector<std::uint8_t> scratch(
        kvn_happ_block_bytes(parameters->width, parameters->height, codec.upload_format()));
    std::size_t used = 0;
    if (HapDecode(packet->data, size, 0, &kvn_hap_decode_pool::hap_decode_chunks_in_pool, &pool, scratch.data(),
                  scratch.size(), &used, &format) != hap_result_ok) {
        KVN_INFO("Hap probe failed, HapDecode error in " + path);
        return false;
    }
    return true;
}
