// The GL state layer against a real context: shadow copies agree with what
// GL reports, and calls that would change nothing never reach GL.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/glcanvas.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"

using kvn_test::gl_call_recorder;
using kvn_test::same_matrix;

namespace {

// Each test drives the layer's functions and compares three views: the shadow the layer keeps, the
// state GL reports, and the calls a gl_call_recorder has counted. The recorder is created after
// the set-up calls that should not count, or cleared in between. Where a test uses raw gl calls to
// change what the shadow tracks, it has to keep the shadow in step itself, since the layer decides
// from the shadow whether a call is needed.
class GlState : public kvn_test::gl_layer_test {};

}  // namespace

TEST_F(GlState, ColourReachesGlOnlyWhenItChanges) {
    draw_in_pixels();
    gl_call_recorder gl;
    // The shadow starts at (0, 0, 0, 0) while GL starts at white: the call
    // is skipped, and GL keeps white.
    set_color({0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(gl.count("Color4f"), 0);
    // Shows what the skip costs: until a colour that differs from the shadow is set, GL draws with
    // its own initial white.
    EXPECT_EQ(gl_floats(GL_CURRENT_COLOR), (std::array<float, 4>{1, 1, 1, 1}));

    set_color({0.0f, 1.0f, 0.0f, 1.0f});
    set_color({0.0f, 1.0f, 0.0f, 1.0f});
    set_color({0.0f, 1.0f + 1e-8f, 0.0f, 1.0f});  // equal within float_equals
    // Only the first of the three greens is sent; the other two equal the shadow.
    EXPECT_EQ(gl.count("Color4f"), 1);
    fill({8, 8, 24, 24});
    EXPECT_EQ(rgb(16, 16), "0,255,0") << "exact (0 LSB)";

    set_color({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(gl.count("Color4f"), 2);
    fill({40, 40, 56, 56});
    EXPECT_EQ(rgb(48, 48), "0,0,255") << "exact (0 LSB)";
    EXPECT_FLOAT_EQ(get_current_color().b, 1.0f);
}

TEST_F(GlState, TrackedCapabilitiesSwitchOnlyOnAChangeAndAskGlOnce) {
    gl_call_recorder gl;
    gl_enable(GL_BLEND);
    gl_enable(GL_BLEND);
    EXPECT_EQ(gl.count("Enable", GL_BLEND), 1);
    // The map has no entry for GL_BLEND at first, so the layer asks GL once. The second gl_enable
    // is answered from the map and sends neither a query nor an Enable.
    EXPECT_EQ(gl.count("GetBooleanv", GL_BLEND), 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    EXPECT_TRUE(set_gl_capability(GL_BLEND, false)) << "returns the previous state";
    // The capability is already off, so the call reports false and sends nothing, which keeps the
    // count of Disable at 1.
    EXPECT_FALSE(set_gl_capability(GL_BLEND, false));
    EXPECT_EQ(gl.count("Disable", GL_BLEND), 1);
    EXPECT_EQ(gl.count("GetBooleanv", GL_BLEND), 1) << "the map answers from now on";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Texture targets bypass the map: every call reaches GL.
    gl_enable(GL_TEXTURE_2D);
    gl_enable(GL_TEXTURE_2D);
    EXPECT_EQ(gl.count("Enable", GL_TEXTURE_2D), 2);
    // For a texture target the result is derived from the argument and not from GL: asking for on
    // reports off. Code that needs the real previous state of such a target cannot take it from
    // here.
    EXPECT_FALSE(set_gl_capability(GL_TEXTURE_RECTANGLE, true)) << "previous = opposite of on";
    EXPECT_EQ(gl.count("GetBooleanv"), 1);
    gl_disable(GL_TEXTURE_2D);
    gl_disable(GL_TEXTURE_RECTANGLE);
}

TEST_F(GlState, CapabilityGuardPutsThePreviousStateBack) {
    // Three capabilities with two states before and two wanted states give 12 cases, including
    // those where the guard has nothing to change.
    for (GLenum capability : {GLenum(GL_BLEND), GLenum(GL_DEPTH_TEST), GLenum(GL_LINE_SMOOTH)}) {
        for (bool before : {false, true}) {
            for (bool wanted : {false, true}) {
                set_gl_capability(capability, before);
                {
                    const gl_capability_guard guard(capability, wanted);
                    EXPECT_EQ(glIsEnabled(capability) == GL_TRUE, wanted)
                        << "0x" << std::hex << capability << " inside, before " << before;
                }
                EXPECT_EQ(glIsEnabled(capability) == GL_TRUE, before)
                    << "0x" << std::hex << capability << " after, wanted " << wanted;
                // The map has to return to the old state along with GL, or the next
                // set_gl_capability would skip a call that is needed.
                EXPECT_EQ(get_gl_capability(capability), before);
            }
        }
    }
}

// The texture targets are not tracked by the layer; the guard still puts back
// the state they had, which a quad drawn afterwards shows: the texel's colour
// while texturing is on, the plain white otherwise.
TEST_F(GlState, CapabilityGuardPutsTextureTargetsBack) {
    draw_in_pixels();
    struct target_case {
        GLenum target;
        std::array<GLubyte, 4> texel;
        const char* textured;
    };
    // The two texels differ in colour, so a wrong pixel also tells which target was left on.
    const target_case cases[] = {{GL_TEXTURE_2D, {255, 0, 0, 255}, "255,0,0"},
                                 {GL_TEXTURE_RECTANGLE, {0, 255, 0, 255}, "0,255,0"}};
    GLuint names[2];
    glGenTextures(2, names);
    for (int i = 0; i < 2; ++i) {
        // Each target has its own binding, so both textures stay bound and the cases below need to
        // switch only the enables.
        glBindTexture(cases[i].target, names[i]);
        // The default minifying filter of GL_TEXTURE_2D expects mipmaps. With the single level
        // uploaded here the texture would be incomplete and would not be applied.
        glTexParameteri(cases[i].target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(cases[i].target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(cases[i].target, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, cases[i].texel.data());
    }
    // With GL's default texture environment the texel is multiplied by the current colour, so
    // white lets it through unchanged. The texture is one texel in size, so the coordinates of the
    // quad do not matter.
    set_color({1.0f, 1.0f, 1.0f, 1.0f});
    for (const auto& c : cases) {
        for (bool before : {false, true}) {
            for (bool wanted : {false, true}) {
                set_gl_capability(c.target, before);
                {
                    const gl_capability_guard guard(c.target, wanted);
                    EXPECT_EQ(glIsEnabled(c.target) == GL_TRUE, wanted);
                }
                EXPECT_EQ(glIsEnabled(c.target) == GL_TRUE, before)
                    << "0x" << std::hex << c.target << " after, before " << before << ", wanted " << wanted;
                // Removes the quad of the previous case, which could otherwise pass for the
                // expected one.
                glClear(GL_COLOR_BUFFER_BIT);
                fill({8, 8, 56, 56});
                EXPECT_EQ(rgb(32, 32), before ? c.textured : "255,255,255")
                    << "0x" << std::hex << c.target << " before " << before << ", wanted " << wanted << " (0 LSB)";
            }
        }
        // The last case leaves the target on. It is switched off so that the next target is drawn
        // without a second one enabled.
        set_gl_capability(c.target, false);
    }
    glDeleteTextures(2, names);
}

TEST_F(GlState, ShadowMatricesFollowEveryOperationAsGlDoes) {
    // Column-major: the columns are (1, 0.5), (0.25, 1) and the translation (3, -2, 0.5), so x
    // becomes x + 0.25 y + 3. Unequal entries on both sides of the diagonal expose a transposed or
    // reversed product.
    const kvn_mat4 skew = {1, 0.5f, 0, 0, 0.25f, 1, 0, 0, 0, 0, 1, 0, 3, -2, 0.5f, 1};
    struct step {
        const char* name;
        std::function<void()> apply;
    };
    // The steps build on each other, so their order matters and one wrong operation also shows in
    // the steps after it. The rotation axes (1, 1, 0) and (0, 0, 2) are not of unit length: the
    // shadow has to normalise them as glRotate does.
    const step steps[] = {
        {"projection ortho",
         [] {
             matrix_mode_projection();
             load_identity_matrix();
             // On the identity this gives an x scale of 2 / 8 = 0.25 and an x offset of -(6 - 2) /
             // 8 = -0.5.
             set_ortho(-2, 6, -1, 3, 0.5f, 10);
         }},
        {"projection translate", [] { translate_matrix(0.25f, -0.5f, 1); }},
        {"model-view translate",
         [] {
             // The mode stays at model-view for the remaining steps; the projection is still
             // compared after each of them to show that it is left alone.
             matrix_mode_modelview();
             translate_matrix(1, 2, 3);
         }},
        {"scale", [] { scale_matrix(2, 0.5f, -1); }},
        {"rotate about a slanted axis", [] { rotate_matrix(30, 1, 1, 0); }},
        {"rotate about z", [] { rotate_matrix(-135, 0, 0, 2); }},
        {"mult", [&] { mult_matrix(skew); }},
        {"push and translate",
         [] {
             push_matrix();
             translate_matrix(5, 5, 5);
         }},
        {"pop", [] { pop_matrix(); }},
        {"load (float pointer)", [&] { load_matrix(skew.data()); }},
        {"ortho on top of a matrix", [] { set_ortho(0, 64, 0, 32, -1, 1); }},
        {"identity", [] { load_identity_matrix(); }},
    };
    for (const auto& s : steps) {
        s.apply();
        EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), gl_matrix(GL_MODELVIEW_MATRIX)))
            << "model-view after " << s.name;
        EXPECT_TRUE(same_matrix(get_matrix_copy(GL_PROJECTION_MATRIX), gl_matrix(GL_PROJECTION_MATRIX)))
            << "projection after " << s.name;
        const auto d = get_matrix_copy_double(GL_MODELVIEW_MATRIX);
        EXPECT_DOUBLE_EQ(d[12], get_current_matrix(GL_MODELVIEW_MATRIX)[12]) << s.name;
    }
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), 1u);
    // GL_MODELVIEW is the name of a matrix mode, while the stacks are looked up by query names
    // such as GL_MODELVIEW_MATRIX. The wrong kind of name throws.
    EXPECT_THROW(get_matrix_stack(GL_MODELVIEW), std::invalid_argument);
}

TEST_F(GlState, MatrixCallsThatChangeNothingAreSkipped) {
    matrix_mode_modelview();
    translate_matrix(1, 2, 3);
    const kvn_mat4 before = get_matrix_copy(GL_MODELVIEW_MATRIX);
    gl_call_recorder gl;
    matrix_mode_modelview();
    scale_matrix(1, 1, 1);
    scale_matrix(1 + 1e-8f, 1, 1 - 1e-8f);
    rotate_matrix(0, 0, 0, 1);
    rotate_matrix(1e-8f, 1, 0, 0);
    EXPECT_EQ(gl.total(), 0);
    // Exact equality and not same_matrix: a skipped call must not touch the shadow either, not
    // even by a rounding error.
    EXPECT_EQ(get_matrix_copy(GL_MODELVIEW_MATRIX), before);

    matrix_mode_projection();
    matrix_mode_projection();
    matrix_mode_texture();
    matrix_mode_modelview();
    matrix_mode_modelview();
    // Of the five calls the first, third and fourth change the mode; the second and the last
    // repeat it and are skipped.
    EXPECT_EQ(gl.count("MatrixMode"), 3);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// A plain TEST without the fixture: the recorder keeps the calls from GL, so no context is needed
// here.
TEST(GlStateStacks, EmptyStacksStartFromTheIdentity) {
    gl_call_recorder gl(false);  // shadow logic only; GL never sees these calls
    gl_shadow() = kvn_gl_shadow{};
    const kvn_mat4 identity = mat4_identity();
    EXPECT_EQ(get_matrix_copy(GL_MODELVIEW_MATRIX), identity);

    // Emptied again so that the read above cannot have left an entry which push_matrix would then
    // find.
    gl_shadow() = kvn_gl_shadow{};
    push_matrix();
    // A push on an empty stack first supplies the identity and then copies it, which gives two
    // entries. It also shows that a fresh shadow is in model-view mode.
    ASSERT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), 2u);
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).front(), identity);
    EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).back(), identity);

    const kvn_mat4 m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    matrix_mode_projection();
    load_matrix(m);
    ASSERT_EQ(get_matrix_stack(GL_PROJECTION_MATRIX).size(), 1u);
    EXPECT_EQ(get_matrix_copy(GL_PROJECTION_MATRIX), m);

    matrix_mode_texture();
    // The texture stack is still empty, so m is multiplied onto an assumed identity and becomes
    // the first entry.
    mult_matrix(m);
    EXPECT_EQ(get_matrix_copy(GL_TEXTURE_MATRIX), m);
    pop_matrix();
    pop_matrix();  // on an empty stack: only the GL call
    EXPECT_TRUE(get_matrix_stack(GL_TEXTURE_MATRIX).empty());
    // The second pop had no shadow entry left to remove but still reached GL, so the number of GL
    // pops matches the number of calls.
    EXPECT_EQ(gl.count("PopMatrix"), 2);
}

TEST_F(GlState, ViewportIsTruncatedStoredAndAlwaysSent) {
    gl_call_recorder gl;
    // The last two values are taken as width and height even though the type is a rectangle with
    // corners, so 30.5 and 40.99 become a size of 30 by 40.
    set_viewport(kvn_rect(1.9f, 2.7f, 30.5f, 40.99f));
    set_viewport(kvn_rect(1.9f, 2.7f, 30.5f, 40.99f));
    // Unlike the scissor box, the viewport is sent again even when it has not changed.
    EXPECT_EQ(gl.count("Viewport"), 2);
    EXPECT_EQ(gl_ints(GL_VIEWPORT), (std::array<int, 4>{1, 2, 30, 40}));
    const kvn_gl_area v = get_viewport();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.height, 40.0f);
    const kvn_rect r = get_viewport_rect();
    // The width comes back in x2. A real right edge would be 1 + 30 = 31.
    EXPECT_EQ(r.x2, 30.0f);

    set_viewport_int(0, 0, size, size);
    EXPECT_EQ(gl_ints(GL_VIEWPORT), (std::array<int, 4>{0, 0, size, size}));
}

TEST_F(GlState, LimitsAreAskedOnceAndMatchGl) {
    gl_call_recorder gl;
    GLint texture_size = 0, coords = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_size);
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coords);
    EXPECT_EQ(get_max_texture_size(), texture_size);
    EXPECT_EQ(get_max_texture_size(), texture_size);
    EXPECT_EQ(get_max_texture_coords(), coords);
    EXPECT_EQ(get_max_texture_coords(), coords);
    // One query for each limit, however often it is read. The two queries the test made itself are
    // not counted.
    EXPECT_EQ(gl.count("GetIntegerv"), 2);
    if (GLEW_EXT_texture_filter_anisotropic) {
        EXPECT_GE(get_max_anisotropy(), 1.0f);
        EXPECT_GE(get_max_anisotropy(), 1.0f);
        EXPECT_EQ(gl.count("GetFloatv"), 1);
    }
}

TEST_F(GlState, TextureUnitResetCoversTheUnitsUpToTheLayerCount) {
    // Each unit has its own enables and its own texture matrix, so all three are dirtied one by
    // one. Unit 3 serves as the control that the reset must leave alone.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3}) {
        glActiveTexture(unit);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_RECTANGLE);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(0.5f, 0, 0);
    }
    glMatrixMode(GL_PROJECTION);
    // The raw glMatrixMode calls bypassed the shadow. Without this line it would not match GL's
    // projection mode, and the reset would start from a false mode.
    gl_shadow().matrix_mode = GL_PROJECTION;

    gl_call_recorder gl;
    reset_texture_units(3);  // units 2, 1, 0
    for (int unit : {1, 2}) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE)) << "unit " << unit;
        EXPECT_TRUE(same_matrix(gl_matrix(GL_TEXTURE_MATRIX), mat4_identity())) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE3);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "unit 3 is beyond the layer count";
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
    EXPECT_EQ(gl.count("ActiveTexture"), 4);
    // The reset ends by selecting the matrix mode. The glDisable calls the test has just made do
    // not appear in the record.
    EXPECT_EQ(gl.calls().back().name, "MatrixMode");

    GLint active = 0, mode = 0;
    gl.clear();
    // Unit 3 is active at this point, so the second reset also has to bring GL back to unit 0.
    reset_texture_units(3);
    EXPECT_EQ(gl.count("GetIntegerv"), 0) << "the limit is computed once";
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(gl_shadow().matrix_mode, static_cast<GLenum>(GL_MODELVIEW));
    // The stored limit is the highest unit index and not a count: 3 - 1 = 2.
    EXPECT_EQ(gl_shadow().texture_unit_limit, 2);
}

namespace {

// Handles pending window events in ten rounds with pauses of 5 ms, at least 50 ms in all, so that
// a move or a pointer warp can take effect before its result is read.
void settle() {
    for (int i = 0; i < 10; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST_F(GlState, MousePositionIsTakenOncePerFrame) {
    window.canvas()->GetParent()->Move(200, 150);  // room around the canvas on the screen
    settle();
    window.canvas()->WarpPointer(10, 20);
    settle();
    const float scale = get_content_scale();
    // WarpPointer takes window units while the layer reports pixels: with a content scale of 2,
    // the point (10, 20) becomes (20, 40).
    const int x = static_cast<int>(10 * scale), y = static_cast<int>(20 * scale);
    EXPECT_EQ(get_mouse_position(), std::make_pair(x, y));
    EXPECT_EQ(get_mouse_position_gl(), std::make_pair(x, size - y));
    const auto [lx, ly] = get_mouse_position_layout();
    // Layout coordinates map the canvas to 0 to 17 on both axes, with y counted from the bottom as
    // in GL.
    EXPECT_DOUBLE_EQ(lx, x * 17.0 / size);
    EXPECT_DOUBLE_EQ(ly, (size - y) * 17.0 / size);

    window.canvas()->WarpPointer(-30, size + 40);  // left of and below the canvas
    settle();
    EXPECT_EQ(get_mouse_position(), std::make_pair(x, y)) << "same frame, same position";

    // The position is kept until the frame counter changes. From here on the next call reads the
    // pointer again.
    kvn_shell::advance_frame_counter();
    const auto [ox, oy] = get_mouse_position();
    EXPECT_LT(ox, 0);
    EXPECT_GT(oy, size);
    // The pointer is left of the canvas, so x is raised to 0. It is also below the canvas, so size
    // - y is negative and is raised to 0 too.
    EXPECT_EQ(get_mouse_position_clamped(), std::make_pair(0, 0)) << "GL orientation: y up";
    EXPECT_EQ(get_mouse_position_clamped_double(), std::make_pair(0.0, 0.0));
}
