// A GL window with the texture pool's shared textures, a 2 x 2 source
// picture (bottom row red, green; top row blue, white) and a small owner
// of a preview that renders whatever source it is given.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "clips/kvn_previewable.h"
#include "control/kvn_osc_reply_sender.h"
#include "foundation/files/kvn_freeimage.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"

namespace kvn_preview_test {

using kvn_test::rgba;

inline constexpr rgba red{255, 0, 0, 255};
inline constexpr rgba green{0, 255, 0, 255};
inline constexpr rgba blue{0, 0, 255, 255};
inline constexpr rgba white{255, 255, 255, 255};

// The four corners of a picture: bottom-left, bottom-right, top-left, top-right.
using corners = std::array<rgba, 4>;
inline constexpr corners upright{red, green, blue, white};

class preview_owner : public kvn_previewable {
public:
    void update_preview(kvn_preview_size size, bool with_shading) override {
        ++updates;
        render_preview(source, size, with_shading);
    }
    void apply_preview_shading(bool begin) override { shading.push_back(begin); }

    GLuint source = 0;
    int updates = 0;
    std::vector<bool> shading;
};

class preview_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        create_shared_textures();
        glEnableClientState(GL_VERTEX_ARRAY);
        source = make_source(upright);
    }

    void TearDown() override {
        glDeleteTextures(1, &source);
        pool_test::TearDown();
    }

    // A 2 x 2 texture with nearest filtering holding the four corners.
    static GLuint make_source(const corners& c) {
        const rgba texels[4] = {c[0], c[1], c[2], c[3]};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // The corner pixels of the owner's preview texture, read back.
    static corners preview_corners(preview_owner& owner) {
        const int w = owner.preview_width();
        const int h = owner.preview_height();
        const kvn_texture_pool_test::bytes pixels = kvn_test::read_texture(owner.get_preview_texture(), w, h);
        return {kvn_test::pixel_at(pixels, w, 1, 1), kvn_test::pixel_at(pixels, w, w - 2, 1),
                kvn_test::pixel_at(pixels, w, 1, h - 2), kvn_test::pixel_at(pixels, w, w - 2, h - 2)};
    }

    GLuint source = 0;
};

struct decoded_jpeg {
    unsigned width = 0;
    unsigned height = 0;
    corners colours{};  // sampled a quarter in from each corner, bottom row first
};

// Decodes JPEG bytes (FreeImage: row 0 is the bottom row).
inline decoded_jpeg decode_jpeg(std::span<const std::uint8_t> jpeg) {
    std::vector<BYTE> copy(jpeg.begin(), jpeg.end());
    FIMEMORY* memory = FreeImage_OpenMemory(copy.data(), static_cast<DWORD>(copy.size()));
    FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_JPEG, memory, 0);
    decoded_jpeg out;
    if (bitmap) {
        out.width = FreeImage_GetWidth(bitmap);
        out.height = FreeImage_GetHeight(bitmap);
        const unsigned xs[4] = {out.width / 4, out.width * 3 / 4, out.width / 4, out.width * 3 / 4};
        const unsigned ys[4] = {out.height / 4, out.height / 4, out.height * 3 / 4, out.height * 3 / 4};
        for (int i = 0; i < 4; ++i) {
            RGBQUAD q{};
            FreeImage_GetPixelColor(bitmap, xs[i], ys[i], &q);
            out.colours[static_cast<std::size_t>(i)] = {q.rgbRed, q.rgbGreen, q.rgbBlue, 255};
        }
        FreeImage_Unload(bitmap);
    }
    FreeImage_CloseMemory(memory);
    return out;
}

// Each channel within tolerance (JPEG is lossy).
inline ::testing::AssertionResult colours_near(const corners& got, const corners& want, int tolerance = 24) {
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(got[i][c]) - int(want[i][c])) > tolerance) {
                return ::testing::AssertionFailure()
                       << "corner " << i << " is " << int(got[i][0]) << "," << int(got[i][1]) << "," << int(got[i][2])
                       << ", expected " << int(want[i][0]) << "," << int(want[i][1]) << "," << int(want[i][2]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Keeps every packet sent on the reply port.
class catching_sender : public kvn_osc_reply_sender {
public:
    void send_reply(const char* packet, std::size_t size) override { sent.emplace_back(packet, packet + size); }
    std::vector<std::vector<char>> sent;
};

}  // namespace kvn_preview_test
