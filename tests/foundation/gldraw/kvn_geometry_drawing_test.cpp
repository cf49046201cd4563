// The geometry drawing helpers under Xvfb: each test draws through the GL
// state layer into a 64 x 64 window and reads pixels back. Lines are placed
// on pixel centres, so a line pixel has the exact colour (tolerance 0 LSB
// unless stated).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <wx/glcanvas.h>
#include <wx/utils.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_checker_texture.h"
#include "foundation/gldraw/kvn_floor_drawing.h"
#include "foundation/gldraw/kvn_projection_helpers.h"
#include "foundation/gldraw/kvn_view_frustum.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_gl.h"

namespace {

using rgb = std::array<int, 3>;
constexpr rgb black{0, 0, 0};
constexpr rgb red{255, 0, 0};
constexpr rgb blue{0, 0, 255};
constexpr rgb white{255, 255, 255};
constexpr rgb green{0, 255, 0};
constexpr rgb dark_red{153, 0, 0};

class geometry_drawing : public testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<kvn_test::gl_window>(64, 64);
        ASSERT_TRUE(window_->ok()) << "no GL context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};  // a fresh context: the shadows start over
        set_viewport_int(0, 0, 64, 64);
        gl_disable(GL_BLEND);
        gl_disable(GL_DEPTH_TEST);
        glEnableClientState(GL_VERTEX_ARRAY);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void TearDown() override {
        glDisableClientState(GL_VERTEX_ARRAY);
        gl_shadow() = kvn_gl_shadow{};
    }

    // An orthographic view of x in [left, left + 6.4] and y likewise: 10
    // pixels per unit, with z from 0 down to -100 visible.
    void view_from(float left, float bottom) {
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(left, left + 6.4f, bottom, bottom + 6.4f, 0.0f, 100.0f);
        matrix_mode_modelview();
        load_identity_matrix();
    }

    rgb pixel(int x, int y) const {
        const auto p = window_->read_pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    // Whether anything was drawn in the 3 x 3 pixels around (x, y).
    bool drawn_near(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy) != black) return true;
        return false;
    }

    std::unique_ptr<kvn_test::gl_window> window_;
};

}  // namespace

TEST_F(geometry_drawing, ViewFrustumEdgesAndChosenFaces) {
    // 90 degrees, aspect 1: the faces are squares of half size = distance.
    // Near face at +-0.8 units, far face at +-2.4, the view placed so that
    // both fall on pixel centres (near: pixels 24 and 40, far: 8 and 56).
    struct row {
        bool fill_far, fill_near, fill_sides;
        rgb centre, between_faces;  // (32, 32) and (48, 32)
    };
    const row rows[] = {
        {false, false, false, black, black},
        {true, false, false, blue, blue},
        {false, true, false, blue, black},
        {false, false, true, black, blue},
    };
    for (const auto& r : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        view_from(-3.2f - 0.05f, -3.2f - 0.05f);
        draw_view_frustum(90.0f, 1.0f, 0.8f, 2.4f, {1, 0, 0, 1}, {0, 0, 1, 1}, r.fill_far, r.fill_near, r.fill_sides);
        const std::string flags =
            std::to_string(r.fill_far) + std::to_string(r.fill_near) + std::to_string(r.fill_sides);
        EXPECT_EQ(pixel(32, 32), r.centre) << flags;
        EXPECT_EQ(pixel(48, 32), r.between_faces) << flags;
        if (!r.fill_far && !r.fill_near && !r.fill_sides) {
            // Only the twelve edges: near and far faces, and a side edge on
            // the diagonal (1.6, 1.6) -> pixel 48.
            for (auto [x, y] : {std::pair{40, 32}, {24, 32}, {32, 40}, {56, 32}, {8, 32}, {32, 56}, {48, 48}}) {
                EXPECT_EQ(pixel(x, y), red) << x << "," << y;
            }
            EXPECT_EQ(pixel(4, 32), black) << "outside the far face";
            EXPECT_EQ(get_current_color().r, 1.0f) << "no face filled: the line colour stays";
        } else {
            EXPECT_EQ(get_current_color().b, 1.0f) << "the fill colour stays";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(geometry_drawing, FloorGridDrawsScaleUnitsFromDistanceOne) {
    struct row {
        double size;
        bool unit_one, unit_two;
    };
    // Size 2 (half 1) draws nothing; 4 one unit per direction; 6 two.
    const row rows[] = {{2.0, false, false}, {4.0, true, false}, {6.0, true, true}};
    for (const auto& r : rows) {
        glClear(GL_COLOR_BUFFER_BIT);
        view_from(-3.2f - 0.05f, -3.2f - 0.05f);  // unit d on pixel 32 + 10 d
        gl_enable(GL_DEPTH_TEST);
        gl_disable(GL_LINE_SMOOTH);
        set_color({1, 1, 1, 1});
        draw_floor_grid(r.size);
        // The long mark at distance 1 along +Y, -X, -Y and +X; the middle
        // mark at 1.5 along +Y; the middle mark of the unit at distance 2.
        EXPECT_EQ(drawn_near(32, 42), r.unit_one) << r.size;
        EXPECT_EQ(drawn_near(22, 32), r.unit_one) << r.size;
        EXPECT_EQ(drawn_near(32, 22), r.unit_one) << r.size;
        EXPECT_EQ(drawn_near(42, 32), r.unit_one) << r.size;
        EXPECT_EQ(drawn_near(32, 47), r.unit_one) << r.size;
        EXPECT_EQ(drawn_near(32, 57), r.unit_two) << r.size;
        EXPECT_FALSE(drawn_near(32, 35)) << "the unit from 0 to 1 is never drawn";
        EXPECT_FALSE(drawn_near(38, 42)) << "the long mark ends at 0.4";

        // Depth test and line smoothing are back, in GL and in the shadow;
        // the model-view matrix is the identity again.
        EXPECT_TRUE(get_gl_boolean(GL_DEPTH_TEST));
        EXPECT_FALSE(get_gl_boolean(GL_LINE_SMOOTH));
        EXPECT_TRUE(get_gl_capability(GL_DEPTH_TEST));
        EXPECT_FALSE(get_gl_capability(GL_LINE_SMOOTH));
        EXPECT_EQ(get_matrix_copy(GL_MODELVIEW_MATRIX), mat4_identity());
        gl_disable(GL_DEPTH_TEST);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(geometry_drawing, AxisGridHighlightsTheAxesForEvenSizes) {
    const auto look_down_y = [this] {
        view_from(-3.2f - 0.05f, -3.2f - 0.05f);
        rotate_matrix(90.0f, 1.0f, 0.0f, 0.0f);  // (x, 0, z) appears at (x, -z)
    };
    look_down_y();
    draw_axis_grid(4, {1, 1, 1, 1});
    EXPECT_EQ(pixel(32, 15), green) << "line along Z through x = 0";
    EXPECT_TRUE(pixel(31, 15) == green || pixel(33, 15) == green) << "width 2";
    EXPECT_EQ(pixel(15, 32), dark_red) << "line along X through z = 0";
    EXPECT_EQ(pixel(42, 15), white) << "x = 1";
    EXPECT_EQ(pixel(52, 15), white) << "x = 2, the edge of the grid";
    EXPECT_EQ(pixel(15, 22), white) << "z = 1";
    EXPECT_EQ(pixel(37, 37), black) << "between lines";
    EXPECT_EQ(pixel(58, 15), black) << "outside the grid";
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);

    // Odd size: lines at +-0.5 and +-1.5, none through the origin, all white.
    glClear(GL_COLOR_BUFFER_BIT);
    look_down_y();
    draw_axis_grid(3, {1, 1, 1, 1});
    EXPECT_EQ(pixel(37, 20), white) << "x = 0.5";
    EXPECT_EQ(pixel(20, 27), white) << "z = 0.5";
    EXPECT_EQ(pixel(32, 20), black) << "no line at x = 0";
    EXPECT_EQ(pixel(47, 20), white) << "x = 1.5";
    EXPECT_EQ(pixel(15, 27), black) << "x = -1.7 lies outside the grid";

    EXPECT_THROW(draw_axis_grid(-2, {1, 1, 1, 1}), std::invalid_argument);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(geometry_drawing, CheckerFloorOneUnitPerSquare) {
    set_media_checker_texture(0);
    EXPECT_THROW(draw_checker_floor(4, 4), std::logic_error);

    // The media cache's checker: light texels at (0, 0) and (1, 1).
    const unsigned char texels[] = {153, 153, 153, 46, 46, 46, 46, 46, 46, 46, 46, 46, 153, 153, 153, 46};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    set_media_checker_texture(texture);

    view_from(-3.2f, -3.2f);   // unit d spans pixels 32 + 10 d ... 32 + 10 (d + 1)
    draw_checker_floor(4, 3);  // x from -2 to 2, y from -1.5 to 1.5
    // Square centres at x = -1.5, -0.5, 0.5, 1.5 alternate light and dark;
    // the floor repeats the 2 x 2 texture with one unit per texel.
    const rgb light{153, 153, 153}, dark{46, 46, 46};
    EXPECT_EQ(pixel(17, 20), light);  // (-1.5, -1.0)
    EXPECT_EQ(pixel(27, 20), dark);   // (-0.5, -1.0)
    EXPECT_EQ(pixel(37, 20), light);  // ( 0.5, -1.0)
    EXPECT_EQ(pixel(47, 20), dark);   // ( 1.5, -1.0)
    EXPECT_EQ(pixel(17, 30), dark);   // (-1.5, -0.0..): next row of squares
    EXPECT_EQ(pixel(5, 20), black) << "left of the floor";
    EXPECT_EQ(pixel(32, 50), black) << "above the floor (y > 1.5)";
    EXPECT_EQ(pixel(32, 45), light) << "(0.05, 1.35), still on the floor";

    set_media_checker_texture(0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(geometry_drawing, MousePositionInRectScalesToTheViewport) {
    wxWindow* canvas = window_->canvas();
    kvn_shell::set_main_windows(canvas->GetParent(), canvas);
    kvn_shell::set_canvas_size(64, 64);
    canvas->WarpPointer(30, 24);  // client pixels, y down: (30, 40) with y up
    for (int i = 0; i < 20 && wxGetMousePosition() != canvas->ClientToScreen(wxPoint(30, 24)); ++i) wxMilliSleep(10);
    kvn_shell::advance_frame_counter();  // a new frame: the mouse is read again
    const auto mouse = get_mouse_position_gl();
    if (mouse != std::pair{30, 40}) {
        kvn_shell::set_main_windows(nullptr, nullptr);
        FAIL() << "the display did not move the pointer (" << mouse.first << ", " << mouse.second << ")";
    }

    set_viewport_int(0, 0, 200, 100);
    struct row {
        kvn_rect rect;
        std::pair<int, int> expected;
    };
    const row rows[] = {
        {{10, 20, 50, 60}, {100, 50}},   // (20 / 40 * 200, 20 / 40 * 100)
        {{0, 0, 64, 64}, {93, 62}},      // 30 / 64 * 200 = 93.75, 40 / 64 * 100 = 62.5
        {{40, 50, 80, 90}, {-50, -25}},  // left of and below: truncated toward zero
        {{50, 60, 10, 20}, {100, 50}},   // swapped corners: both differences negative
        {{31, 0, 71, 64}, {-5, 62}},     // -1 / 40 * 200 = -5
    };
    for (const auto& r : rows) {
        std::pair<int, int> out{-999, -999};
        mouse_position_in_rect(out, r.rect);
        EXPECT_EQ(out, r.expected) << r.rect.x1 << ", " << r.rect.y1 << ", " << r.rect.x2 << ", " << r.rect.y2;
    }
    std::pair<int, int> out;
    EXPECT_THROW(mouse_position_in_rect(out, {5, 5, 5, 9}), std::invalid_argument);
    kvn_shell::set_main_windows(nullptr, nullptr);
}
