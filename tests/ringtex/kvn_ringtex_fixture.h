// A GL window with the texture pool and its shared textures made afresh
// for each test, the stream textures' GL extensions either as the driver
// has them or all withheld (the fallback paths), and helpers that make
// frames of one colour and read textures back (under Xvfb).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/kvn_ringstreamtexture.h"
#include "media/kvn_streamtexture_extensions.h"
#include "media/kvn_texture_pool.h"
#include "support/kvn_test_gl.h"

namespace kvn_ringtex_test {

using bytes = std::vector<unsigned char>;
using rgba = std::array<unsigned char, 4>;

// Which extensions the stream textures may use.
enum class gl_paths { driver, fallback };

inline std::string gl_paths_name(const ::testing::TestParamInfo<gl_paths>& info) {
    return info.param == gl_paths::driver ? "DriverExtensions" : "FallbackPaths";
}

// A distinct opaque colour for each frame key, as RGBA read back.
inline rgba key_colour(int key) {
    return {static_cast<unsigned char>(40 + key * 7), static_cast<unsigned char>(200 - key * 13),
            static_cast<unsigned char>(key * 29), 255};
}

// A frame of pixel_count pixels of one colour in the stream's byte order
// (BGRA or BGR).
inline bytes solid_frame(std::size_t pixel_count, int bytes_per_pixel, rgba colour) {
    bytes frame;
    frame.reserve(pixel_count * static_cast<std::size_t>(bytes_per_pixel));
    for (std::size_t i = 0; i < pixel_count; ++i) {
        frame.push_back(colour[2]);
        frame.push_back(colour[1]);
        frame.push_back(colour[0]);
        if (bytes_per_pixel == 4) frame.push_back(colour[3]);
    }
    return frame;
}

// RGBA bytes of level 0 of a texture.
inline bytes read_texture(GLuint texture, int width, int height) {
    bytes pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

inline rgba pixel_of(const bytes& pixels, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// True when every pixel of the texture has that colour (exact: the frames
// are copied, not filtered).
inline ::testing::AssertionResult texture_is(GLuint texture, int width, int height, rgba colour) {
    const bytes pixels = read_texture(texture, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const rgba got = pixel_of(pixels, width, x, y);
            if (got != colour) {
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << int(got[0]) << "," << int(got[1]) << ","
                       << int(got[2]) << "," << int(got[3]) << ", expected " << int(colour[0]) << ","
                       << int(colour[1]) << "," << int(colour[2]) << "," << int(colour[3]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class ringtex_test : public ::testing::TestWithParam<gl_paths> {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        clear_texture_pool();
        create_shared_textures();
        kvn_streamtexture_extensions all;
        if (GetParam() == gl_paths::fallback) {
            all = kvn_streamtexture_extensions{true, true, true, true};
        }
        kvn_streamtexture_extensions::withhold(all);
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
        kvn_streamtexture_extensions::withhold({});
        clear_texture_pool();
        release_texture_pool_framebuffer();
    }

    kvn_test::gl_window window{64, 64};
};

}  // namespace kvn_ringtex_test
