// Large still pictures: which stay plain BGRA and which are kept as DXT5
// blocks, uploaded into a one-frame texture each frame they are drawn.
#include <cstddef>

#include "kvn_cached_pic_fixture.h"

using namespace kvn_cached_pic_test;

namespace {

TEST_F(cached_pic_test, PicturesAboveTheLimitAreDxt5ExceptInternalOnes) {
    struct size_case {
        const char* file;
        bool internal;
        bool compressed;
    };
    // 48,000,000 bytes as BGRA stay plain; 80,000,000 bytes are above the
    // 64 MiB default, unless the program opened the picture for itself.
    const size_case cases[] = {
        {"plain_4000x3000.png", false, false},
        {"large_5000x4000.png", false, true},
        {"large_5000x4000.png", true, false},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.internal ? " internal" : ""));
        const fs::path file = large_pictures() / c.file;
        kvn_cached_media* picture = open(file, c.internal);
        ASSERT_NE(picture, nullptr);
        const unsigned texture = draw_until_loaded(*picture);
        ASSERT_NE(texture, blacktex()) << picture->error_text;
        EXPECT_EQ(texture_internal_format(texture) == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, c.compressed);
        const kvn_test::picture got = kvn_test::read_texture(texture);
        const std::vector<unsigned char> magick = magick_rgba(file);
        ASSERT_EQ(std::size_t(got.width) * got.height * 4, magick.size());
        if (c.compressed)
            EXPECT_GT(psnr(got, magick, got.width, got.height), 30.0);
        else
            EXPECT_LE(largest_difference(got, magick, got.width, got.height), 2);
        release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
        // The internal picture is open under the same name now.
        drop_cache();
        make_cache();
    }
}

TEST_F(cached_pic_test, Dxt5PictureIsBlackThenUploadedEveryFrameItIsDrawn) {
    const fs::path file = large_pictures() / "large_5000x4000.png";
    kvn_cached_media* picture = open(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(draw(*picture), blacktex()) << "decoding takes longer than opening";
    const unsigned first = draw_until_loaded(*picture);
    ASSERT_NE(first, blacktex());
    const std::vector<unsigned char> magick = magick_rgba(file);
    EXPECT_GT(psnr(kvn_test::read_texture(first), magick, 5000, 4000), 30.0);

    // The frame's texture goes back to the pool; the next frame that draws
    // the picture gets its blocks again, also in a texture that another
    // user had filled meanwhile.
    cache->update();
    GLuint other = acquire_pooled_texture(5000, 4000, kvn_texture_usage::one_frame, kvn_texture_kind::dxt5, GL_RGBA8);
    ASSERT_EQ(other, first);
    const std::vector<char> zero_blocks(std::size_t{5000} * 4000, 0);
    glBindTexture(GL_TEXTURE_2D, other);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 5000, 4000, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                              static_cast<GLsizei>(zero_blocks.size()), zero_blocks.data());
    ASSERT_LT(psnr(kvn_test::read_texture(other), magick, 5000, 4000), 20.0);
    cache->update();
    const unsigned second = draw(*picture);
    EXPECT_GT(psnr(kvn_test::read_texture(second), magick, 5000, 4000), 30.0);
}

TEST_F(cached_pic_test, OddSizedLargePictureFillsTheBlockCornerOfItsTexture) {
    const fs::path file = large_pictures() / "odd_4097x4099.png";
    kvn_cached_media* picture = open(file);
    ASSERT_NE(picture, nullptr);
    const unsigned texture = draw_until_loaded(*picture);
    ASSERT_NE(texture, blacktex()) << picture->error_text;
    EXPECT_EQ(texture_internal_format(texture), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    EXPECT_EQ(picture->get_width(), 4097);
    EXPECT_EQ(picture->get_height(), 4099);
    const kvn_test::picture got = kvn_test::read_texture(texture);
    ASSERT_EQ(got.width, 4097);
    ASSERT_EQ(got.height, 4099);
    // The whole picture scaled into the corner, not cut.
    const std::vector<unsigned char> scaled = magick_rgba(file, {"-filter", "Triangle", "-resize", "4096x4096!"});
    EXPECT_GT(psnr(got, scaled, 4096, 4096), 30.0);
}

}  // namespace
