// The scoped guards of the GL state layer restore what they changed: read
// back with glGet and by drawing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_buffer_scopes.h"
#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_foreign_paint_scope.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_layer_fixture.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/math/kvn_color.h"

using kvn_test::gl_call_recorder;
using kvn_test::same_matrix;

namespace {

// Each test sets a known state, opens a guard in an inner block, checks the state there and checks
// it again once the block has ended. Two sources are compared: GL itself, through gl_enum,
// gl_matrix or pixels read back, and the layer's shadow copy, through calls such as
// get_matrix_copy. Both have to agree after a guard ends, because the layer skips calls that its
// shadow says would change nothing. Raw gl calls in the tests bypass the shadow on purpose.
class GlScopes : public kvn_test::gl_layer_test {};

// Reads the value from GL and not from the layer's shadow, so a shadow that was updated without
// the matching GL call shows up as a mismatch.
GLenum gl_enum(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

}  // namespace

TEST_F(GlScopes, MatrixScopeKindsStartFromTheirMatrixAndPopAtTheEnd) {
    matrix_mode_modelview();
    translate_matrix(3, 4, 5);
    scale_matrix(2, 2, 2);
    // Matrices are column-major, so outer has 2 at indices 0, 5 and 10 and the translation 3, 4, 5
    // at indices 12, 13 and 14.
    const kvn_mat4 outer = get_matrix_copy(GL_MODELVIEW_MATRIX);

    // The expected matrix for keep_depth_only is the identity with only the z translation, 5 at
    // index 14. For drop_depth it is the reverse: outer keeps its scale and its x and y, and index
    // 14 becomes 0.
    kvn_mat4 depth_only = mat4_identity();
    depth_only[14] = 5;
    kvn_mat4 flat = outer;
    flat[14] = 0;
    // A kind that matches none of the named ones still pushes and pops, and starts from a copy of
    // the outer matrix just as push_only does.
    const int other_kind = 7;
    const std::pair<int, kvn_mat4> kinds[] = {{gl_matrix_scope::push_only, outer},
                                              {gl_matrix_scope::identity, mat4_identity()},
                                              {gl_matrix_scope::keep_depth_only, depth_only},
                                              {gl_matrix_scope::drop_depth, flat},
                                              {other_kind, outer}};
    for (const auto& [kind, expected] : kinds) {
        matrix_mode_projection();  // the scope selects the model-view itself
        {
            const gl_matrix_scope scope(kind);
            EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), expected)) << "kind " << kind;
            EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), expected)) << "kind " << kind;
            // Changes the pushed matrix, so the checks after the block fail if the pop is missing
            // from either GL or the shadow.
            translate_matrix(100, 0, 0);
        }
        EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), outer)) << "after kind " << kind;
        EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), outer)) << "after kind " << kind;
        // The mode was projection before the scope, so the scope does not put the matrix mode
        // back: code that follows one has to expect model-view.
        EXPECT_EQ(gl_enum(GL_MATRIX_MODE), static_cast<GLenum>(GL_MODELVIEW));
        EXPECT_EQ(get_matrix_stack(GL_MODELVIEW_MATRIX).size(), 1u);
    }
}

TEST_F(GlScopes, MatrixScopeRestoresWhatDrawingSees) {
    draw_in_pixels();
    // The two fills use different rows, so each probe tells one case apart. The first covers x 0
    // to 16 under the identity; the second is given the same x range but lands at 32 to 48.
    translate_matrix(32, 0, 0);  // drawing lands 32 pixels to the right
    set_color(kvn_colors::white);
    {
        const gl_matrix_scope identity(gl_matrix_scope::identity);
        fill({0, 0, 16, 16});
    }
    set_color({1.0f, 0.0f, 0.0f, 1.0f});
    fill({0, 32, 16, 48});
    // Tolerance: exact channels (0 LSB), flat colours sampled at pixel centres.
    EXPECT_EQ(rgb(8, 8), "255,255,255") << "inside the scope: identity";
    // White here would mean that the scope kept the translation by 32 instead of starting from the
    // identity.
    EXPECT_EQ(rgb(40, 8), "0,0,0");
    EXPECT_EQ(rgb(40, 40), "255,0,0") << "after the scope: translated again";
    EXPECT_EQ(rgb(8, 40), "0,0,0");
}

TEST_F(GlScopes, IdentityMatricesScopeRestoresProjectionAndModelview) {
    matrix_mode_projection();
    set_ortho(0, 64, 0, 64, -1, 1);
    matrix_mode_texture();
    // Goes through the layer, so the shadow's texture matrix holds 0.5 at index 12 as well as
    // GL's. The scope resets GL's matrix and leaves this shadow entry alone, which the end of the
    // test checks from both sides.
    translate_matrix(0.5f, 0.5f, 0);
    matrix_mode_modelview();
    translate_matrix(1, 2, 3);
    const kvn_mat4 projection = get_matrix_copy(GL_PROJECTION_MATRIX);
    const kvn_mat4 modelview = get_matrix_copy(GL_MODELVIEW_MATRIX);
    {
        const gl_identity_matrices_scope scope;
        EXPECT_TRUE(same_matrix(gl_matrix(GL_PROJECTION_MATRIX), mat4_identity()));
        EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), mat4_identity()));
        EXPECT_TRUE(same_matrix(get_matrix_copy(GL_PROJECTION_MATRIX), mat4_identity()));
    }
    EXPECT_TRUE(same_matrix(gl_matrix(GL_PROJECTION_MATRIX), projection));
    EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), modelview));
    EXPECT_TRUE(same_matrix(get_matrix_copy(GL_PROJECTION_MATRIX), projection));
    EXPECT_TRUE(same_matrix(get_matrix_copy(GL_MODELVIEW_MATRIX), modelview));
    EXPECT_EQ(gl_enum(GL_MATRIX_MODE), static_cast<GLenum>(GL_MODELVIEW));
    glMatrixMode(GL_TEXTURE);
    EXPECT_TRUE(same_matrix(gl_matrix(GL_TEXTURE_MATRIX), mat4_identity())) << "GL's texture matrix of unit 0";
    // The raw call before this one moved GL's mode without telling the shadow; returning to
    // model-view makes the two agree again.
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FLOAT_EQ(get_matrix_copy(GL_TEXTURE_MATRIX)[12], 0.5f) << "the shadow texture stack is not touched";
}

TEST_F(GlScopes, ScissorIntersectionEnablesNarrowsAndRestores) {
    draw_in_pixels();
    gl_call_recorder gl;
    {
        // The argument holds corners while GL_SCISSOR_BOX holds position and size, so corners 8,
        // 8, 40, 40 read back as 8, 8, 32, 32.
        const gl_scissor_scope outer = push_scissor_intersection({8, 8, 40, 40});
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{8, 8, 32, 32})) << "exactly the given rectangle";
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        {
            // The intersection takes the larger lower corner and the smaller upper one: 24 and 40
            // on both axes, which leaves a box of 16 by 16.
            const gl_scissor_scope inner = push_scissor_intersection({24, 24, 56, 56});
            EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{24, 24, 16, 16})) << "the overlap";
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            {
                // In x the current box ends at 40 and this one starts at 50. An empty overlap
                // becomes a box of zero size with the test still enabled, so the green clear below
                // writes nothing.
                const gl_scissor_scope apart = push_scissor_intersection({50, 0, 60, 10});
                EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{0, 0, 0, 0})) << "no overlap";
                glClearColor(0, 1, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        }
        EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{8, 8, 32, 32}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(is_scissor_enabled());
    EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{0, 0, size, size})) << "whole canvas stored";
    // The two nested scopes find the test already on and send no further Enable, and only the end
    // of the outermost one sends Disable.
    EXPECT_EQ(gl.count("Enable", GL_SCISSOR_TEST), 1);
    EXPECT_EQ(gl.count("Disable", GL_SCISSOR_TEST), 1);

    // Tolerance: exact channels (0 LSB); cleared areas.
    EXPECT_EQ(rgb(12, 12), "0,0,255") << "outer only";
    EXPECT_EQ(rgb(30, 30), "255,0,0") << "outer and inner";
    // This pixel lies within the corners asked for by the inner scope but beyond 40, where the
    // outer one ends. Red here would mean that the inner rectangle replaced the outer one instead
    // of narrowing it.
    EXPECT_EQ(rgb(50, 50), "0,0,0") << "inner only: outside the outer";
    EXPECT_EQ(rgb(55, 5), "0,0,0") << "apart from both";
    EXPECT_EQ(rgb(2, 2), "0,0,0");
}

TEST_F(GlScopes, ScissorRectangleReachesGlOnlyWhenItChanges) {
    gl_call_recorder gl;
    enable_scissor_test();
    // The arguments are x, y, width and height. The shadow keeps the fractions, so the far corner
    // is 4.5 + 20.5 = 25 and 4.25 + 10.125 = 14.375, while GL receives whole numbers.
    set_scissor_rect(4.5f, 4.25f, 20.5f, 10.125f);
    set_scissor_rect(4.5f, 4.25f, 20.5f, 10.125f);
    EXPECT_EQ(gl.count("Scissor"), 1);
    EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{4, 4, 20, 10})) << "truncated toward zero";
    const kvn_rect corners = get_scissor_corners();
    EXPECT_FLOAT_EQ(corners.x2, 25.0f);
    EXPECT_FLOAT_EQ(corners.y2, 14.375f);
    {
        const gl_scissor_scope saved = save_scissor_state();  // saves only
        EXPECT_EQ(gl.count("Scissor"), 1);
        // Changes both the box and the enable state inside the scope, because the guard has to put
        // back the two of them.
        set_scissor_rect(0, 0, 8, 8);
        disable_scissor_test();
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{4, 4, 20, 10}));
    {
        // Narrowing to the same rectangle changes nothing in GL.
        gl.clear();
        const gl_scissor_scope same = push_scissor_intersection(get_scissor_corners());
        EXPECT_EQ(gl.count("Scissor"), 0);
    }
    disable_scissor_test();
}

TEST_F(GlScopes, BufferScopesSelectAndReturnToTheFirstBuffer) {
    gl_call_recorder gl;
    // The second round shows that the buffer learned in the first one is reused: the counts at the
    // end stay at one query per buffer kind.
    for (int round = 0; round < 2; ++round) {
        {
            const gl_read_buffer_scope front(GL_FRONT);
            EXPECT_EQ(gl_enum(GL_READ_BUFFER), static_cast<GLenum>(GL_FRONT));
            {
                const gl_read_buffer_scope back(GL_BACK);
                EXPECT_EQ(gl_enum(GL_READ_BUFFER), static_cast<GLenum>(GL_BACK));
            }
            // The end of a nested scope returns to the buffer of the enclosing scope, not straight
            // to the first one.
            EXPECT_EQ(gl_enum(GL_READ_BUFFER), static_cast<GLenum>(GL_FRONT));
            const gl_draw_buffer_scope draw(GL_FRONT);
            EXPECT_EQ(gl_enum(GL_DRAW_BUFFER), static_cast<GLenum>(GL_FRONT));
        }
        EXPECT_EQ(gl_enum(GL_READ_BUFFER), static_cast<GLenum>(GL_BACK));
        EXPECT_EQ(gl_enum(GL_DRAW_BUFFER), static_cast<GLenum>(GL_BACK));
    }
    // The queries made by gl_enum are not part of this count; it covers the calls of the layer.
    EXPECT_EQ(gl.count("GetIntegerv", GL_READ_BUFFER), 1) << "GL is asked at the first push only";
    EXPECT_EQ(gl.count("GetIntegerv", GL_DRAW_BUFFER), 1);
}

TEST_F(GlScopes, BlendScopesRestoreAddAndTheFirstSavedFactors) {
    {
        const gl_blend_equation_scope scope(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
        EXPECT_EQ(gl_enum(GL_BLEND_EQUATION_RGB), static_cast<GLenum>(GL_FUNC_REVERSE_SUBTRACT));
        EXPECT_EQ(gl_enum(GL_BLEND_EQUATION_ALPHA), static_cast<GLenum>(GL_MAX));
    }
    EXPECT_EQ(gl_enum(GL_BLEND_EQUATION_RGB), static_cast<GLenum>(GL_FUNC_ADD));
    EXPECT_EQ(gl_enum(GL_BLEND_EQUATION_ALPHA), static_cast<GLenum>(GL_FUNC_ADD));

    // glBlendFunc sets the colour and the alpha factors together, so the first save below holds
    // this pair for both.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        // The arguments are source and destination for colour, then source and destination for
        // alpha. The alpha pair differs from the colour pair so that a mix-up is seen.
        const gl_blend_func_scope scope(GL_ONE, GL_ZERO, GL_DST_ALPHA, GL_ONE);
        EXPECT_EQ(gl_enum(GL_BLEND_SRC_RGB), static_cast<GLenum>(GL_ONE));
        EXPECT_EQ(gl_enum(GL_BLEND_DST_RGB), static_cast<GLenum>(GL_ZERO));
        EXPECT_EQ(gl_enum(GL_BLEND_SRC_ALPHA), static_cast<GLenum>(GL_DST_ALPHA));
        EXPECT_EQ(gl_enum(GL_BLEND_DST_ALPHA), static_cast<GLenum>(GL_ONE));
    }
    EXPECT_EQ(gl_enum(GL_BLEND_SRC_RGB), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(gl_enum(GL_BLEND_DST_RGB), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(gl_enum(GL_BLEND_SRC_ALPHA), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(gl_enum(GL_BLEND_DST_ALPHA), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));

    // The factors are saved once: a later scope restores the first ones.
    glBlendFunc(GL_DST_COLOR, GL_ONE);
    { const gl_blend_func_scope scope(GL_ONE, GL_ONE, GL_ONE, GL_ONE); }
    // GL_DST_COLOR was current when the scope opened, yet the pair from the first save comes back.
    // Factors set with a raw glBlendFunc therefore do not survive a later scope.
    EXPECT_EQ(gl_enum(GL_BLEND_SRC_RGB), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(gl_enum(GL_BLEND_DST_RGB), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(GlScopes, ForeignPaintScopeUndoesForeignChangesAndResetsTheRest) {
    draw_in_pixels();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Set through the layer so that its map knows blending as on and culling as off. The foreign
    // block flips both with raw calls, which the map cannot notice.
    gl_enable(GL_BLEND);
    gl_disable(GL_CULL_FACE);
    set_color(kvn_colors::white);
    {
        const gl_foreign_paint_scope foreign(*window.canvas(), 2);
        // What a foreign renderer might leave behind, all behind the layer's back.
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glColor4f(0, 0, 1, 1);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, 2, 2);
        glMatrixMode(GL_PROJECTION);
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glDrawBuffer(GL_FRONT);
        glReadBuffer(GL_FRONT);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(9, 9, 9);
        // Leaves the projection selected and unit 1 active, so the scope cannot rely on the mode
        // or the unit it had at its start when it cleans up.
        glMatrixMode(GL_PROJECTION);
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "attributes popped back to what the map says";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(is_scissor_enabled());
    EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), (std::array<int, 4>{0, 0, size, size}));
    EXPECT_EQ(gl_floats(GL_CURRENT_COLOR), (std::array<float, 4>{0.6f, 0, 0, 1})) << "dark red";
    // The white set before the scope is not restored. GL and the shadow both end at the fixed
    // colour 0.6, 0, 0, so callers have to set their colour again.
    EXPECT_FLOAT_EQ(get_current_color().r, 0.6f);
    EXPECT_EQ(gl_enum(GL_MATRIX_MODE), static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_TRUE(same_matrix(gl_matrix(GL_MODELVIEW_MATRIX), mat4_identity()));
    EXPECT_EQ(gl_enum(GL_ACTIVE_TEXTURE), static_cast<GLenum>(GL_TEXTURE0));
    // The texture enables belong to the active unit, so unit 1 has to be selected for the check
    // and unit 0 afterwards.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(gl_enum(GL_DRAW_BUFFER), static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(gl_enum(GL_READ_BUFFER), static_cast<GLenum>(GL_BACK));
    EXPECT_EQ(gl_enum(GL_CURRENT_PROGRAM), 0u);

    // Drawing through the layer afterwards gets what it asks for.
    set_color({0.0f, 1.0f, 0.0f, 0.5f});  // blended over black: half green
    // This also needs the pixel projection from the start of the test and the blend factors set
    // there; otherwise pixel 16, 16 would not show half green.
    fill({0, 0, 32, 32});
    const auto p = pixel(16, 16);
    EXPECT_EQ(p[0], 0);
    EXPECT_NEAR(p[1], 128, 1) << "1 LSB: half of 255 blended over black";
    EXPECT_EQ(p[2], 0);
}

TEST_F(GlScopes, ForeignPaintScopeNeedsTheSharedContext) {
    kvn_shell::set_shared_gl_context(nullptr);
    gl_call_recorder gl;
    EXPECT_THROW(gl_foreign_paint_scope scope(*window.canvas(), 2), std::logic_error);
    // The exception comes before the first GL call, so a refused scope leaves no state pushed or
    // half changed.
    EXPECT_EQ(gl.total(), 0);
}
