// One texture of a hand-built HAP frame unpacked into a compressed texture
// and read back; a frame that does not decode leaves the texture alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"
#include "media/hap/kvn_hap_plane_decoder.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

namespace {

// A solid DXT1 block: both end colours the same 5:6:5 value, all indices 0.
std::vector<std::uint8_t> hapd_solid_dxt1(std::uint16_t colour, int blocks) {
    // The value goes in low byte first: 0xF800 gives 00 F8 00 F8 and four zero bytes. Index 0
    // picks the first end colour in either DXT1 mode, so equal ends do no harm.
    std::vector<std::uint8_t> out;
    for (int b = 0; b < blocks; ++b)
        for (std::uint8_t byte :
             {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour), std::uint8_t(colour >> 8),
              std::uint8_t(0), std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
            out.push_back(byte);
    return out;
}

std::vector<std::uint8_t> hapd_frame(const std::vector<std::uint8_t>& blocks) {
    // The header is a 24-bit payload length, low byte first, and a type byte. Four blocks are 32
    // bytes, so it reads 20 00 00 AB.
    const auto n = static_cast<std::uint32_t>(blocks.size());
    std::vector<std::uint8_t> out = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), 0xAB};
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

// The buffer fits an 8x8 texture only, and the texture stays bound afterwards. GL expands the
// blocks to RGBA while reading.
std::vector<std::uint8_t> hapd_read_texture(GLuint texture) {
    std::vector<std::uint8_t> back(8 * 8 * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    return back;
}

}  // namespace

TEST(HapPlaneDecoder, APlaneReadsBackAndABadFrameChangesNothing) {
    ASSERT_TRUE(kvn_test::require_gui());
    kvn_test::gl_window window(16, 16);
    ASSERT_TRUE(window.ok());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Starting blue makes the red seen later proof that decode_plane replaced the blocks. An 8x8
    // DXT1 image takes exactly these four blocks.
    const std::vector<std::uint8_t> blue = hapd_solid_dxt1(0x001F, 4);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8, 8, 0, GLsizei(blue.size()),
                           blue.data());
    kvn_hap_decode_pool pool([] { return 2; });
    kvn_hap_plane_decoder decoder(pool, 8, 8, 8 * 8);

    const std::vector<std::uint8_t> red = hapd_frame(hapd_solid_dxt1(0xF800, 4));
    ASSERT_TRUE(
        decoder.decode_plane(red.data(), std::uint32_t(red.size()), 0, texture, GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    std::vector<std::uint8_t> back = hapd_read_texture(texture);
    // Alpha is not compared, since the texture format has none.
    for (std::size_t i = 0; i < back.size(); i += 4) {
        ASSERT_EQ(back[i], 255) << i;
        ASSERT_EQ(back[i + 1], 0) << i;
        ASSERT_EQ(back[i + 2], 0) << i;
    }
    std::vector<std::uint8_t> broken = red;
    // Byte 3 is the type byte, so the length and payload stay valid and only the format is wrong.
    broken[3] = 0xA7;  // no texture format
    EXPECT_FALSE(
        decoder.decode_plane(broken.data(), std::uint32_t(broken.size()), 0, texture, GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    // Three bytes are fewer than the four-byte header.
    EXPECT_FALSE(decoder.decode_plane(red.data(), 3, 0, texture, GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
    // The texture must still hold the red of the good decode after both refusals.
    EXPECT_EQ(hapd_read_texture(texture), back);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}
