// The zoom/pan control under Xvfb: zooming and panning frame by frame while
// the face is held, resets by mode and by double click, the number field's
// reports, the GL matrix of apply_transform, and the face right of the
// number field.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "kvn_zoompan_fixture.h"

namespace {

using kvn_test::near_rgb;
using rgb = std::array<int, 3>;

class ZoomPan : public kvn_test::zoompan_test {
protected:
    // The percentages shown after each of count frames.
    std::vector<int> percents_over(int count) {
        // The control moves on by one step in each draw while the face is held, so the percentage
        // is read after the draw and the first entry already includes one step.
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            draw_frame();
            seen.push_back(percent());
        }
        return seen;
    }
};

TEST_F(ZoomPan, HoldingTheRightHalfZoomsByWholePercentsUntilTheLimits) {
    struct zoom_case {
        const char* name;
        int dy;
        std::vector<int> first;
        int limit;
    };
    // The numbers fit a factor of 1.05 or 0.95 per frame applied to the whole percentage, with the
    // fraction dropped: 104 x 1.05 = 109.2 gives 109, and 94 x 0.95 = 89.3 gives 89. The first
    // step up lands on 104, not 105.
    for (const zoom_case& c : {zoom_case{"above", 10, {104, 109, 114, 119, 124, 130}, 1000},
                               zoom_case{"below", -10, {94, 89, 84, 79, 75, 71}, 50}}) {
        SCOPED_TRACE(c.name);
        // The case before ends at its limit, so each one starts again from 100.
        control->get_zoom_control().set_value(100);
        draw_frame();
        press_and_hold(face_right_x, face_y, 0, c.dy);
        EXPECT_EQ(percents_over(static_cast<int>(c.first.size())), c.first);
        // At 5 % a frame, about 42 frames raise 130 to 1000, since 1.05 to the power 42 is about
        // 7.8; 120 leave room to see the value stay at the limit.
        const std::vector<int> rest = percents_over(120);
        EXPECT_EQ(rest.back(), c.limit);
        EXPECT_EQ(rest[rest.size() - 2], c.limit) << "stays at the limit";
        // The zoom members are factors while the field shows percent: 1000 is 10.0 and 50 is 0.5.
        EXPECT_DOUBLE_EQ(control->zoom_x, c.limit * 0.01);
        EXPECT_DOUBLE_EQ(control->zoom_y, control->zoom_x);
        // Without the release the face would still be held when the next case sets its 100 and
        // draws.
        dispatch_mouse_event(0, kvn_mouse_kind::release);
    }
}

TEST_F(ZoomPan, AZoomStepTellsTheTargetTwiceAndThreePixelsAreNoStep) {
    // Four pixels are enough for a step, and it is as large as the one for ten pixels above: 100
    // goes to 104 in both.
    press_and_hold(face_right_x, face_y, 0, 4);
    draw_frame();
    EXPECT_EQ(percent(), 104);
    EXPECT_EQ(heard_kinds(), (std::vector<float>{45.0f, 45.0f}));
    EXPECT_FLOAT_EQ(owner->heard.front().id, owner_index);

    dispatch_mouse_event(0, kvn_mouse_kind::release);
    draw_frame();
    // press_and_hold drops what the press itself reported, so an empty list after the draw means
    // that no step was taken in either direction.
    for (const int dy : {3, -3}) {
        SCOPED_TRACE(dy);
        press_and_hold(face_right_x, face_y, 0, dy);
        draw_frame();
        EXPECT_EQ(percent(), 104);
        EXPECT_TRUE(owner->heard.empty());
        dispatch_mouse_event(0, kvn_mouse_kind::release);
    }
    draw_frame();
    EXPECT_EQ(percent(), 104) << "released: no more steps";
}

TEST_F(ZoomPan, PanningGoesAlongTheLongerAxisAtHalfSpeedForTwiceTheZoom) {
    struct pan_case {
        int zoom_percent;
        int dx;
        int dy;
        double pan_x;  // after one frame
        double pan_y;
    };
    // At 100 %: (1 / 100) x (distance / 6) per pixel of the longer axis.
    const float at_100 = (1.0f / 100.0f) * 2.0f * 12.0f;
    // The distance of 12 pixels gives a speed of 12 / 6 = 2, so one frame pans by 0.01 x 2 x 12 =
    // 0.24 at 100 % and by 0.12 at 200 %.
    const float at_200 = (1.0f / 200.0f) * 2.0f * 12.0f;
    // In the last case the distance for (6, 8) is 10 and y is the longer axis, so pan_y becomes
    // 0.01 x 10 / 6 x 8 = 0.133 and pan_x stays 0.
    for (const pan_case c :
         {pan_case{100, 12, 0, at_100, 0.0}, pan_case{200, 12, 0, at_200, 0.0}, pan_case{100, 0, -12, 0.0, -at_100},
          pan_case{100, 6, 8, 0.0, (1.0f / 100.0f) * (10.0f / 6.0f) * 8.0f}}) {
        SCOPED_TRACE(testing::Message() << c.zoom_percent << "% (" << c.dx << ", " << c.dy << ")");
        control->reset(kvn_zoompanctrl::reset_pan);
        control->get_zoom_control().set_value(c.zoom_percent);
        draw_frame();
        // This comes after the zoom is set, because it clears the field's own report; the single
        // 46 expected below is then the pan step's.
        press_and_hold(face_left_x, face_y, c.dx, c.dy);
        draw_frame();
        EXPECT_NEAR(control->pan_x, c.pan_x, 1e-6);
        EXPECT_NEAR(control->pan_y, c.pan_y, 1e-6);
        EXPECT_EQ(heard_kinds(), std::vector<float>{46.0f});
        dispatch_mouse_event(0, kvn_mouse_kind::release);
    }
    // Exact equality holds because halving a float changes only its exponent, so 1/200 is rounded
    // just as 1/100 is.
    EXPECT_DOUBLE_EQ(static_cast<double>(at_200), at_100 * 0.5);

    control->reset(kvn_zoompanctrl::reset_pan);
    press_and_hold(face_left_x, face_y, 0, 0);
    draw_frame();
    draw_frame();
    EXPECT_EQ(control->pan_x, 0.0) << "the pointer on the press point moves nothing";
    EXPECT_EQ(control->pan_y, 0.0);
    EXPECT_TRUE(owner->heard.empty());
    dispatch_mouse_event(0, kvn_mouse_kind::release);
}

TEST_F(ZoomPan, ResetModesAndDoubleClicksOnEitherHalf) {
    struct reset_case {
        const char* name;
        std::function<void(kvn_zoompanctrl&)> act;
        bool pan_reset;
        bool zoom_reset;
    };
    // The event goes straight to the control and not through the dispatch, which lets the test
    // deliver a point outside the control as well.
    const auto double_click_at = [](int x, int y) {
        return [x, y](kvn_zoompanctrl& c) { c.handle_mouseevent({x, y, kvn_mouse_kind::double_click, 0}); };
    };
    // The centre, x = 50, counts as the right half and resets the zoom. A double click outside the
    // face resets both.
    const std::vector<reset_case> cases{
        {"mode 0", [](kvn_zoompanctrl& c) { c.reset(kvn_zoompanctrl::reset_all); }, true, true},
        {"mode 1", [](kvn_zoompanctrl& c) { c.reset(kvn_zoompanctrl::reset_pan); }, true, false},
        {"mode 2", [](kvn_zoompanctrl& c) { c.reset(kvn_zoompanctrl::reset_zoom); }, false, true},
        {"double click left half", double_click_at(face_left_x, face_y), true, false},
        {"double click right half", double_click_at(face_right_x, face_y), false, true},
        {"double click centre", double_click_at(50, face_y), false, true},
        {"double click outside", double_click_at(100, face_y), true, true},
    };
    // A zoom other than 1 shows that a reset goes to these members and not to a fixed 100 %.
    control->reset_zoom_x = 0.8;
    control->reset_zoom_y = 0.8;
    for (const reset_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from values that no reset produces, so a part that should be left
        // alone is told apart from one that was reset.
        control->pan_x = 1.0;
        control->pan_y = 2.0;
        control->get_zoom_control().set_value(300);
        c.act(*control);
        EXPECT_EQ(control->pan_x, c.pan_reset ? 0.0 : 1.0);
        EXPECT_EQ(control->pan_y, c.pan_reset ? 0.0 : 2.0);
        EXPECT_EQ(percent(), c.zoom_reset ? 80 : 300);
        EXPECT_DOUBLE_EQ(control->zoom_x, c.zoom_reset ? 0.8 : 3.0);
        EXPECT_DOUBLE_EQ(control->zoom_y, control->zoom_x);
    }
}

TEST_F(ZoomPan, TheNumberFieldSetsBothZoomsOnlyWhenItReportsAChange) {
    control->get_zoom_control().set_value(250);
    EXPECT_DOUBLE_EQ(control->zoom_x, 2.5);
    EXPECT_DOUBLE_EQ(control->zoom_y, 2.5);
    EXPECT_EQ(heard_kinds(), std::vector<float>{45.0f});

    control->get_zoom_control().set_value(2000);
    EXPECT_DOUBLE_EQ(control->zoom_x, 10.0) << "the field clamps to 1000 %";

    // While the number is dragged the field reports kind 22: no zoom yet.
    control->get_zoom_control().setValue(400.0f);
    control->receive_notification({0.0f, 0.0f, 0.0f, kvn_intcontrol::kind_dragging});
    EXPECT_DOUBLE_EQ(control->zoom_x, 10.0);
    control->receive_notification({0.0f, 0.0f, 0.0f, kvn_intcontrol::kind_changed});
    EXPECT_DOUBLE_EQ(control->zoom_x, 4.0);
}

TEST_F(ZoomPan, MouseEventsReachTheTargetAndThePressPicksZoomOrPan) {
    for (const int x : {face_right_x, face_left_x}) {
        SCOPED_TRACE(x);
        press_and_hold(x, face_y, 0, 0);
        // Pressing only chooses the mode and stores the press point, from which later frames
        // measure the pointer's distance.
        EXPECT_EQ(control->zoom_drag, x == face_right_x ? 1 : 0);
        EXPECT_EQ(control->press_x, x);
        EXPECT_EQ(control->press_y, face_y);
        dispatch_mouse_event(0, kvn_mouse_kind::release);
        // The press's own report was dropped by press_and_hold, so what is left here comes from
        // the release.
        ASSERT_FALSE(owner->heard.empty());
        const t_widget_notification& release = owner->heard.back();
        EXPECT_FLOAT_EQ(release.id, owner_index);
        EXPECT_FLOAT_EQ(release.kind, kvn_mouse_kind::release);
    }
}

TEST_F(ZoomPan, ApplyTransformScalesThenPansAndCentredKeepsTheMiddle) {
    struct transform_case {
        bool centred;
        int zoom_percent;
        double pan_x, pan_y;
        float x, y;            // a point of the unit square
        float want_x, want_y;  // where the GL matrix puts it
    };
    // Centred at 200 %, the corner 1 goes to 0.5 + 2 x (1 - 0.5) = 1.5 and the middle stays.
    // Without centring the pan is scaled as well: the origin with pan (1, 0.5) lands on 2 x (1,
    // 0.5) = (2, 1).
    for (const transform_case c : {transform_case{true, 200, 0.0, 0.0, 0.5f, 0.5f, 0.5f, 0.5f},
                                   transform_case{true, 200, 0.0, 0.0, 1.0f, 1.0f, 1.5f, 1.5f},
                                   transform_case{false, 200, 1.0, 0.5, 0.0f, 0.0f, 2.0f, 1.0f},
                                   transform_case{false, 50, 0.0, 0.0, 1.0f, 1.0f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << (c.centred ? "centred " : "") << c.zoom_percent << "%");
        control->get_zoom_control().set_value(c.zoom_percent);
        control->pan_x = c.pan_x;
        control->pan_y = c.pan_y;
        matrix_mode_modelview();
        // Starting from the identity, the matrix read back holds nothing but what apply_transform
        // did.
        load_identity_matrix();
        control->apply_transform(c.centred);
        std::array<GLfloat, 16> m{};
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        // OpenGL stores matrices by column, so x takes elements 0, 4 and 12 and y takes 1, 5 and
        // 13, for a point with z = 0 and w = 1.
        EXPECT_FLOAT_EQ(m[0] * c.x + m[4] * c.y + m[12], c.want_x);
        EXPECT_FLOAT_EQ(m[1] * c.x + m[5] * c.y + m[13], c.want_y);
    }
}

TEST_F(ZoomPan, TheFaceIsDrawnRightOfTheNumberFieldAndTheMatrixStays) {
    // These are draw_frame's steps written out, so that the matrix can be read between the
    // caller's translation and the draw.
    prepare_frame(kvn_color{0.0f, 0.0f, 1.0f, 1.0f});
    translate_matrix(1.0f, 1.0f, 0.0f);
    const auto modelview = [] {
        std::array<GLfloat, 16> m{};
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    };
    const std::array<GLfloat, 16> before = modelview();
    reset_screen_rects();
    control->draw();
    EXPECT_EQ(modelview(), before) << "the caller's matrix is left as it was";

    // The default skin's face colour (resources/skin/make_default_skin.py);
    // the face is scaled from 30 x 15 skin pixels, so 40 LSB of tolerance.
    const rgb face{40, 200, 200};
    const std::vector<unsigned char> p = pixels();
    EXPECT_TRUE(near_rgb(rgb_at(p, 12, 11), rgb{0, 0, 255}, 0)) << "the number field's box";
    EXPECT_TRUE(near_rgb(rgb_at(p, 43, 12), face, 40));
    EXPECT_TRUE(near_rgb(rgb_at(p, 57, 18), face, 40));
    EXPECT_TRUE(near_rgb(rgb_at(p, 65, 15), rgb{0, 0, 0}, 0)) << "nothing right of the face";

    const std::vector<kvn_wptr<kvn_widget>> under_face = find_topmost_widgets_at(face_left_x, face_y);
    ASSERT_FALSE(under_face.empty());
    // The face belongs to the control itself, so a pointer there must find the control and not its
    // number field.
    EXPECT_EQ(under_face.front().target(), control.get());
    // Three units of number field and two of face: pixels 10 to 60 at 10 pixels a unit.
    EXPECT_FLOAT_EQ(control->get_width(), 5.0f);
    EXPECT_EQ(control->get_type_id(), 46);
}

}  // namespace
