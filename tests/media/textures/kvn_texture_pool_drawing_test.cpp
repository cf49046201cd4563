// Sizes of pooled and foreign textures, filling a texture with one colour,
// and copying a region of one texture into another, uncompressed and
// DXT5-compressed, checked by reading the textures back.
#include <array>
#include <cstring>

#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_texture_pool_test::bytes;
using kvn_texture_pool_test::pool_test;
using PoolDrawing = pool_test;

constexpr GLenum pool_dxt5_format = 0x83F3;

GLuint pool_bound_framebuffer() {
    // Starting at -1 keeps a failed query from looking like framebuffer 0, the default one.
    GLint name = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return static_cast<GLuint>(name);
}

std::array<GLint, 4> pool_current_viewport() {
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// A texture made outside the pool, with its pixels.
GLuint make_texture_outside_pool(GLenum target, int width, int height, const bytes& pixels = {}) {
    // The new texture stays bound to its target when the function returns, and the size test
    // counts on that for its bindings.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    // The default filter of a 2D texture wants mipmaps, and with level 0 alone the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The rows come without padding, so the unpack alignment goes to 1 for the upload and then
    // back to 4, the GL default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(target, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

// One DXT5 block of a single opaque colour (RGB 5:6:5).
bytes solid_dxt5_block(std::uint16_t colour565) {
    // DXT5 stores its 16-bit colours low byte first, so red, 0xF800, becomes 0x00, 0xF8.
    const auto low = static_cast<unsigned char>(colour565 & 0xFF);
    const auto high = static_cast<unsigned char>(colour565 >> 8);
    // The first eight bytes are the alpha: two end points, the first 255, and indices of 0 that
    // all choose it. Then comes the colour twice, again with indices of 0, so all 16 pixels get
    // exactly this colour.
    return {255, 255, 0, 0, 0, 0, 0, 0, low, high, low, high, 0, 0, 0, 0};
}

// Blocks in row order for a texture of blocks_across x blocks_down blocks.
bytes dxt5_blocks(const std::vector<std::uint16_t>& colours) {
    bytes data;
    for (std::uint16_t colour : colours) {
        const bytes block = solid_dxt5_block(colour);
        data.insert(data.end(), block.begin(), block.end());
    }
    return data;
}

// A pooled texture's size comes from the pool's record. For a foreign one GL has to be asked,
// which means binding it for a moment and then binding the former texture again.
TEST_F(PoolDrawing, SizeComesFromTheRecordOrFromGlWithTheBindingsLeftAsTheyWere) {
    const GLuint pooled = acquire_pooled_texture(300, 200, 2, kvn_texture_kind::dxt1, 0x83F0);
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, pooled), std::make_pair(300, 200));

    const GLuint foreign = make_texture_outside_pool(GL_TEXTURE_2D, 37, 21);
    const GLuint rectangle = make_texture_outside_pool(GL_TEXTURE_RECTANGLE, 5, 3);
    const GLuint bound = make_texture_outside_pool(GL_TEXTURE_2D, 2, 2);
    kvn_test::log_recorder log;
    const wxLogLevel previous_level = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    // At this point another 2D texture is bound, the 2 x 2 one, so a size of 37 x 21 shows that
    // the right texture was asked.
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, foreign), std::make_pair(37, 21));
    EXPECT_EQ(bound_2d(), bound);
    GLint bound_rectangle = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &bound_rectangle);
    EXPECT_EQ(static_cast<GLuint>(bound_rectangle), rectangle);
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_RECTANGLE, rectangle), std::make_pair(5, 3));
    EXPECT_EQ(bound_2d(), bound);

    wxLog::SetLogLevel(previous_level);
    const std::vector<std::string> debug = log.texts(wxLOG_Debug);
    // One line each for the foreign 2D texture and the rectangle.
    ASSERT_EQ(debug.size(), 2u) << "the GL queries are logged, the record look-up is not";
    EXPECT_EQ(debug[0], "performance warning: get texture size via OpenGL");

    // The pool has no record of these three, so the test deletes them itself and leaves the pooled
    // one alone.
    const std::array<GLuint, 3> foreign_names{foreign, rectangle, bound};
    glDeleteTextures(3, foreign_names.data());
}

TEST_F(PoolDrawing, ClearTextureFillsTheWholeTextureAndRestoresViewportAndFramebuffer) {
    FramebufferObject::bind_default();
    // An odd viewport, smaller than the texture, serves two checks: it must come back afterwards,
    // and it must not limit what gets filled.
    glViewport(3, 4, 50, 40);
    GLuint texture = acquire_pooled_texture(96, 80, 2, kvn_texture_kind::uncompressed, GL_RGBA8);
    const std::array<float, 4> colour{1.0f, 0.0f, 0.5f, 0.25f};
    clear_texture(texture, colour.data());
    const bytes pixels = kvn_test::read_texture(texture, 96, 80);
    // The old viewport covers x from 3 to 52 and y from 4 to 43, and all three points lie outside
    // it. They would keep their old colour if the fill had used it.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{95, 79}, std::pair{60, 10}}) {
        const kvn_test::rgba got = kvn_test::pixel_at(pixels, 96, x, y);
        EXPECT_EQ(got[0], 255);
        EXPECT_EQ(got[1], 0);
        // 0.5 * 255 is 127.5, which may round either way; 0.25 * 255 is 63.75.
        EXPECT_NEAR(got[2], 128, 1) << "1 LSB of rounding";
        EXPECT_NEAR(got[3], 64, 1) << "1 LSB of rounding";
    }
    EXPECT_EQ(pool_current_viewport(), (std::array<GLint, 4>{3, 4, 50, 40}));
    EXPECT_EQ(pool_bound_framebuffer(), 0u);
    std::array<GLfloat, 4> clear_colour{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour.data());
    // The clear colour is global GL state, so it too has to be back at zeros, the GL default.
    EXPECT_EQ(clear_colour, (std::array<GLfloat, 4>{0, 0, 0, 0}));

    GLuint rgb = acquire_pooled_texture(8, 8, 2, kvn_texture_kind::uncompressed, GL_RGB);
    clear_texture(rgb, colour.data());
    // The default fill is opaque black, which differs from the first colour in red, blue and
    // alpha.
    clear_texture_default(texture);
    EXPECT_EQ(kvn_test::pixel_at(kvn_test::read_texture(texture, 96, 80), 96, 50, 50), (kvn_test::rgba{0, 0, 0, 255}))
        << "exact";
    EXPECT_EQ(kvn_test::pixel_at(kvn_test::read_texture(rgb, 8, 8), 8, 7, 7), (kvn_test::rgba{255, 0, 128, 255}))
        << "RGB storage reads opaque";

    // The texture holds black from the default fill, so the reddish colour would show at once if
    // the next call still drew.
    kvn_shell::set_shutting_down(true);
    clear_texture(texture, colour.data());
    EXPECT_EQ(kvn_test::pixel_at(kvn_test::read_texture(texture, 96, 80), 96, 50, 50), (kvn_test::rgba{0, 0, 0, 255}))
        << "nothing is drawn while the program shuts down";
}

TEST_F(PoolDrawing, CopiesARegionOfAnUncompressedTexture) {
    constexpr int size = 8;
    // Red grows with x and green with y, so each pixel tells where it came from. The largest
    // values, 70 and 140, fit in a byte.
    bytes source_pixels;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            source_pixels.insert(source_pixels.end(),
                                 {static_cast<unsigned char>(10 * x), static_cast<unsigned char>(20 * y), 7, 255});
        }
    }
    const GLuint source = make_texture_outside_pool(GL_TEXTURE_2D, size, size, source_pixels);
    const GLuint destination = acquire_pooled_texture(4, 2, 2, kvn_texture_kind::uncompressed, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, source);
    // For uncompressed textures the rectangle is the part of the source to read, and it lands at
    // the destination's origin: source pixel (2, 3), with the colour 20, 60, 7, becomes pixel (0,
    // 0).
    copy_read_buffer_to_texture(source, destination, kvn_texture_rect{2, 3, 4, 2});

    const bytes copied = kvn_test::read_texture(destination, 4, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(kvn_test::pixel_at(copied, 4, x, y),
                      (kvn_test::rgba{static_cast<unsigned char>(10 * (x + 2)),
                                      static_cast<unsigned char>(20 * (y + 3)), 7, 255}))
                << "pixel " << x << "," << y << " (exact)";
        }
    }
    EXPECT_EQ(pool_bound_framebuffer(), 0u);
    glDeleteTextures(1, &source);
}

TEST_F(PoolDrawing, CopiesADxt5TextureIntoARegionOfAnother) {
    // Without the extension GL has no DXT5 storage, so the test is skipped rather than failed.
    if (!glewIsSupported("GL_EXT_texture_compression_s3tc")) {
        GTEST_SKIP() << "GL_EXT_texture_compression_s3tc is missing: no DXT5 textures here";
    }
    constexpr std::uint16_t red = 0xF800, green = 0x07E0, blue = 0x001F, white = 0xFFFF, black = 0x0000;
    // Source: 8 x 8 pixels, 2 x 2 blocks.
    const GLuint source = acquire_pooled_texture(8, 8, 2, kvn_texture_kind::dxt5, pool_dxt5_format);
    // Four blocks of 16 bytes make 64: red and green in the first row of blocks, blue and white in
    // the second.
    const bytes source_blocks = dxt5_blocks({red, green, blue, white});
    glBindTexture(GL_TEXTURE_2D, source);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 8, 8, pool_dxt5_format,
                              static_cast<GLsizei>(source_blocks.size()), source_blocks.data());
    // Destination: 16 x 16 pixels of black blocks.
    const GLuint destination = acquire_pooled_texture(16, 16, 2, kvn_texture_kind::dxt5, pool_dxt5_format);
    // 16 blocks of black give the whole destination a known content, so anything written outside
    // the region shows.
    const bytes black_blocks = dxt5_blocks(std::vector<std::uint16_t>(16, black));
    glBindTexture(GL_TEXTURE_2D, destination);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, pool_dxt5_format,
                              static_cast<GLsizei>(black_blocks.size()), black_blocks.data());

    glBindTexture(GL_TEXTURE_2D, source);
    // In the compressed case the rectangle is the place in the destination: the whole 8 x 8 source
    // goes to x 8 to 15 and y 4 to 11. The offsets are multiples of 4 because DXT5 can be replaced
    // in whole blocks only.
    copy_read_buffer_to_texture(source, destination, kvn_texture_rect{8, 4, 8, 8});

    const bytes pixels = kvn_test::read_texture(destination, 16, 16);
    const kvn_test::rgba opaque_black{0, 0, 0, 255};
    // Taking (8, 4) off gives the source pixel: (9, 5) is (1, 1) in the red block, (13, 6) is (5,
    // 2) in the green, (10, 9) is (2, 5) in the blue and (15, 11) is (7, 7) in the white.
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 9, 5), (kvn_test::rgba{255, 0, 0, 255})) << "exact block colours";
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 13, 6), (kvn_test::rgba{0, 255, 0, 255}));
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 10, 9), (kvn_test::rgba{0, 0, 255, 255}));
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 15, 11), (kvn_test::rgba{255, 255, 255, 255}));
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 7, 5), opaque_black) << "left of the region";
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 9, 3), opaque_black) << "below the region";
    EXPECT_EQ(kvn_test::pixel_at(pixels, 16, 12, 12), opaque_black) << "above the region";
    // A buffer left bound here would make GL read the data pointers of later texture uploads as
    // offsets into it, so the copy has to unbind it.
    GLint pack_buffer = -1;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &pack_buffer);
    EXPECT_EQ(pack_buffer, 0);
}

}  // namespace
