// The skin atlas: the picture that the build draws, element coordinates, and
// every element drawn and read back (under Xvfb).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <optional>

#include "foundation/files/kvn_freeimage.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

namespace fs = std::filesystem;

// Builds kvn_skin_atlas objects on pictures found through the working directory, draws their
// elements with OpenGL and reads the pixels back. The pool here hands the atlas real textures and
// remembers which are out, so TearDown can tell whether each came back. The working directory has
// to be changed before an atlas is constructed, because the constructor loads the picture. The
// fixture registers the pool after the GL set-up and withdraws it before the GL tear-down.
class skin_test_pool : public kvn_texture_pool_service {
public:
    GLuint acquire(int width, int height, int usage, int kind, GLenum internal_format) override {
        EXPECT_EQ(usage, 2);
        EXPECT_EQ(kind, pooled_texture_uncompressed);
        EXPECT_EQ(internal_format, static_cast<GLenum>(GL_RGBA8));
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The null pointer reserves storage of the requested size without filling it; the contents
        // are undefined until something is uploaded.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        in_use.insert(texture);
        return texture;
    }
    void release(GLuint texture) override {
        // The set's erase returns 1 only for a name that is still out, so a second release or a
        // foreign name fails the test.
        EXPECT_EQ(in_use.erase(texture), 1u);
        glDeleteTextures(1, &texture);
    }
    std::set<GLuint> in_use;
};

class skin_atlas_test : public kvn_test::gl_layer_test {
protected:
    void SetUp() override {
        gl_layer_test::SetUp();
        pool_registration.emplace(pool);
    }
    void TearDown() override {
        // The atlases are locals of the test bodies and are gone by now, so a name left in the set
        // was never released.
        EXPECT_TRUE(pool.in_use.empty()) << "a skin texture was not given back";
        pool_registration.reset();
        gl_layer_test::TearDown();
    }

    // A folder whose skin/default_skin.png is a width x height PNG.
    fs::path folder_with_skin(int skin_width, int skin_height) {
        const fs::path folder = home.root() / "program";
        // Accepts a folder that exists already, so a test can call this once per case; the later
        // picture overwrites the earlier one.
        fs::create_directories(folder / "skin");
        FIBITMAP* bitmap = FreeImage_Allocate(skin_width, skin_height, 32);
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (folder / "skin" / "default_skin.png").c_str(), 0));
        FreeImage_Unload(bitmap);
        return folder;
    }

    kvn_test::temp_home home;
    skin_test_pool pool;
    // Optional, so that registration can wait for SetUp. It is declared after pool and therefore
    // never outlives it.
    std::optional<kvn_texture_pool_registration> pool_registration;
};

TEST_F(skin_atlas_test, texture_coordinates_divide_both_axes_by_the_width) {
    struct coordinate_case {
        int skin_width, skin_height;
        // The pixel bounds come as x1, x2, y1, y2, whereas the expected rectangle lists x1, y1,
        // x2, y2.
        uint32_t x1, x2, y1, y2;
        kvn_rect expected;
    };
    const coordinate_case cases[] = {
        {512, 512, 308, 371, 0, 64, {0.6015625f, 0.0f, 0.724609375f, 0.125f}},
        {64, 32, 16, 32, 8, 16, {0.25f, 0.125f, 0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.skin_width) + "x" + std::to_string(c.skin_height));
        // Declared before the atlas, so the atlas finds the picture and is destroyed before the
        // old directory returns.
        kvn_test::scoped_cwd cwd(folder_with_skin(c.skin_width, c.skin_height));
        const kvn_skin_atlas atlas;
        ASSERT_TRUE(atlas.loaded);
        EXPECT_EQ(atlas.width, c.skin_width);
        EXPECT_EQ(atlas.height, c.skin_height);
        // The 64x32 picture tells the axes apart: y1 = 8 gives 8/64 = 0.125, where dividing by the
        // height would give 8/32 = 0.25. In the square picture x1 is 308/512 = 0.6015625.
        const kvn_rect r = atlas.element_texcoords(c.x1, c.x2, c.y1, c.y2);
        EXPECT_FLOAT_EQ(r.x1, c.expected.x1);
        EXPECT_FLOAT_EQ(r.y1, c.expected.y1);
        EXPECT_FLOAT_EQ(r.x2, c.expected.x2);
        EXPECT_FLOAT_EQ(r.y2, c.expected.y2);
    }
}

// Every element of the default skin, drawn into the window, shows the face
// colour that the picture's script gave it; a flipped or shifted lookup would
// hit transparent pixels or another element.
TEST_F(skin_atlas_test, every_element_of_the_default_skin_shows_its_colour) {
    kvn_test::scoped_cwd cwd(KVN_TEST_PROGRAM_FOLDER);
    const kvn_skin_atlas atlas;
    ASSERT_TRUE(atlas.loaded);
    EXPECT_EQ(atlas.width, 512);
    EXPECT_EQ(atlas.height, 512);
    EXPECT_EQ(atlas.scale, 512.0f);
    EXPECT_NE(atlas.texture, 0u);

    // Wraps a bare draw_element call so that elements given by their bounds fit the same table as
    // the named draw functions. The bounds are copied, the atlas is only referred to.
    const auto element = [&atlas](uint32_t x1, uint32_t x2, uint32_t y1, uint32_t y2) {
        return [&atlas, x1, x2, y1, y2] {
            atlas.draw_element(x1, x2, y1, y2, kvn_color{1.0f, 1.0f, 1.0f, 1.0f}, kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
        };
    };
    struct element_case {
        const char* name;
        std::function<void()> draw;
        std::array<int, 3> face;
    };
    const element_case cases[] = {
        {"scroll left", [&] { atlas.draw_scroll_left(); }, {200, 40, 40}},
        {"scroll right", [&] { atlas.draw_scroll_right(); }, {40, 200, 40}},
        {"scroll bottom", [&] { atlas.draw_scroll_bottom(); }, {40, 40, 200}},
        {"scroll top", [&] { atlas.draw_scroll_top(); }, {200, 200, 40}},
        {"pivot handle", [&] { atlas.draw_pivot_handle(); }, {200, 40, 200}},
        {"zoom/pan face", [&] { atlas.draw_zoompan_face(); }, {40, 200, 200}},
        {"choice", element(308, 371, 0, 64), {240, 140, 20}},
        {"layer choice", element(370, 434, 0, 64), {120, 60, 220}},
        {"zoom slider button", element(443, 512, 64, 119), {20, 120, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draw_in_pixels();
        // Scales the unit square in which elements are drawn up to size pixels on each axis.
        scale_matrix(size, size, 1.0f);
        c.draw();
        // Off the frame and the symbol in the middle: the face, at all four corners.
        for (const auto& [x, y] : {std::pair{12, 12}, {51, 12}, {12, 51}, {51, 51}}) {
            const auto p = pixel(x, y);
            // The tolerance of 3 absorbs small rounding differences. Any two faces in the table
            // differ by 60 or more in some channel, so a wrong element cannot pass.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.face[i], 3) << "at " << x << "," << y << ": " << rgb(x, y);
        }
    }
}

TEST_F(skin_atlas_test, a_missing_picture_is_reported_once_and_elements_still_draw) {
    const fs::path empty = home.root() / "empty";
    fs::create_directories(empty);
    kvn_test::scoped_cwd cwd(empty);
    // Must exist before the atlas, whose constructor reports the missing picture.
    kvn_test::log_recorder log;
    const kvn_skin_atlas atlas;
    const auto errors = log.texts(wxLOG_Error);
    // Stops the test here on a wrong count, since the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot load skin texture"), std::string::npos) << errors[0];
    EXPECT_FALSE(atlas.loaded);
    EXPECT_EQ(atlas.texture, 0u);
    EXPECT_EQ(atlas.width, 0);
    EXPECT_EQ(atlas.height, 0);
    EXPECT_EQ(atlas.scale, 0.0f);

    draw_in_pixels();
    scale_matrix(size, size, 1.0f);
    atlas.draw_element(308, 371, 0, 64, kvn_color{1.0f, 0.0f, 0.0f, 1.0f}, kvn_rect(0.0f, 0.0f, 1.0f, 1.0f));
    atlas.draw_pivot_handle();
    // Drawing with texture name 0 must not leave a GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const auto p = pixel(32, 32);
    EXPECT_EQ(p[0], 255) << rgb(32, 32);  // the quad is drawn, untextured
}

}  // namespace
