// HAP movies made by the ffmpeg command, read packet by packet: the texture
// blocks do not depend on how the encoder chunked or compressed them, and the
// blocks decoded on the processor match ffmpeg's own RGBA decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/hap/kvn_hap_frame.h"
#include "media/kvn_ffmpeg_fixtures.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

// Checks HAP decoding against movies that ffmpeg encodes from a test pattern. hapm_read takes a
// movie apart into packets and lets HapDecode turn each one into compressed texture blocks. One
// test compares these blocks across chunk counts and compressors. The other expands them to RGBA
// with hapm_pixels and compares them with raw frames that ffmpeg decoded. Both get their files
// through hapm_folder, and the size and frame count here must agree with the literals in
// hapm_make's ffmpeg arguments.
constexpr int hapm_width = 64, hapm_height = 48, hapm_frames = 3;

struct hapm_variant {
    const char* format;  // the encoder's -format
    const char* chunks;
    const char* compressor;
};

// The name is the only link between the movie hapm_make writes and the one a test opens: {"hap",
// "4", "snappy"} gives hap_4_snappy.mov in both places.
std::string hapm_name(const hapm_variant& v) {
    return std::string(v.format) + "_" + v.chunks + "_" + v.compressor + ".mov";
}

// Three formats, three chunk counts and two compressors make 18 variants, built on the first call
// and kept for the rest of the run.
const std::vector<hapm_variant>& hapm_variants() {
    static const std::vector<hapm_variant> all = [] {
        std::vector<hapm_variant> out;
        for (const char* format : {"hap", "hap_alpha", "hap_q"})
            for (const char* chunks : {"1", "4", "8"})
                for (const char* compressor : {"none", "snappy"}) out.push_back({format, chunks, compressor});
        return out;
    }();
    return all;
}

void hapm_make(const fs::path& folder) {
    const std::vector<std::string> quiet = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    for (const hapm_variant& v : hapm_variants()) {
        std::vector<std::string> args = quiet;
        for (const char* a : {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "3", "-c:v", "hap",
                              "-format", v.format, "-chunks", v.chunks, "-compressor", v.compressor})
            args.emplace_back(a);
        args.push_back((folder / hapm_name(v)).string());
        kvn_ffmpeg_test::run_program(args);
    }
    // One raw decode per format is enough, taken from the movie with one chunk and no compressor.
    // It reads files from the loop above, so it has to come second.
    for (const char* format : {"hap", "hap_alpha", "hap_q"}) {
        std::vector<std::string> args = quiet;
        for (const std::string& a :
             {std::string("-i"), (folder / hapm_name({format, "1", "none"})).string(), std::string("-f"),
              std::string("rawvideo"), std::string("-pix_fmt"), std::string("rgba")})
            args.push_back(a);
        args.push_back((folder / (std::string(format) + ".rgba")).string());
        kvn_ffmpeg_test::run_program(args);
    }
}

const fs::path& hapm_folder() {
    static const fs::path folder = kvn_ffmpeg_test::shared_media_folder("kvn_hap_movies_v1", "hap_q.rgba", hapm_make);
    return folder;
}

// Holds the largest count since the last reset. It only grows by itself, so a test must set it to
// 0 before each movie it wants to measure.
unsigned int hapm_chunks_seen = 0;

// Runs the chunks one after another on the calling thread, so all of them are done on return and
// the plain global above needs no lock.
void hapm_serial_callback(hap_chunk_function function, void* chunks, unsigned int count, void*) {
    hapm_chunks_seen = std::max(hapm_chunks_seen, count);
    for (unsigned int i = 0; i < count; ++i) function(chunks, i);
}

// The defaulted comparison covers the format and every block byte, which lets a whole movie be
// compared with one EXPECT_EQ on vectors.
struct hapm_texture {
    unsigned int format = 0;
    std::vector<std::uint8_t> blocks;
    bool operator==(const hapm_texture&) const = default;
};

// The first texture of every video packet of the movie.
std::vector<hapm_texture> hapm_read(const fs::path& file) {
    AVFormatContext* context = nullptr;
    // ASSERT macros need a function returning void, so a failed open is recorded here and an empty
    // list goes back to the caller.
    EXPECT_EQ(avformat_open_input(&context, file.c_str(), nullptr, nullptr), 0) << file;
    if (context == nullptr) return {};
    avformat_find_stream_info(context, nullptr);
    std::vector<hapm_texture> out;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            hapm_texture t;
            // Two bytes per pixel, 6144 in all, is more than either block size needs: DXT1 fills
            // 1536 bytes and DXT5 3072. The buffer is cut to the used size afterwards, so the
            // spare zeros never enter a comparison.
            t.blocks.resize(hapm_width * hapm_height * 2);
            std::size_t used = 0;
            EXPECT_EQ(HapDecode(packet->data, std::uint32_t(packet->size), 0, &hapm_serial_callback, nullptr,
                                t.blocks.data(), t.blocks.size(), &used, &t.format),
                      hap_result_ok)
                << file;
            t.blocks.resize(used);
            out.push_back(std::move(t));
        }
        // Drops the packet's data before the next read, for packets of other streams too.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return out;
}

using hapm_rgba = std::array<int, 4>;

// Widens 5 and 6 bits to 8 by repeating the high bits at the bottom, so full scale stays full: red
// 31 becomes 255, red 16 becomes 132 and green 32 becomes 130.
hapm_rgba hapm_565(std::uint16_t c) {
    const int r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

// Colours of a DXT colour block; `four` forces the four-colour mode (DXT5).
void hapm_colour_block(const std::uint8_t* block, bool four, std::array<hapm_rgba, 16>& out) {
    const std::uint16_t c0 = std::uint16_t(block[0] | block[1] << 8), c1 = std::uint16_t(block[2] | block[3] << 8);
    std::array<hapm_rgba, 4> palette{hapm_565(c0), hapm_565(c1), {}, {}};
    for (int k = 0; k < 3; ++k) {
        // The order of the two end colours selects the mode. With c0 = 0xF800 and c1 = 0x001F the
        // four-colour branch gives (170, 0, 85) and (85, 0, 170); swapped and not forced, entry 2
        // is the midpoint and entry 3 transparent black.
        if (four || c0 > c1) {
            palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
            palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
        } else {
            palette[2][k] = (palette[0][k] + palette[1][k]) / 2;
            palette[3][k] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = (four || c0 > c1) ? 255 : 0;
    // The last byte is widened before the shift, because 128 or more shifted by 24 does not fit a
    // signed int. Each texel takes two bits, the first texel the lowest.
    const std::uint32_t bits = std::uint32_t(block[4] | block[5] << 8 | block[6] << 16) | std::uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

// Replaces only the alpha of texels that are already filled, so it must run after
// hapm_colour_block, which overwrites all four channels.
void hapm_alpha_block(const std::uint8_t* block, std::array<hapm_rgba, 16>& out) {
    const int a0 = block[0], a1 = block[1];
    std::array<int, 8> palette{a0, a1};
    for (int i = 1; i < 7; ++i) {
        // With a0 = 255 and a1 = 0 six steps lie between the ends, from 218 down to 36. With a0 =
        // 0 and a1 = 255 there are four, 51 to 204, and the last two entries become 0 and 255.
        if (a0 > a1)
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        else if (i < 5)
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    }
    if (a0 <= a1) {
        palette[6] = 0;
        palette[7] = 255;
    }
    // The 16 three-bit indices fill 48 bits and cross byte borders (texel 2 uses bits 6 to 8), so
    // they are gathered in one 64-bit value first.
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = palette[(bits >> (3 * i)) & 7];
}

// Red and green hold Co and Cg around a centre of 128, blue the factor they were scaled by, alpha
// the luma. For {132, 130, 0, 160} the factor is 1, Co is 4/255 and Cg 2/255, which gives {162,
// 162, 154, 255}.
hapm_rgba hapm_ycocg(const hapm_rgba& c) {
    const double scale = (c[2] / 255.0) * (255.0 / 8.0) + 1.0;
    const double co = (c[0] / 255.0 - 0.5 * 256.0 / 255.0) / scale;
    const double cg = (c[1] / 255.0 - 0.5 * 256.0 / 255.0) / scale;
    const double y = c[3] / 255.0;
    const auto level = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return {level(y + co - cg), level(y + cg), level(y - co - cg), 255};
}

std::vector<std::uint8_t> hapm_pixels(const hapm_texture& t) {
    std::vector<std::uint8_t> out(hapm_width * hapm_height * 4);
    const bool dxt1 = t.format == hap_format_rgb_dxt1;
    const std::size_t block_bytes = dxt1 ? 8 : 16;
    std::array<hapm_rgba, 16> texels;
    for (int by = 0; by < hapm_height / 4; ++by)
        for (int bx = 0; bx < hapm_width / 4; ++bx) {
            const std::uint8_t* block = t.blocks.data() + (by * (hapm_width / 4) + bx) * block_bytes;
            // A 16-byte block keeps its alpha half first and its colour half in the last 8 bytes;
            // a DXT1 block is the colour half alone.
            hapm_colour_block(dxt1 ? block : block + 8, !dxt1, texels);
            if (!dxt1) hapm_alpha_block(block, texels);
            for (int i = 0; i < 16; ++i) {
                const hapm_rgba c = t.format == hap_format_ycocg_dxt5 ? hapm_ycocg(texels[i]) : texels[i];
                // Texel 6 of the block at bx = 2, by = 1 lies in row 5, column 10, so its bytes
                // start at (5 * 64 + 10) * 4 = 1320.
                std::uint8_t* p = out.data() + ((by * 4 + i / 4) * hapm_width + bx * 4 + i % 4) * 4;
                for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(c[k]);
            }
        }
    return out;
}

}  // namespace

TEST(HapMovieFrames, BlocksDoNotDependOnChunksOrCompressor) {
    const fs::path& folder = hapm_folder();
    for (const char* format : {"hap", "hap_alpha", "hap_q"}) {
        const std::vector<hapm_texture> reference = hapm_read(folder / hapm_name({format, "1", "none"}));
        ASSERT_EQ(reference.size(), std::size_t(hapm_frames)) << format;
        for (const hapm_variant& v : hapm_variants()) {
            if (std::string(v.format) != format) continue;
            hapm_chunks_seen = 0;
            EXPECT_EQ(hapm_read(folder / hapm_name(v)), reference) << hapm_name(v);
            // Without a compressor the encoder stores the texture whole.
            if (std::string(v.chunks) != "1" && std::string(v.compressor) == "snappy") {
                EXPECT_EQ(hapm_chunks_seen, unsigned(std::atoi(v.chunks))) << hapm_name(v);
            }
        }
    }
    // Same order as the formats in the loop below, which steps through both together.
    const unsigned int expected[] = {hap_format_rgb_dxt1, hap_format_rgba_dxt5, hap_format_ycocg_dxt5};
    int i = 0;
    for (const char* format : {"hap", "hap_alpha", "hap_q"})
        EXPECT_EQ(hapm_read(folder / hapm_name({format, "1", "none"})).front().format, expected[i++]) << format;
}

TEST(HapMovieFrames, BlocksShowWhatFfmpegDecodes) {
    const fs::path& folder = hapm_folder();
    for (const char* format : {"hap", "hap_alpha", "hap_q"}) {
        // These movies are chunked and compressed while the raw frames came from the plain ones;
        // the comparison relies on both holding the same blocks, which the test above checks.
        const std::vector<hapm_texture> textures = hapm_read(folder / hapm_name({format, "4", "snappy"}));
        std::ifstream in(folder / (std::string(format) + ".rgba"), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<std::uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t frame_bytes = hapm_width * hapm_height * 4;
        // Three frames of 12288 bytes make 36864; the indexing below relies on this size.
        ASSERT_EQ(all.size(), frame_bytes * hapm_frames) << format;
        for (std::size_t f = 0; f < textures.size(); ++f) {
            const std::vector<std::uint8_t> ours = hapm_pixels(textures[f]);
            int worst = 0;
            for (std::size_t i = 0; i < frame_bytes; ++i) {
                // The format carries no alpha, but hapm_colour_block gives 0 for index 3 in the
                // three-colour mode, so alpha is left out.
                if (i % 4 == 3 && textures[f].format == hap_format_rgb_dxt1) continue;
                worst = std::max(worst, std::abs(int(ours[i]) - int(all[f * frame_bytes + i])));
            }
            // Integer division in the palettes drops fractions, so a few levels of difference from
            // ffmpeg's rounding are accepted.
            EXPECT_LE(worst, 3) << format << " frame " << f;
        }
    }
}
