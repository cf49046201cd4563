// The texture pool's GL window with the shared textures made for each
// test, the stream textures' GL extensions either as the driver has them
// or all withheld (the fallback paths), and helpers that make frames of
// one colour and compare textures read back with them (under Xvfb).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "media/textures/kvn_ringstreamtexture.h"
#include "media/textures/kvn_streamtexture_extensions.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"

namespace kvn_ringtex_test {

using kvn_test::rgba;
using kvn_texture_pool_test::bytes;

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

class ringtex_test : public kvn_texture_pool_test::pool_test, public ::testing::WithParamInterface<gl_paths> {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        create_shared_textures();
        kvn_streamtexture_extensions all;
        if (GetParam() == gl_paths::fallback) {
            all = kvn_streamtexture_extensions{true, true, true, true};
        }
        kvn_streamtexture_extensions::withhold(all);
    }

    void TearDown() override {
        kvn_streamtexture_extensions::withhold({});
        pool_test::TearDown();
    }

    // True when every pixel of the texture has that colour (exact: the
    // frames are copied, not filtered).
    static ::testing::AssertionResult texture_is(GLuint texture, int width, int height, rgba colour) {
        const bytes pixels = kvn_test::read_texture(texture, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const rgba got = kvn_test::pixel_at(pixels, width, x, y);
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

    // Every texture of the ring shows the frame of its key.
    static ::testing::AssertionResult every_key_shows_its_frame(kvn_ringstreamtexture& ring, int width, int height) {
        for (const auto& [key, texture] : ring.copy_table()) {
            ::testing::AssertionResult shown = texture_is(texture, width, height, key_colour(key));
            if (!shown) return shown << " (key " << key << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

}  // namespace kvn_ringtex_test
