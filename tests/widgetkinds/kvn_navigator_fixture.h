// Pieces of the draggeable area and navigator tests: a fresh widget
// registry, undo history and main frame per test, an owner that records
// notifications, and an area and a navigator whose screen rectangle a test
// places as a draw would and whose buttons and history it can reach.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "foundation/math/kvn_rect.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_arrowbutton.h"
#include "widgetkinds/buttons/kvn_subtractbutton.h"
#include "widgetkinds/kvn_draggeablearea.h"
#include "widgetkinds/kvn_navigator.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"
#include "widgets/undo/kvn_undo_history.h"

namespace kvn_test {

class placed_area : public kvn_draggeablearea {
public:
    void place(const kvn_rect& rect) { screen_rect = rect; }
};

class open_navigator : public kvn_navigator {
public:
    void place(const kvn_rect& rect) { screen_rect = rect; }
    std::size_t states() const { return undo_history.size(); }
    int position() const { return undo_position; }
    // The buttons in drawing order: left, right, up, down, zoom in, zoom out.
    std::vector<kvn_button*> buttons() const {
        return {arrow_left.get(), arrow_right.get(),    arrow_up.get(),
                arrow_down.get(), zoom_in_button.get(), zoom_out_button.get()};
    }
    std::vector<const kvn_arrowbutton*> arrows() const {
        return {arrow_left.get(), arrow_right.get(), arrow_up.get(), arrow_down.get()};
    }
};

inline t_widget_mouse_event mouse(int kind, int x, int y) { return t_widget_mouse_event{x, y, kind, 0}; }

// A press at from, moves to each later point, and a release at the last.
template <class W>
void drag(W& widget, std::initializer_list<std::pair<int, int>> points) {
    auto it = points.begin();
    widget.handle_mouseevent(mouse(kvn_mouse_kind::press, it->first, it->second));
    std::pair<int, int> last = *it;
    for (++it; it != points.end(); ++it) {
        widget.handle_mouseevent(mouse(kvn_mouse_kind::drag, it->first, it->second));
        last = *it;
    }
    widget.handle_mouseevent(mouse(kvn_mouse_kind::release, last.first, last.second));
}

inline void expect_rect_near(const kvn_rect& got, const kvn_rect& wanted, float tolerance) {
    EXPECT_NEAR(got.x1, wanted.x1, tolerance);
    EXPECT_NEAR(got.y1, wanted.y1, tolerance);
    EXPECT_NEAR(got.x2, wanted.x2, tolerance);
    EXPECT_NEAR(got.y2, wanted.y2, tolerance);
}

// The navigator's buttons read the DPI scale: a main frame is registered.
class navigator_test : public with_main_frame<registry_test> {
protected:
    void SetUp() override {
        with_main_frame<registry_test>::SetUp();
        if (HasFatalFailure()) return;
        owner = std::make_unique<listening_owner>();
    }
    void TearDown() override {
        area.reset();
        navigator.reset();
        owner.reset();
        with_main_frame<registry_test>::TearDown();
    }
    // An area whose box is (0, 0, 2, 1), drawn over pixels 100..300 x 50..150.
    placed_area& make_area() {
        area = std::make_unique<placed_area>();
        area->set_bbox(kvn_rect(0.0f, 0.0f, 2.0f, 1.0f));
        area->place(kvn_rect(100.0f, 50.0f, 300.0f, 150.0f));
        area->set_target(owner->self(), 7);
        return *area;
    }
    // A navigator drawn over pixels 100..300 x 100..300 (200 pixels a unit).
    open_navigator& make_navigator() {
        navigator = std::make_unique<open_navigator>();
        navigator->place(kvn_rect(100.0f, 100.0f, 300.0f, 300.0f));
        navigator->update();
        return *navigator;
    }

    temp_home home;
    // Each test records into a history of its own.
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<placed_area> area;
    std::unique_ptr<open_navigator> navigator;
};

}  // namespace kvn_test
