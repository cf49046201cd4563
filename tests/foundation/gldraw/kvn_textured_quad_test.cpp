// Textured quads, fitted textures, multi-unit quads and point handles,
// drawn in window pixels and read back under Xvfb.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gldraw/kvn_point_handle.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/math/kvn_color.h"

using kvn_test::gl_call_recorder;
using kvn_test::same_matrix;

namespace {

using kvn_test::rgba;

// A 4x4 texture, nearest filtering: texel (i, j) is row j from the bottom.
// Red grows with i, green with j, blue is 255 on the diagonal.
rgba texel(int i, int j) {
    // Red and green step through 40, 100, 160 and 220, so the sixteen texels all differ and none
    // matches the black background. Texel (2, 1), for example, is (160, 100, 0).
    return {static_cast<unsigned char>(40 + 60 * i), static_cast<unsigned char>(40 + 60 * j),
            static_cast<unsigned char>(i == j ? 255 : 0), 255};
}

// Gives each test a freshly uploaded copy of the texel() pattern and a projection in window
// pixels, so a colour read back tells which texel landed on that pixel.
class TexturedQuad : public kvn_test::gl_layer_test {
protected:
    void SetUp() override {
        kvn_test::gl_layer_test::SetUp();
        // A fatal assertion in the base SetUp leaves that function but not this one. Without this
        // check the GL calls below would run after a failed set-up.
        if (HasFatalFailure()) return;
        draw_in_pixels();
        std::vector<unsigned char> pixels;
        // The rows go in from the bottom up, because glTexImage2D takes the first row in memory as
        // the one at t = 0.
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                const rgba t = texel(i, j);
                pixels.insert(pixels.end(), t.begin(), t.end());
            }
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter needs mipmaps. With level 0 alone the texture would be
        // incomplete, so this filter is needed for it to sample at all, as well as for exact
        // colours.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Tests start with texture 0 bound, so a binding seen later comes from the test or from
        // the helper it calls.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        // The name is still 0 when SetUp returned early, and then there is nothing to delete.
        if (texture) glDeleteTextures(1, &texture);
        kvn_test::gl_layer_test::TearDown();
    }

    // Each channel within tolerance (in LSB of 8 bits).
    ::testing::AssertionResult near_rgb(int x, int y, rgba expected, int tolerance) {
        const rgba p = pixel(x, y);
        // Alpha is not compared, so the fourth component of an expected colour has no effect.
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(p[c]) - int(expected[c])) > tolerance) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << rgb(x, y) << ", expected " << int(expected[0])
                       << "," << int(expected[1]) << "," << int(expected[2]) << " within " << tolerance << " LSB";
            }
        }
        return ::testing::AssertionSuccess();
    }

    GLuint bound_texture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return static_cast<GLuint>(name);
    }

    GLuint texture = 0;
};

}  // namespace

TEST_F(TexturedQuad, TexelsLandOnTheirPixels) {
    // 32x32 pixels at (16, 16): each texel covers an 8x8 block.
    draw_textured_rect_default({16, 16, 48, 48}, {0, 0, 1, 1}, texture);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            // The three offsets stay inside the 8x8 block, two of them one pixel from its corners.
            // Texel (2, 1) with offset (4, 3) is read at pixel (36, 27).
            for (auto [dx, dy] : {std::pair{1, 1}, std::pair{6, 6}, std::pair{4, 3}}) {
                EXPECT_TRUE(near_rgb(16 + 8 * i + dx, 16 + 8 * j + dy, texel(i, j), 0))
                    << "texel " << i << "," << j << " (exact: nearest filtering, white fill)";
            }
        }
    }
    // The quad covers pixels 16 to 47 in both directions, so 15 and 48 are the first ones outside.
    for (auto [x, y] : {std::pair{15, 30}, std::pair{48, 30}, std::pair{30, 15}, std::pair{30, 48}}) {
        EXPECT_TRUE(near_rgb(x, y, {0, 0, 0, 255}, 0)) << "outside the quad";
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound_texture(), 0u) << "a named texture is unbound afterwards";
}

TEST_F(TexturedQuad, TextureCoordinatesAndFillColourShapeTheTexels) {
    // Texture coordinates (0, 0, 0.5, 0.5): the lower left 2x2 texels, 16x16 pixels each.
    draw_textured_rect({0, 0, 32, 32}, 0.5, 0.5, texture);
    EXPECT_TRUE(near_rgb(4, 4, texel(0, 0), 0));
    EXPECT_TRUE(near_rgb(20, 4, texel(1, 0), 0));
    EXPECT_TRUE(near_rgb(20, 28, texel(1, 1), 0));

    // The fill colour modulates the texels.
    const kvn_color half_red{1.0f, 0.5f, 0.0f, 1.0f};
    draw_textured_quad_colored({32, 32, 64, 64}, 1.0, 1.0, texture, false, half_red, kvn_colors::grey);
    // Pixel 52 is 20 pixels into the quad, and 20 / 8 falls in texel 2. That texel is (160, 160,
    // 255), and the fill colour turns it into (160, 80, 0).
    const rgba t = texel(2, 2);
    EXPECT_TRUE(near_rgb(52, 52, {t[0], static_cast<unsigned char>(t[1] / 2), 0, 255}, 1))
        << "1 LSB: modulation rounds";
    EXPECT_FLOAT_EQ(get_current_color().g, 0.5f) << "the fill colour stays current without an outline";
}

TEST_F(TexturedQuad, TextureZeroDrawsWithTheCallersTexture) {
    // Bound before the recorder exists, so the count of zero below concerns the draw call alone.
    glBindTexture(GL_TEXTURE_2D, texture);
    gl_call_recorder gl;
    draw_textured_quad({16, 16, 48, 48}, {0, 0, 1, 1}, 0, false, kvn_colors::white, kvn_colors::grey);
    EXPECT_EQ(gl.count("BindTexture"), 0);
    EXPECT_EQ(bound_texture(), texture) << "the caller's binding is left alone";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "off after the call";
    EXPECT_TRUE(near_rgb(16 + 8 * 3 + 4, 16 + 4, texel(3, 0), 0));
    glBindTexture(GL_TEXTURE_2D, 0);

    // When GL_TEXTURE_2D was on before, it is on again afterwards.
    glEnable(GL_TEXTURE_2D);
    draw_textured_rect_default({0, 0, 8, 8}, {0, 0, 1, 1}, texture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glDisable(GL_TEXTURE_2D);
}

TEST_F(TexturedQuad, OutlineIsDrawnNearerInTheOutlineColour) {
    const kvn_mat4 before = get_matrix_copy(GL_MODELVIEW_MATRIX);
    const kvn_color green{0.0f, 1.0f, 0.0f, 1.0f};
    gl_call_recorder gl;
    // Corners on pixel centres, so the one-pixel outline hits whole pixels.
    draw_textured_quad({16.5f, 16.5f, 47.5f, 47.5f}, {0, 0, 1, 1}, texture, true, kvn_colors::white, green);

    EXPECT_EQ(gl.count("Translated"), 2) << "moved by 0.0001 along z and back";
    EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), before));
    EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), before));
    EXPECT_FLOAT_EQ(get_current_color().g, 1.0f) << "the outline colour stays current";
    EXPECT_FLOAT_EQ(get_current_color().r, 0.0f);

    // Row 16 has its centre at y = 16.5, exactly on the bottom edge. The right edge at x = 47.5
    // meets column 47 in the same way.
    EXPECT_TRUE(near_rgb(30, 16, {0, 255, 0, 255}, 0)) << "bottom edge";
    EXPECT_TRUE(near_rgb(47, 30, {0, 255, 0, 255}, 0)) << "right edge";
    EXPECT_TRUE(near_rgb(20, 20, texel(0, 0), 0)) << "inside: texels";
}

TEST_F(TexturedQuad, FittedTextureIsCentredAtFullWidth) {
    // The model-view of the program's UI: 17 units span the canvas width.
    matrix_mode_projection();
    // Replaces the pixel projection that SetUp installed.
    load_identity_matrix();
    set_ortho(0, 17, 0, 17, -1, 1);
    matrix_mode_modelview();
    load_identity_matrix();
    // If the x and y shift were kept, the texture would miss the pixels sampled below.
    translate_matrix(5, 5, 0.25f);  // only the depth survives the fitting
    const kvn_mat4 before = get_matrix_copy(GL_MODELVIEW_MATRIX);

    int set_up_calls = 0;
    gl_call_recorder gl;
    std::size_t set_up_at = 0;
    // A 200x100 texture into the square (8, 8)-(56, 56): 48x24 pixels at (8, 20).
    draw_texture_with_overlay(texture, 200, 100, {8, 8, 56, 56}, false, [&] {
        ++set_up_calls;
        // The number of calls recorded so far is also the index of the next call. If five calls
        // came before the set-up, a draw at index 5 or later came after it.
        set_up_at = gl.calls().size();
    });
    EXPECT_EQ(set_up_calls, 1);
    std::size_t first_draw = 0;
    while (first_draw < gl.calls().size() && gl.calls()[first_draw].name != "DrawArrays") ++first_draw;
    EXPECT_LE(set_up_at, first_draw) << "the set-up runs before the texture is drawn";
    EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), before));
    EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), before));

    // Whole texels: 12 pixels wide, 6 high.
    EXPECT_TRUE(near_rgb(8 + 1, 20 + 1, texel(0, 0), 0)) << "lower left corner";
    // The scale is 48 / 200 = 0.24, so the height is 24 and the bottom edge 8 + (48 - 24) / 2 =
    // 20. The rectangle ends at pixels 55 and 43.
    EXPECT_TRUE(near_rgb(55 - 1, 43 - 1, texel(3, 3), 0)) << "upper right corner";
    EXPECT_TRUE(near_rgb(32 + 2, 32 + 2, texel(2, 2), 0)) << "centre";
    for (auto [x, y] : {std::pair{32, 18}, std::pair{32, 45}, std::pair{6, 32}, std::pair{57, 32}}) {
        EXPECT_TRUE(near_rgb(x, y, {0, 0, 0, 255}, 0)) << "outside the fitted rectangle";
    }

    gl.clear();
    draw_texture_with_overlay(texture, 100, 200, {8, 8, 56, 56}, false, nullptr);  // no set-up: fine
    EXPECT_EQ(gl.count("DrawArrays"), 1);
}

TEST_F(TexturedQuad, MultitexturedQuadSetsCoordinatesOnEveryRequestedUnit) {
    // Unit 0 stays untextured, so the texels read back below can come only from unit 1.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    {
        gl_call_recorder gl;
        draw_multitextured_quad(2, {16, 16, 48, 48}, {0, 0, 1, 1});
        // Each of the two units is selected twice, and the total of four rules out a selection of
        // any further unit.
        EXPECT_EQ(gl.count("ClientActiveTexture", GL_TEXTURE1), 2);
        EXPECT_EQ(gl.count("ClientActiveTexture", GL_TEXTURE0), 2);
        EXPECT_EQ(gl.count("ClientActiveTexture"), 4);
        EXPECT_EQ(gl.count("BindTexture") + gl.count("Color4f"), 0) << "no texture bound, no colour set";
    }
    // Unit 1's texture shows through its own coordinates.
    EXPECT_TRUE(near_rgb(16 + 8 * 2 + 4, 16 + 8 * 1 + 4, texel(2, 1), 0));
    // Unit 1 would otherwise go on texturing the next draw.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    gl_call_recorder gl;
    draw_multitextured_quad(0, {0, 0, 8, 8}, {0, 0, 1, 1});
    const int units = get_max_texture_coords();
    EXPECT_EQ(gl.count("EnableClientState", GL_TEXTURE_COORD_ARRAY), units) << "count 0: every unit";
    EXPECT_EQ(gl.count("DisableClientState", GL_TEXTURE_COORD_ARRAY), units);
    // The client active unit is separate from the one glActiveTexture selects. A wrong unit left
    // here would redirect later texture coordinate pointers.
    GLint client_unit = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client_unit);
    EXPECT_EQ(client_unit, GL_TEXTURE0);
    for (int unit = 0; unit < units; ++unit) {
        // glIsEnabled reports this array for the client active unit, so each unit has to be
        // selected before it is asked.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit;
    }
    glClientActiveTexture(GL_TEXTURE0);
}

TEST_F(TexturedQuad, PointHandleKeepsTheColourAndLeavesPointSizeThree) {
    translate_matrix(32.5f, 32.5f, 0);  // the handle sits at the model-view origin: a pixel centre
    const kvn_color yellow{1.0f, 1.0f, 0.0f, 1.0f};
    set_color(yellow);
    // Starts from a known state, so the check after the draw shows that smoothing was put back.
    glDisable(GL_POINT_SMOOTH);
    draw_point_handle(20.0f, 64);

    EXPECT_FLOAT_EQ(get_current_color().r, 1.0f);
    EXPECT_FLOAT_EQ(get_current_color().b, 0.0f);
    EXPECT_EQ(gl_floats(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 0, 1}));
    // The point size is not restored to its earlier value, so code that draws points after a
    // handle must set its own.
    EXPECT_FLOAT_EQ(gl_floats(GL_POINT_SIZE)[0], 3.0f);
    EXPECT_FLOAT_EQ(gl_floats(GL_LINE_WIDTH)[0], 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH)) << "restored by its guard";

    // Tolerance: exact channels (0 LSB) at pixels well inside each shape;
    // smooth points only soften their rims.
    EXPECT_TRUE(near_rgb(32, 32, {0, 0, 0, 255}, 0)) << "the black inner point";
    // Five pixels around 32.5 cover columns 30 to 34, so column 34 is the outermost one.
    EXPECT_TRUE(near_rgb(34, 32, {255, 255, 0, 255}, 0)) << "the rim of the 5-pixel point";
    EXPECT_TRUE(near_rgb(32, 52, {255, 255, 0, 255}, 0)) << "the circle, 20 pixels above";
    EXPECT_TRUE(near_rgb(12, 32, {255, 255, 0, 255}, 0)) << "the circle, 20 pixels left";
    // Twelve pixels along both axes is about 17 from the centre, inside the radius of 20 and well
    // clear of the point.
    EXPECT_TRUE(near_rgb(44, 44, {0, 0, 0, 255}, 0)) << "inside the ring";
}
