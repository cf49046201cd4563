// HAP movies as media of the cache: which files open as HAP (tags set with
// `ffmpeg -c copy -tag:v`, driver formats withheld), what the media tells
// about itself, and frames drawn for clips: the blocks of ffmpeg-made
// movies arrive unchanged in the clip's texture, hand-built Hap7 and Hap Q
// Alpha movies (which ffmpeg does not make) show their colours.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"
#include "media/hap/kvn_media_hap.h"
#include "media/kvn_clip_speeds.h"
#include "media/kvn_moviemedia_fixture.h"
#include "support/kvn_test_env.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

using namespace kvn_moviemedia_test;
using bytes = std::vector<std::uint8_t>;
using kvn_test::rgba;

constexpr int hapmedia_width = 64;
constexpr int hapmedia_height = 48;
constexpr int hapmedia_frames = 6;

// Writes a .mov of hand-built HAP packets under `tag` (as the container
// names it); every packet is `packet`.
bool hapmedia_write_movie(const std::string& path, const char* tag, const bytes& packet) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_HAP;
    stream->codecpar->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
    stream->codecpar->width = hapmedia_width;
    stream->codecpar->height = hapmedia_height;
    stream->time_base = AVRational{1, 25};
    stream->avg_frame_rate = stream->r_frame_rate = AVRational{25, 1};
    bool ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    for (int i = 0; ok && i < hapmedia_frames; ++i) {
        AVPacket* p = av_packet_alloc();
        ok = av_new_packet(p, static_cast<int>(packet.size())) == 0;
        if (ok) {
            std::memcpy(p->data, packet.data(), packet.size());
            p->pts = p->dts = av_rescale_q(i, AVRational{1, 25}, stream->time_base);
            p->duration = av_rescale_q(1, AVRational{1, 25}, stream->time_base);
            p->flags |= AV_PKT_FLAG_KEY;
            ok = av_interleaved_write_frame(out, p) >= 0;
        }
        av_packet_free(&p);
    }
    ok = ok && av_write_trailer(out) >= 0;
    avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

// The mov muxer knows no "Hap7": written as "Hap1", then renamed in the
// sample description.
bool hapmedia_rename_tag(const std::string& path, const char* from, const char* to) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t description = data.find("stsd");
    const std::size_t at = description == std::string::npos ? description : data.find(from, description);
    if (at == std::string::npos) return false;
    data.replace(at, 4, to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    return true;
}

// A short section header of `type` for `length` payload bytes.
bytes hapmedia_section(std::uint8_t type, const bytes& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    bytes out = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), type};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bytes hapmedia_repeat(const bytes& block, int count) {
    bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), block.begin(), block.end());
    return out;
}

constexpr int hapmedia_blocks = (hapmedia_width / 4) * (hapmedia_height / 4);

// A BC7 mode 6 block of one colour: both end points (7 bits and a shared
// low bit of 0) the colour, so every index gives it. Channels even.
bytes hapmedia_bc7_solid(std::array<std::uint8_t, 4> rgba) {
    std::array<std::uint8_t, 16> block{};
    int bit = 0;
    const auto put = [&](unsigned value, int count) {
        for (int i = 0; i < count; ++i, ++bit)
            if ((value >> i) & 1u) block[bit / 8] |= std::uint8_t(1u << (bit % 8));
    };
    put(1u << 6, 7);  // mode 6
    for (std::uint8_t c : rgba) {
        put(c >> 1, 7);
        put(c >> 1, 7);
    }
    return bytes(block.begin(), block.end());
}

// Hap Q Alpha: a YCoCg DXT5 texture of one scaled YCoCg colour (Co in red,
// Cg in green, scale in blue, luma in alpha) and an RGTC1 alpha plane.
bytes hapmedia_hapq_alpha_packet(std::uint16_t colour565, std::uint8_t luma, std::uint8_t alpha) {
    const bytes dxt5 = {luma,
                        luma,
                        0,
                        0,
                        0,
                        0,
                        0,
                        0,
                        std::uint8_t(colour565),
                        std::uint8_t(colour565 >> 8),
                        std::uint8_t(colour565),
                        std::uint8_t(colour565 >> 8),
                        0,
                        0,
                        0,
                        0};
    const bytes rgtc1 = {alpha, alpha, 0, 0, 0, 0, 0, 0};
    bytes inner = hapmedia_section(0xAF, hapmedia_repeat(dxt5, hapmedia_blocks));
    const bytes second = hapmedia_section(0xA1, hapmedia_repeat(rgtc1, hapmedia_blocks));
    inner.insert(inner.end(), second.begin(), second.end());
    return hapmedia_section(0x0D, inner);
}

void hapmedia_make(const fs::path& folder) {
    const std::vector<std::string> quiet = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    const auto ffmpeg = [&](std::vector<std::string> arguments) {
        std::vector<std::string> all = quiet;
        all.insert(all.end(), arguments.begin(), arguments.end());
        kvn_ffmpeg_test::run_program(all);
    };
    for (const char* format : {"hap", "hap_q"})
        ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "6", "-c:v", "hap", "-format", format,
                "-chunks", "4", (folder / (std::string(format) + ".mov")).string()});
    const std::string hap7 = (folder / "solid.hap7.mov").string();
    if (hapmedia_write_movie(
            hap7, "Hap1",
            hapmedia_section(0xAC, hapmedia_repeat(hapmedia_bc7_solid({200, 100, 40, 254}), hapmedia_blocks))))
        hapmedia_rename_tag(hap7, "Hap1", "Hap7");
    // Red 565 16 (0.5176), green 32 (0.502): Co just above its centre, Cg
    // at it; scale 0 (factor 1).
    hapmedia_write_movie((folder / "solid.hapm.mov").string(), "HapM",
                         hapmedia_hapq_alpha_packet(std::uint16_t((16u << 11) | (32u << 5)), 160, 100));
    std::ofstream(folder / "done") << "1";
}

const fs::path& hapmedia_folder() {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_media_hap_media_v1", "done", hapmedia_make);
    return folder;
}

void hapmedia_serial(hap_chunk_function function, void* chunks, unsigned int count, void*) {
    for (unsigned int i = 0; i < count; ++i) function(chunks, i);
}

// Texture 0 of every frame, as the file holds it.
std::vector<bytes> hapmedia_file_blocks(const std::string& movie, std::size_t frame_bytes) {
    std::vector<bytes> out;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, movie.c_str(), nullptr, nullptr) != 0) return out;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(context, packet) >= 0) {
        bytes blocks(frame_bytes);
        std::size_t used = 0;
        unsigned int format = 0;
        HapDecode(packet->data, std::uint32_t(packet->size), 0, &hapmedia_serial, nullptr, blocks.data(), blocks.size(),
                  &used, &format);
        out.push_back(blocks);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return out;
}

class fixed_speeds : public kvn_clip_speeds {
public:
    double speed_of(const kvn_wptr<kvn_clip>& /*clip*/) override { return speed; }
    double speed = 1.0;
};

class HapMedia : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gl_now = kvn_hap_codec::current_gl_support();
        kvn_media_hap::register_kind(factory, pool, speeds, **config, [this] { return gl_now; });
        // The cache again, with the HAP kind (the old one goes first: it
        // holds the texture pool's registration).
        drop_cache();
        make_cache();
    }
    void TearDown() override {
        drop_clips();
        drop_cache();
        movie_media_test::TearDown();
    }

    kvn_cached_media* open_file(const char* file) {
        return cache->open_media(wxString::FromUTF8((hapmedia_folder() / file).string()), false, false);
    }

    // Draws the frame for the clip until the decode thread has delivered
    // it (about three seconds at most); the texture the clip got.
    unsigned draw_until_decoded(kvn_cached_media& media, kvn_clip* clip, unsigned frame, int offset = 0) {
        unsigned texture = 0;
        wait_until([&] {
            texture = frame;
            media.loadFrameIntoTexture(texture, ref(clip), offset);
            return texture != blacktex();
        });
        return texture;
    }

    // Draws the frame for the clip until its texture holds `expected` (about
    // three seconds at most).
    bool arrives(kvn_cached_media& media, kvn_clip* clip, unsigned frame, const bytes& expected) {
        return wait_until([&] {
            unsigned texture = frame;
            media.loadFrameIntoTexture(texture, ref(clip), 0);
            return texture != blacktex() && compressed_texture_bytes(texture, expected.size()) == expected;
        });
    }

    static bytes compressed_texture_bytes(GLuint texture, std::size_t size) {
        bytes out(size);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetCompressedTexImage(GL_TEXTURE_2D, 0, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    kvn_hap_decode_pool pool{[] { return 2; }};
    fixed_speeds speeds;
    kvn_hap_gl_support gl_now;
};

TEST_F(HapMedia, HapQMovieTellsItsKindTextsShadersAndSpeeds) {
    kvn_cached_media* media = open_file("hap_q.mov");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->get_media_kind(), kvn_media_kind::hap);
    EXPECT_EQ(media->video_info, "HapY accelerated playback");
    EXPECT_EQ(media->audio_info, "(No audio supported)");
    EXPECT_EQ(media->get_frame_count(), 6u);
    EXPECT_NEAR(media->get_frame_duration(), 40.0f, 0.01f);
    EXPECT_FALSE(media->has_alpha());
    EXPECT_EQ(media->get_shader_name(), "sys_Hap_YCoCg");
    EXPECT_EQ(media->get_slow_motion_shader_name(), "sys_Hap_YCoCg_slomo");
    EXPECT_TRUE(media->supports_slow_motion_shader());
    EXPECT_TRUE(media->is_synchronizable());
    float lowest = 0.0f, highest = 0.0f;
    media->get_speed_range(lowest, highest);
    EXPECT_EQ(lowest, -5.0f);
    EXPECT_EQ(highest, 5.0f);
    for (const auto& [asked, kept] : {std::pair{7.5, 5.0}, std::pair{-9.0, -5.0}, std::pair{2.5, 2.5}}) {
        double speed = asked;
        media->set_speed({}, speed);
        EXPECT_EQ(speed, kept);
    }
}

TEST_F(HapMedia, TagsTheDriverCannotPlayOpenAsMovies) {
    gl_now.s3tc = false;
    kvn_cached_media* media = open_file("hap_q.mov");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->get_media_kind(), kvn_media_kind::movie);
    EXPECT_TRUE(logged_text("ME018: HAP unknown codec:\nHapY"));
}

TEST_F(HapMedia, FramesArriveAsTheFileHoldsThemForEachClip) {
    auto* media = dynamic_cast<kvn_media_hap*>(open_file("hap.mov"));
    ASSERT_NE(media, nullptr);
    const std::size_t frame_bytes = hapmedia_width * hapmedia_height / 2;  // DXT1
    const std::vector<bytes> expected = hapmedia_file_blocks((hapmedia_folder() / "hap.mov").string(), frame_bytes);
    ASSERT_EQ(expected.size(), 6u);
    kvn_clip* first = clip_on(media);
    kvn_clip* second = clip_on(media);
    for (unsigned frame : {0u, 1u, 4u, 5u, 2u}) {
        EXPECT_TRUE(arrives(*media, first, frame, expected[frame])) << frame;
        media->release_unused_frames();
    }
    EXPECT_TRUE(arrives(*media, second, 2, expected[2]));
    unsigned first_texture = 2;
    media->loadFrameIntoTexture(first_texture, ref(first), 0);
    unsigned second_texture = 2;
    media->loadFrameIntoTexture(second_texture, ref(second), 0);
    EXPECT_NE(first_texture, second_texture);
    // The second clip stops: only its textures go.
    media->set_user_active(false, ref(second));
    EXPECT_FALSE(glIsTexture(second_texture));
    EXPECT_TRUE(glIsTexture(first_texture));
    // After warm-up, playing on reuses the records and their pixel buffers.
    std::size_t made = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 1) made = media->pixel_buffers_made();
        for (unsigned frame = 0; frame < 6; ++frame) {
            EXPECT_TRUE(arrives(*media, first, frame, expected[frame])) << frame;
            media->release_unused_frames();
        }
    }
    EXPECT_GT(made, 0u);
    EXPECT_LE(made, 8u);
    EXPECT_EQ(media->pixel_buffers_made(), made);
}

// The cache keeps a media after its clips have gone: its decode thread
// ends with the last clip and starts again when a clip draws it.
TEST_F(HapMedia, TheDecodeThreadEndsWithTheLastClipAndComesBackForTheNext) {
    auto* media = dynamic_cast<kvn_media_hap*>(open_file("hap.mov"));
    ASSERT_NE(media, nullptr);
    const std::vector<bytes> expected =
        hapmedia_file_blocks((hapmedia_folder() / "hap.mov").string(), hapmedia_width * hapmedia_height / 2);
    kvn_clip* first = clip_on(media);
    kvn_clip* second = clip_on(media);
    ASSERT_TRUE(arrives(*media, first, 1, expected[1]));
    ASSERT_TRUE(arrives(*media, second, 2, expected[2]));
    // The decode pool's workers stay; the media's own thread is counted.
    const std::size_t playing = kvn_test::thread_count();
    media->set_user_active(false, ref(first));
    EXPECT_EQ(kvn_test::thread_count(), playing) << "a clip still plays it";
    media->set_user_active(false, ref(second));
    EXPECT_EQ(kvn_test::thread_count(), playing - 1);
    media->set_user_active(true, ref(first));
    media->release_unused_frames();
    EXPECT_TRUE(arrives(*media, first, 4, expected[4]));
    EXPECT_EQ(kvn_test::thread_count(), playing);
}

TEST_F(HapMedia, WindowFollowsTheSpeedPerMedia) {
    auto* media = dynamic_cast<kvn_media_hap*>(open_file("hap.mov"));
    ASSERT_NE(media, nullptr);
    (*config)->set_double("/performance/", "framerate", 50.0);  // 20 ms output frames, the movie's are 40 ms
    // Half a movie frame per output frame: twelve entries, every frame once
    // or twice, wrapping past the end.
    const std::vector<unsigned> ahead = media->prefetch_window(1.0f, 1.0);
    EXPECT_EQ(ahead.size(), 12u);
    EXPECT_EQ(ahead.front(), 1u);
    EXPECT_EQ(std::set<unsigned>(ahead.begin(), ahead.end()), (std::set<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(media->prefetch_window(4.0f, -4.0), (std::vector<unsigned>{4, 3, 2, 1, 0, 5}));
    EXPECT_EQ(media->prefetch_window(2.0f, 0.0).size(), 60u);
}

TEST_F(HapMedia, HandBuiltHap7PlaysItsBlocksAndNeedsBptc) {
    if (!gl_now.bptc) GTEST_SKIP() << "the driver has no BPTC";
    kvn_cached_media* media = open_file("solid.hap7.mov");
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->get_media_kind(), kvn_media_kind::hap);
    EXPECT_TRUE(media->has_alpha());
    EXPECT_EQ(media->get_shader_name(), "sys_BGRAFlipY");
    kvn_clip* clip = clip_on(media);
    const unsigned texture = draw_until_decoded(*media, clip, 3);
    ASSERT_NE(texture, blacktex());
    const rgba got =
        kvn_test::pixel_at(kvn_test::read_texture(texture, hapmedia_width, hapmedia_height), hapmedia_width, 10, 10);
    EXPECT_TRUE(kvn_test::near_rgba(got, rgba{200, 100, 40, 254}, 1))
        << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3]);
}

TEST_F(HapMedia, Hap7WithoutBptcIsRefused) {
    gl_now.bptc = false;
    EXPECT_EQ(cache->open_media(wxString::FromUTF8((hapmedia_folder() / "solid.hap7.mov").string()), false, false),
              nullptr);
    EXPECT_TRUE(logged_text("ME018: HAP unknown codec:\nHap7"));
}

TEST_F(HapMedia, HandBuiltHapQAlphaShowsItsColourAndAlpha) {
    if (!gl_now.s3tc || !gl_now.rgtc) GTEST_SKIP() << "the driver has no S3TC or RGTC";
    kvn_cached_media* media = open_file("solid.hapm.mov");
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->get_media_kind(), kvn_media_kind::hap);
    EXPECT_TRUE(media->has_alpha());
    EXPECT_EQ(media->get_shader_name(), "sys_BGRAFlipY");
    EXPECT_EQ(media->video_info, "HapM accelerated playback");
    kvn_clip* clip = clip_on(media);
    const unsigned texture = draw_until_decoded(*media, clip, 1);
    ASSERT_NE(texture, blacktex());
    // Co = 132/255 - 128/255, Cg = 130/255 - 128/255 (565 expansion), Y =
    // 160/255: R = Y + Co - Cg, G = Y + Cg, B = Y - Co - Cg.
    const rgba got =
        kvn_test::pixel_at(kvn_test::read_texture(texture, hapmedia_width, hapmedia_height), hapmedia_width, 20, 20);
    EXPECT_TRUE(kvn_test::near_rgba(got, rgba{162, 162, 154, 100}, 3))
        << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3]);
}

}  // namespace
