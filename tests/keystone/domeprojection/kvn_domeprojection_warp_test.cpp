// The dome correction's warp under Xvfb, its texture read back: warp codes
// of the output edges, blend and black level, a mirror map, missing maps,
// and a dome texture that follows the size.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/domeprojection/kvn_domeprojection_maps.h"
#include "keystone/domeprojection/kvn_domeprojection_warp.h"
#include "keystone/kvn_dome_map_files.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"

namespace {

using kvn_test::rgba;
namespace fs = std::filesystem;

// Eight texels a side keep x * 32 at 224 or less, so a channel cannot overflow its byte, and leave
// neighbouring texels 32 levels apart, far more than the tolerance of 2 used in the comparisons.
constexpr int dome_side = 8;

// The content at texel (x, y), GL rows (y up).
rgba dome_content(int x, int y) {
    return {static_cast<unsigned char>(x * 32), static_cast<unsigned char>(y * 32), 128, 255};
}

class DomeprojectionWarp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The window brings a new GL context, so the recorded state starts afresh too; a record
        // left over from another context would not describe this one.
        gl_shadow() = kvn_gl_shadow{};
        folder = home.root() / "dome";
        fs::create_directories(folder);
        glGenTextures(1, &content);
        glBindTexture(GL_TEXTURE_RECTANGLE, content);
        // Rectangle textures filter linearly by default, which would mix neighbours 32 levels
        // apart; with nearest filtering a sample returns one texel's own bytes.
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Filled row by row with y outermost, so texel (x, y) lands at y * 8 + x, and the first
        // row given to GL is the bottom one.
        std::vector<rgba> texels;
        for (int y = 0; y < dome_side; ++y) {
            for (int x = 0; x < dome_side; ++x) texels.push_back(dome_content(x, y));
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, dome_side, dome_side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        glGenFramebuffers(1, &framebuffer);
    }
    void TearDown() override {
        // The members are destroyed only after TearDown returns. Resetting the warp here lets the
        // error check below cover the GL calls of its destructor too.
        warp.reset();
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &content);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void write_map(const char* name, const std::function<rgba(int, int)>& texel) {
        kvn_test::write_dome_map(folder, name, dome_side, texel);
    }
    // Only the warp map varies by texel; the blend and black maps are flat, so a difference
    // between output pixels can come only from the warp codes.
    void write_maps(const std::function<rgba(int, int)>& warp_texel, rgba blend, rgba black) {
        write_map("warpmap.png", warp_texel);
        write_map("blendmap.png", [blend](int, int) { return blend; });
        write_map("blackadjustmap.png", [black](int, int) { return black; });
    }

    // One run of the warp over the content; the dome texture, rows bottom-up.
    std::vector<rgba> run(int side = dome_side) {
        // Built at the first run, so a test can write its maps beforehand, and kept afterwards, so
        // a second run shows what is reused. A test that changes the maps must reset it first.
        if (!warp) warp.emplace(folder);
        // Comes before the framebuffer is set up, because it returns the texture that has to be
        // attached there.
        const GLuint dome = warp->prepare(side, side);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, dome, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        set_viewport_int(0, 0, side, side);
        matrix_mode_projection();
        load_identity_matrix();
        // The projection maps the unit square onto the whole viewport, so geometry from 0 to 1
        // covers all side by side pixels.
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        EXPECT_TRUE(warp->apply(content, side, side));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // glGetTexImage writes the texture's whole level with no bound of its own, so this size is
        // right only because prepare was asked for the same side.
        std::vector<rgba> pixels(static_cast<std::size_t>(side * side));
        glBindTexture(GL_TEXTURE_RECTANGLE, dome);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
        return pixels;
    }

    // Members are destroyed in reverse order, so the window, declared first, outlives the others
    // and its context is still there for them.
    kvn_test::gl_window window{64, 64};
    kvn_test::temp_home home;
    fs::path folder;
    GLuint content = 0;
    GLuint framebuffer = 0;
    std::optional<kvn_domeprojection_warp> warp;
};

constexpr rgba dome_white{255, 255, 255, 255};
constexpr rgba dome_black{0, 0, 0, 255};

TEST_F(DomeprojectionWarp, BlendAndBlackLevel) {
    struct level_case {
        const char* name;
        rgba blend;
        rgba black;
        std::function<rgba(int, int)> want;
    };
    // The code for position 0.0, pinned to its number because the first case is named after it.
    const int edge = kvn_test::dome_code(0.0);
    ASSERT_EQ(edge, 16320);
    // The warp codes are the same at each texel, so the whole output shows one content texel:
    // position 0, 0 is the top left, which in GL rows is (0, 7), or 0, 224, 128. The other two
    // cases blend the content away, leaving the black level alone to set the colour.
    const std::vector<level_case> cases{
        {"codes 16320 sample the left edge of the top row",
         dome_white,
         {0, 0, 0, 0},
         [](int, int) { return dome_content(0, dome_side - 1); }},
        {"black level 1 is white", {0, 0, 0, 0}, dome_white, [](int, int) { return dome_white; }},
        {"blend 0 and black level 0 are black", {0, 0, 0, 0}, {0, 0, 0, 0}, [](int, int) { return dome_black; }},
    };
    for (const level_case& c : cases) {
        write_maps([edge](int, int) { return kvn_test::dome_warp_texel(edge, edge); }, c.blend, c.black);
        // A warp kept from the previous case would carry over its maps; the next run builds a new
        // one after the new files are in place.
        warp.reset();
        const std::vector<rgba> pixels = run();
        for (int y = 0; y < dome_side; ++y) {
            for (int x = 0; x < dome_side; ++x) {
                rgba want = c.want(x, y);
                // Full alpha is expected in each case, even where the blend and black maps have
                // alpha 0.
                want[3] = 255;
                EXPECT_TRUE(kvn_test::near_rgba(pixels[static_cast<std::size_t>(y * dome_side + x)], want, 2))
                    << c.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(DomeprojectionWarp, AMirrorMapMirrors) {
    kvn_test::write_mirror_maps(folder, dome_side);
    const std::vector<rgba> pixels = run();
    for (int y = 0; y < dome_side; ++y) {
        for (int x = 0; x < dome_side; ++x) {
            // Only x is reversed: pixel (0, y) must show content column 7, red 224, and pixel (7,
            // y) column 0, red 0. A flip of the rows would show up in green.
            EXPECT_TRUE(kvn_test::near_rgba(pixels[static_cast<std::size_t>(y * dome_side + x)],
                                            dome_content(dome_side - 1 - x, y), 2))
                << x << ", " << y;
        }
    }
}

TEST_F(DomeprojectionWarp, MissingMapsReadAsBlackAndTheDomeTextureFollowsTheSize) {
    // The folder exists but nothing was written to it; run() still expects apply to succeed.
    const std::vector<rgba> pixels = run();
    for (std::size_t kind = 0; kind < 3; ++kind) EXPECT_EQ(warp->map_texture(kind), 0u);
    EXPECT_TRUE(kvn_test::near_rgba(pixels[0], dome_black, 2));
    const GLuint first = warp->dome_texture();
    // 16 * 16 is 256, but run() sizes that vector itself, so the real proof of the new size is the
    // texture width queried below.
    EXPECT_EQ(run(16).size(), 256u);
    EXPECT_EQ(warp->dome_texture(), first) << "the same texture, resized";
    GLint width = 0;
    glBindTexture(GL_TEXTURE_RECTANGLE, first);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    EXPECT_EQ(width, 16);
}

}  // namespace
