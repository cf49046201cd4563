// Pieces of the scrollbar tests: a scrollbar whose screen rectangle a test
// places as a draw would and whose hover time it sets, an owner that
// records notifications, and a fresh widget registry and main frame (for
// the DPI scale) per test.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include <wx/event.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/kvn_scrollbar.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

class placed_scrollbar : public kvn_scrollbar {
public:
    void place(const kvn_rect& rect) { screen_rect = rect; }
    std::int64_t get_hover_time() override { return hovered ? 1 : 0; }
    bool hovered = true;
};

inline t_widget_mouse_event scrollbar_mouse(int kind, int x, int y) {
    t_widget_mouse_event event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.button = kind == kvn_mouse_kind::hover ? -1 : 0;
    return event;
}

inline wxMouseEvent scrollbar_wheel(int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    return event;
}

class scrollbar_test : public with_main_frame<registry_test> {
protected:
    void SetUp() override {
        with_main_frame<registry_test>::SetUp();
        if (HasFatalFailure()) return;
        owner = std::make_unique<listening_owner>();
        bar = std::make_unique<placed_scrollbar>();
        bar->set_target(owner->self(), 3);
    }
    void TearDown() override {
        bar.reset();
        owner.reset();
        with_main_frame<registry_test>::TearDown();
    }
    // The scrollbar's wheel receiver, as the canvas delivers the wheel.
    void wheel(int rotation) {
        static_cast<kvn_scrollbar::mouse_receiver&>(*bar).handle_event(scrollbar_wheel(rotation));
    }
    void mouse(int kind, int x, int y) { bar->handle_mouseevent(scrollbar_mouse(kind, x, y)); }

    temp_home home;
    std::unique_ptr<listening_owner> owner;
    std::unique_ptr<placed_scrollbar> bar;
};

}  // namespace kvn_test
