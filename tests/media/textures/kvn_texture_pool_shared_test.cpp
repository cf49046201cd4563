// The shared textures: their pixels, the checker's nearest and repeating
// sampling drawn into the window, and their protection from release, tag
// returns and trimming.
#include <array>
#include <set>

#include "foundation/gldraw/kvn_checker_texture.h"
#include "media/textures/kvn_texture_pool_fixture.h"

namespace {

using kvn_texture_pool_test::bytes;
using kvn_texture_pool_test::pool_test;

// Checks the pool's four small shared textures: their exact pixels, how the checker is sampled,
// and that release, tag returns and trimming leave them alone while clearing the pool deletes
// them. SetUp makes them once the base fixture has registered and emptied the pool, so each test
// starts with all four. The sampling test draws the checker through the fixed-function pipeline
// and compares the window's back buffer pixel by pixel.
class PoolSharedTextures : public pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so without this check the
        // textures would be created with no GL context.
        if (HasFatalFailure()) return;
        create_shared_textures();
    }

    // The texture drawn over the window's lower-left 8 x 8 pixels with
    // texture coordinates 0..2 (two repeats each way), unblended.
    void draw_checker_twice_across() {
        glViewport(0, 0, window.width(), window.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, so the quad from 0 to 8 covers whole pixels and the expected
        // cells can be worked out exactly.
        glOrtho(0.0, window.width(), 0.0, window.height(), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The checker's alpha is 46, so blending left on could mix the blue background into its
        // greys.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // Blue differs from both greys of the checker, so a pixel the quad missed cannot pass for
        // a texel.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, checker_texture());
        // GL_REPLACE takes the texel as it is; the default mode would multiply it by the current
        // colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(2.0f, 0.0f);
        glVertex2f(8.0f, 0.0f);
        glTexCoord2f(2.0f, 2.0f);
        glVertex2f(8.0f, 8.0f);
        glTexCoord2f(0.0f, 2.0f);
        glVertex2f(0.0f, 8.0f);
        glEnd();
        // Texturing, the binding and the clear colour go back to GL's initial values; the viewport
        // and matrices stay as set.
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
};

TEST_F(PoolSharedTextures, HoldTheirPixels) {
    struct shared_case {
        const char* name;
        GLuint texture;
        int size;
        bytes pixels;
    };
    // The checker's bytes run row by row from texel (0, 0): light, dark, then dark, light, each
    // with alpha 46.
    const shared_case cases[] = {
        {"blacktex", blacktex(), 1, {0, 0, 0, 255}},
        {"transparent_texture", transparent_texture(), 1, {0, 0, 0, 0}},
        {"white_texture", white_texture(), 1, {255, 255, 255, 255}},
        {"checker_texture",
         checker_texture(),
         2,
         {153, 153, 153, 46, 46, 46, 46, 46, 46, 46, 46, 46, 153, 153, 153, 46}},
    };
    // Collects the names to prove that the four are separate textures, which equal pixels or sizes
    // could not show.
    std::set<GLuint> names;
    for (const shared_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.texture, 0u);
        names.insert(c.texture);
        EXPECT_TRUE(is_pooled_texture(c.texture));
        EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, c.texture), std::make_pair(c.size, c.size));
        EXPECT_EQ(kvn_test::read_texture(c.texture, c.size, c.size), c.pixels) << "exact bytes";
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(media_checker_texture(), checker_texture()) << "registered for the drawing helpers";
    // blacktex counts 3 bytes because it is stored as GL_RGB; its alpha of 255 above is what GL
    // supplies for a format without alpha. The others take 4 bytes a pixel, 27 bytes in all.
    EXPECT_EQ(pooled_texture_bytes(), 3 + 4 + 4 + 16);
}

TEST_F(PoolSharedTextures, CheckerSamplesNearestAndRepeats) {
    draw_checker_twice_across();
    const std::vector<unsigned char> pixels = kvn_test::read_back_buffer(window.width(), window.height());
    // Alpha is set to 0 here and in the expected colours, because a window's framebuffer need not
    // store it.
    const auto at = [&](int x, int y) {
        kvn_test::rgba pixel = kvn_test::pixel_at(pixels, window.width(), x, y);
        pixel[3] = 0;
        return pixel;
    };
    const kvn_test::rgba light{153, 153, 153, 0};
    const kvn_test::rgba dark{46, 46, 46, 0};
    // Each texel covers 2 x 2 pixels; texel (0, 0) is light, (1, 0) dark.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Pixel (3, 0) gives 1 + 0, odd, so dark. Pixel (4, 0) gives 2 + 0, light again: its
            // texture coordinate 1.125 has wrapped round to texel 0.
            const bool light_cell = ((x / 2) + (y / 2)) % 2 == 0;
            EXPECT_EQ(at(x, y), light_cell ? light : dark) << "pixel " << x << "," << y << " (exact, no blending)";
        }
    }
    EXPECT_EQ(at(8, 0), (kvn_test::rgba{0, 0, 255, 0})) << "nothing drawn beside the quad";
}

TEST_F(PoolSharedTextures, ReleaseOnlyClearsTheVariableAndTheListsNeverFreeThem) {
    // The names are saved now because the accessors return 0 once the pool is cleared at the end.
    const std::array<GLuint, 4> shared{blacktex(), transparent_texture(), white_texture(), checker_texture()};
    for (GLuint name : shared) {
        GLuint variable = name;
        release_pooled_texture(variable);
        EXPECT_EQ(variable, 0u);
    }
    release_pooled_textures_with_tag(kvn_texture_usage::kept);
    release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
    release_pooled_textures_with_tag(kvn_texture_usage::effect_pass);
    trim_free_textures();

    // None of them is free: an acquisition of the same description makes a new texture.
    const GLuint black_like = acquire_pooled_texture(1, 1, 1, kvn_texture_kind::uncompressed, GL_RGB);
    // White and transparent share this description, so one acquire covers both: if either were
    // free, it would be handed out here.
    const GLuint white_like = acquire_pooled_texture(1, 1, 1, kvn_texture_kind::uncompressed, GL_RGBA);
    const GLuint checker_like = acquire_pooled_texture(2, 2, 1, kvn_texture_kind::uncompressed, GL_RGBA);
    for (GLuint name : shared) {
        EXPECT_TRUE(glIsTexture(name));
        EXPECT_NE(name, black_like);
        EXPECT_NE(name, white_like);
        EXPECT_NE(name, checker_like);
    }
    // The pixels are read again to show that the releases, the trim and the new textures left the
    // contents alone.
    EXPECT_EQ(kvn_test::read_texture(blacktex(), 1, 1), (bytes{0, 0, 0, 255}));
    EXPECT_EQ(kvn_test::read_texture(white_texture(), 1, 1), (bytes{255, 255, 255, 255}));

    create_shared_textures();
    EXPECT_EQ(blacktex(), shared[0]) << "making them again keeps the ones there are";

    // Clearing is the one operation here that deletes them, and the accessors then give 0 instead
    // of a stale name.
    clear_texture_pool();
    EXPECT_EQ(blacktex(), 0u);
    EXPECT_EQ(checker_texture(), 0u);
    for (GLuint name : shared) EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
