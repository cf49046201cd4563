// Pieces of the zoom/pan control tests: the skin fixture's GL window (10
// pixels per layout unit, y up), a control drawn one unit in from the lower
// left corner (number field pixels 10..40, face 40..60, rows 10..20) with an
// owner that records what it hears, and a pointer the tests place.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/kvn_skinbuttons_fixture.h"
#include "widgetkinds/kvn_zoompanctrl.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_dispatch_test_support.h"

namespace kvn_test {

class zoompan_test : public skin_widget_test {
protected:
    static constexpr std::int32_t owner_index = 3;
    // Face pixels: left half 40..50, right half 50..60, rows 10..20.
    static constexpr int face_left_x = 45;
    static constexpr int face_right_x = 55;
    static constexpr int face_y = 15;

    void SetUp() override {
        skin_widget_test::SetUp();
        if (HasFatalFailure()) return;
        track_hovered_widget({});
        owner = std::make_unique<notification_log>();
        control = std::make_unique<kvn_zoompanctrl>();
        control->set_target(owner->self(), owner_index);
        draw_frame();
    }
    void TearDown() override {
        track_hovered_widget({});
        control.reset();
        owner.reset();
        skin_widget_test::TearDown();
    }

    // One frame: the control drawn with the drawing colour blue.
    void draw_frame() {
        prepare_frame(kvn_color{0.0f, 0.0f, 1.0f, 1.0f});
        translate_matrix(1.0f, 1.0f, 0.0f);
        reset_screen_rects();
        control->draw();
    }

    // A press at (x, y) through the mouse dispatch, the pointer then held at
    // (x + dx, y + dy); the notifications heard so far are dropped.
    void press_and_hold(int x, int y, int dx, int dy) {
        point_at(x, y);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        dispatch_mouse_event(0, kvn_mouse_kind::press);
        point_at(x + dx, y + dy);
        owner->heard.clear();
    }

    int percent() const { return control->get_zoom_control().get_int_value(); }
    std::vector<float> heard_kinds() const {
        std::vector<float> kinds;
        for (const auto& n : owner->heard) kinds.push_back(n.kind);
        return kinds;
    }

    std::unique_ptr<notification_log> owner;
    std::unique_ptr<kvn_zoompanctrl> control;
};

}  // namespace kvn_test
