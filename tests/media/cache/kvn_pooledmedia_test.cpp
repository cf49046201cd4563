// The pooled media upload: frames of the frame store reach a clip's own
// pool texture through the shared pixel-unpack ring; a clip keeps its last
// picture while frames are missing; the ring's size, wrap, fences and its
// life with the pooled media; block-compressed frames fill whole blocks.
#include <array>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "clips/kvn_clip.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "kvn_mt_utils.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_memcachefile.h"
#include "media/cache/kvn_pooledmedia.h"
#include "media/hap/kvn_heap_frame_set.h"
#include "media/textures/kvn_texture_pool_budget.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

using pooled_clip_ref = kvn_cached_media::clip_ref;
using kvn_test::rgba;

// A pooled media with no file behind it: tests size it with setup_frames and then fill single
// frames by hand, which lets them leave chosen frames missing.
class pooled_fake : public kvn_pooledmedia {
public:
    explicit pooled_fake(kvn_config& config) : kvn_pooledmedia(config) {}
    int get_media_kind() const override { return kvn_media_kind::picture_folder; }
    bool openVerifyInit(const wxString& /*name*/) override { return false; }

    // A BGRA frame of one colour.
    void store_colour(unsigned index, rgba colour) {
        // The size comes from the media, so setup_frames must have run before a colour is stored.
        std::vector<unsigned char> bgra(get_frame_bytes_bgra());
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            // The colour is given as RGBA but stored as BGRA: pooled_red {200, 10, 20, 255}
            // becomes the bytes 20, 10, 200, 255.
            bgra[i] = colour[2];
            bgra[i + 1] = colour[1];
            bgra[i + 2] = colour[0];
            bgra[i + 3] = colour[3];
        }
        get_cached_frame(index)->set_data(bgra.data(), bgra.size(), kvn_frame_format::bgra);
    }
    void set_mt(bool flag) { mt_compressed = flag; }
};

class PooledMedia : public kvn_texture_pool_test::pool_test {
protected:
    // The pool fixture comes up first, then the config and the widget registry, and the clips
    // last. TearDown undoes this in the reverse order; keep the two in step.
    void SetUp() override {
        pool_test::SetUp();
        cfg.emplace();
        registry = std::make_unique<kvn_widgetregistry>();
        for (auto& clip : clips) clip = new kvn_clip(services);
    }
    void TearDown() override {
        for (kvn_clip* clip : clips) delete clip;
        registry.reset();
        cfg.reset();
        pool_test::TearDown();
    }

    // Frame index in, texture out.
    static GLuint load(kvn_pooledmedia& media, unsigned frame, kvn_clip* clip, int offset = 0) {
        // One variable serves both ways: the call reads the frame index from it and overwrites it
        // with the texture name.
        unsigned texture = frame;
        media.loadFrameIntoTexture(texture, pooled_clip_ref(clip), offset);
        return texture;
    }
    // One pixel is enough because the test pictures have a single colour; for 8 x 8 it is pixel
    // (4, 4).
    static rgba centre_of(GLuint texture, int width, int height) {
        return kvn_test::pixel_at(kvn_test::read_texture(texture, width, height), width, width / 2, height / 2);
    }

    kvn_test::temp_home home;
    std::optional<kvn_test::scratch_config> cfg;
    kvn_test::default_clip_services services;
    std::unique_ptr<kvn_widgetregistry> registry;
    // Plain owning pointers: SetUp creates the clips and TearDown deletes them.
    std::array<kvn_clip*, 2> clips{};
};

// Red and blue values differ within each of these two colours, so an upload with swapped channels
// would fail the comparison.
constexpr rgba pooled_red{200, 10, 20, 255};
constexpr rgba pooled_blue{5, 30, 220, 255};
constexpr rgba pooled_green{0, 255, 0, 255};

}  // namespace

TEST_F(PooledMedia, NewClipGetsBlackThenKeepsItsLastPicture) {
    pooled_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(8, 8, 3, 40.0f, false));
    kvn_clip* clip = clips[0];
    EXPECT_EQ(load(media, 0, clip), blacktex()) << "nothing loaded yet";

    media.store_colour(0, pooled_red);
    const GLuint texture = load(media, 0, clip);
    // Asserted, since reading pixels back makes sense only from a texture of the clip's own.
    ASSERT_NE(texture, 0u);
    ASSERT_NE(texture, blacktex());
    EXPECT_EQ(centre_of(texture, 8, 8), pooled_red);
    EXPECT_EQ(load(media, 1, clip), texture) << "frame 1 is missing: the last picture stays";
    EXPECT_EQ(centre_of(texture, 8, 8), pooled_red);

    media.store_colour(1, pooled_blue);
    EXPECT_EQ(load(media, 1, clip), texture) << "the clip's texture takes the next frame";
    EXPECT_EQ(centre_of(texture, 8, 8), pooled_blue);
}

TEST_F(PooledMedia, KeptPictureSurvivesThePerFrameReturnAndOtherUsers) {
    pooled_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(8, 8, 2, 40.0f, false));
    media.store_colour(0, pooled_red);
    const GLuint texture = load(media, 0, clips[0]);

    // The per-frame update returns one-frame textures; another user then
    // takes a texture of the same description and draws into it.
    return_one_frame_textures(0);
    // Size, kind and format equal those of the clip's texture, so the pool could hand that one out
    // here if it had been returned by mistake.
    GLuint other = acquire_pooled_texture(8, 8, kvn_texture_usage::one_frame, kvn_texture_kind::uncompressed, GL_BGRA);
    EXPECT_NE(other, texture);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // If both names shared one picture, this would paint over the red that is checked below.
    clear_texture(other, green);
    EXPECT_EQ(centre_of(other, 8, 8), pooled_green);

    // Frame 1 was never stored, so this load has to fall back on the kept picture.
    EXPECT_EQ(load(media, 1, clips[0]), texture);
    EXPECT_EQ(centre_of(texture, 8, 8), pooled_red) << "the clip still shows its own picture";
}

TEST_F(PooledMedia, EachClipAndOffsetHasItsOwnTextureUntilTheClipLeaves) {
    pooled_fake media{**cfg};
    ASSERT_TRUE(media.setup_frames(8, 8, 3, 40.0f, false));
    for (unsigned i = 0; i < 3; ++i) media.store_colour(i, i == 1 ? pooled_blue : pooled_red);

    const GLuint a = load(media, 0, clips[0]);
    const GLuint b = load(media, 0, clips[1]);
    EXPECT_NE(a, b);
    EXPECT_EQ(centre_of(a, 8, 8), pooled_red);
    EXPECT_EQ(centre_of(b, 8, 8), pooled_red);
    // Slow motion: three frames at once for one clip.
    const GLuint next = load(media, 1, clips[0], 1);
    const GLuint after = load(media, 2, clips[0], 2);
    // A set drops duplicates, so a size of four means that no two names are equal.
    EXPECT_EQ(std::set<GLuint>({a, b, next, after}).size(), 4u);
    EXPECT_EQ(centre_of(a, 8, 8), pooled_red);
    EXPECT_EQ(centre_of(next, 8, 8), pooled_blue);
    EXPECT_EQ(media.clip_texture_count(), 4u);

    // Gives back the textures of all three offsets of this clip at once: of the four, only the one
    // of the other clip remains.
    media.unregister_user(pooled_clip_ref(clips[0]));
    EXPECT_EQ(media.clip_texture_count(), 1u);
    EXPECT_EQ(media.texture_of_clip(pooled_clip_ref(clips[0]), 0), 0u);
    EXPECT_EQ(media.texture_of_clip(pooled_clip_ref(clips[1]), 0), b);
    // The three went back to the pool: they serve the next requests.
    std::set<GLuint> again;
    for (int i = 0; i < 3; ++i) {
        again.insert(acquire_pooled_texture(8, 8, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA));
    }
    // Compared as sets because the order in which the pool hands textures out does not matter.
    // Texture b must not be among them, as its clip still uses it.
    EXPECT_EQ(again, std::set<GLuint>({a, next, after}));
}

TEST_F(PooledMedia, TexturesGoBackWithTheMedia) {
    GLuint texture = 0;
    {
        // The inner scope ends the media while the clip is still registered, so the destructor
        // itself must return the texture.
        pooled_fake media{**cfg};
        ASSERT_TRUE(media.setup_frames(8, 8, 1, 40.0f, false));
        media.store_colour(0, pooled_red);
        texture = load(media, 0, clips[0]);
    }
    EXPECT_EQ(acquire_pooled_texture(8, 8, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA), texture);
}

namespace {

// A DXT5 block of one colour (RGB565) and opaque alpha.
std::array<unsigned char, 16> pooled_solid_dxt5_block(std::uint16_t colour) {
    // Bytes 0 and 1 are the alpha end points and bytes 8 to 11 the two colour end points. The
    // index bytes stay zero, so all 16 texels pick the first end point of each.
    std::array<unsigned char, 16> block{};
    block[0] = 255;
    block[1] = 255;
    // Low byte first: the colour of block (17, 3) is 0x8867 and is stored as 0x67, 0x88.
    block[8] = static_cast<unsigned char>(colour & 0xFF);
    block[9] = static_cast<unsigned char>(colour >> 8);
    block[10] = block[8];
    block[11] = block[9];
    return block;
}

// RGB565 has five bits for red and six for green, so the colours repeat every 32 columns and 64
// rows. Adjacent blocks differ, which exposes a wrong row length or a shifted block.
std::uint16_t dxt_test_colour(int bx, int by) {
    // Red from the block column, green from the block row.
    return static_cast<std::uint16_t>(((bx % 32) << 11) | ((by % 64) << 5) | 7);
}

// The colour expected after decoding: block (17, 3) gives red 140, green 12 and blue 57.
rgba dxt_test_rgba(int bx, int by) {
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, and 17 becomes 136 | 4 = 140.
    const auto expand5 = [](int v) { return static_cast<unsigned char>((v << 3) | (v >> 2)); };
    const auto expand6 = [](int v) { return static_cast<unsigned char>((v << 2) | (v >> 4)); };
    return rgba{expand5(bx % 32), expand6(by % 64), expand5(7), 255};
}

}  // namespace

TEST_F(PooledMedia, DxtFrameFillsTheWholeBlocksOfAnOddSizedMedia) {
    pooled_fake media{**cfg};
    media.set_mt(true);
    ASSERT_TRUE(media.setup_frames(1022, 766, 1, 40.0f, true));
    // The frame's blocks cover 1020 x 764: 255 blocks a row, 191 rows.
    constexpr int blocks_x = 255;
    constexpr int blocks_y = 191;
    // Both sides must be 255 * 191 * 16 = 779280 bytes. Asserted first, because the block offsets
    // below are built on this layout.
    ASSERT_EQ(compressed_image_size(1020, 764, 1, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
              static_cast<std::size_t>(blocks_x * blocks_y * 16));
    std::vector<char> blocks(static_cast<std::size_t>(media.get_frame_size()), 0);
    for (int by = 0; by < blocks_y; ++by) {
        for (int bx = 0; bx < blocks_x; ++bx) {
            const auto block = pooled_solid_dxt5_block(dxt_test_colour(bx, by));
            // Blocks lie row by row, 16 bytes each: block (17, 3) starts at (3 * 255 + 17) * 16 =
            // 12512.
            std::copy(block.begin(), block.end(), blocks.begin() + (by * blocks_x + bx) * 16);
        }
    }
    // Sized for the worst case first, then cut down to the byte count that the compressor returns.
    std::vector<char> packed(mt_compress_bound(static_cast<std::int32_t>(blocks.size())));
    packed.resize(mt_compress(blocks.data(), static_cast<std::int32_t>(blocks.size()), packed.data(),
                              static_cast<std::int32_t>(packed.size()), MT_COMP_LZ4));
    // Wraps the packed bytes without a file on disk. The frame below only points into this object,
    // so it must live until the load has read it.
    kvn_memcachefile file(packed);
    media.get_cached_frame(0)->setDataByPointer(&file, 0, static_cast<std::uint32_t>(packed.size()),
                                                kvn_frame_format::lz4_dxt5);

    const GLuint texture = load(media, 0, clips[0]);
    ASSERT_NE(texture, blacktex());
    const std::vector<unsigned char> pixels = kvn_test::read_texture(texture, 1022, 766);
    // The four corner blocks and one inside. The last two columns and rows of the texture lie
    // outside the blocks and are not checked.
    for (const auto& [bx, by] : std::vector<std::pair<int, int>>{{0, 0}, {17, 3}, {254, 0}, {0, 190}, {254, 190}}) {
        SCOPED_TRACE(testing::Message() << "block " << bx << ", " << by);
        // Samples inside the block, not on its edge: block (254, 190) is read at (1017, 762).
        EXPECT_EQ(kvn_test::pixel_at(pixels, 1022, bx * 4 + 1, by * 4 + 2), dxt_test_rgba(bx, by));
    }
}

TEST_F(PooledMedia, RingGrowsWithLargerMediaWrapsAndDropsFences) {
    {
        pooled_fake large{**cfg};
        ASSERT_TRUE(large.setup_frames(32, 16, 5, 40.0f, false));
        EXPECT_NE(kvn_pooledmedia::upload_buffer(), 0u);
        // Four bytes a pixel times four frames: 32 * 16 * 16 = 8192 bytes, with 2048 for each
        // frame.
        EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 32u * 16u * 16u);
        pooled_fake small{**cfg};
        ASSERT_TRUE(small.setup_frames(16, 16, 5, 40.0f, false));
        EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 32u * 16u * 16u) << "a smaller media keeps the buffer";

        // Frames of the larger media fill the ring to its end (four at most
        // from wherever the cursor stood); the next one starts it again.
        constexpr std::uint64_t ring = 32u * 16u * 16u;
        constexpr std::uint64_t frame = 32u * 16u * 4u;
        for (unsigned i = 0; i < 5; ++i) large.store_colour(i, i % 2 ? pooled_blue : pooled_red);
        int loads = 0;
        // Where the cursor starts depends on earlier uploads, so the loop runs until the end is
        // reached; the limit of five keeps a cursor that never arrives there from looping forever.
        while (kvn_pooledmedia::upload_cursor() != ring && loads < 5) {
            // Loads the same frame each time: the loop relies on every load being a new upload,
            // even if the texture already shows that picture.
            load(large, 1, clips[0]);
            ++loads;
            EXPECT_LE(kvn_pooledmedia::upload_fence_count(), 4u);
        }
        // A full ring leaves the cursor at its end, 8192, and not at 0; the wrap happens only when
        // the next frame needs room.
        ASSERT_EQ(kvn_pooledmedia::upload_cursor(), ring) << "the ring fills to its end";
        EXPECT_GE(kvn_pooledmedia::upload_fence_count(), 1u);
        // Frame 4 is red while the texture held the blue of frame 1, so the red below proves that
        // the wrapped upload arrived.
        const GLuint texture = load(large, 4, clips[0]);
        EXPECT_EQ(kvn_pooledmedia::upload_cursor(), frame) << "the next frame starts the ring again";
        EXPECT_EQ(centre_of(texture, 32, 16), pooled_red);

        pooled_fake larger{**cfg};
        // This media needs 64 * 32 * 16 = 32768 bytes, more than the 8192 there are, so the shared
        // buffer is replaced while the other two media are alive.
        ASSERT_TRUE(larger.setup_frames(64, 32, 1, 40.0f, false));
        EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 64u * 32u * 16u);
        EXPECT_EQ(kvn_pooledmedia::upload_fence_count(), 0u) << "a new buffer drops the fences";
        larger.store_colour(0, pooled_blue);
        EXPECT_EQ(centre_of(load(larger, 0, clips[1]), 64, 32), pooled_blue);
        EXPECT_EQ(kvn_pooledmedia::pooled_media_count(), 3);
    }
    EXPECT_EQ(kvn_pooledmedia::pooled_media_count(), 0);
    EXPECT_EQ(kvn_pooledmedia::upload_buffer(), 0u) << "the buffer goes with the last pooled media";
    EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 0u);
    EXPECT_EQ(kvn_pooledmedia::upload_fence_count(), 0u);
    EXPECT_EQ(kvn_pooledmedia::upload_cursor(), 0u) << "a fresh buffer is filled from its start";

    pooled_fake fresh{**cfg};
    // The ring is set up even though the call reports failure, so a false result does not mean
    // that nothing was allocated.
    EXPECT_FALSE(fresh.setup_frames(16, 8, 0, 40.0f, false)) << "no frames: the base set-up fails";
    EXPECT_NE(kvn_pooledmedia::upload_buffer(), 0u) << "a fresh buffer all the same";
    EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 16u * 8u * 16u);
}

TEST_F(PooledMedia, RingTheDriverCannotAllocateIsMadeAgainByTheNextMedia) {
    // 16384 x 16384 x 16 bytes is 4 GiB (0 when counted in 32 bits): the
    // ring is either that large or, when the driver has no room, empty.
    pooled_fake huge{**cfg};
    // Must succeed even if the ring gets no memory: the lack of room shows only in the buffer
    // size.
    ASSERT_TRUE(huge.setup_frames(16384, 16384, 1, 40.0f, false));
    const std::uint64_t ring = kvn_pooledmedia::upload_buffer_size();
    EXPECT_TRUE(ring == std::uint64_t{1} << 32 || ring == 0) << ring;
    // Starts at -1 so that a query that writes nothing cannot pass for an empty buffer.
    GLint64 allocated = -1;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, kvn_pooledmedia::upload_buffer());
    glGetBufferParameteri64v(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &allocated);
    // Unbound again, because a buffer left here would become the source of later pixel uploads.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    EXPECT_EQ(static_cast<std::uint64_t>(allocated), ring);
    // A refused allocation leaves GL errors behind; they are drained so that later checks do not
    // find them.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (ring != 0) return;  // the driver had room: nothing more to see

    // With the ring at 0 even the 1024 bytes needed here are more than it has, so it is allocated
    // anew, although the huge media is still alive.
    pooled_fake small{**cfg};
    ASSERT_TRUE(small.setup_frames(8, 8, 1, 40.0f, false));
    EXPECT_EQ(kvn_pooledmedia::upload_buffer_size(), 8u * 8u * 16u);
    small.store_colour(0, pooled_blue);
    EXPECT_EQ(centre_of(load(small, 0, clips[0]), 8, 8), pooled_blue);
}
