// Pieces of the mouse dispatch tests: a synthetic pointer position, screen
// rectangles recorded as a drawn frame would record them, and a widget that
// writes every mouse event and notification it gets into a shared log.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget.h"

namespace kvn_test {

// The pointer at (x, y) canvas pixels, y up, for every query of this frame.
inline void point_at(int x, int y) {
    kvn_gl_shadow& shadow = gl_shadow();
    shadow.mouse_x = x;
    shadow.mouse_y = kvn_shell::canvas_height() - y;
    shadow.mouse_frame = kvn_shell::frame_counter();
}

// What the default draw would record for the widget: its rectangle in
// canvas pixels (y up) at a depth, and the same rectangle as its screen
// rectangle.
inline void record_drawn(kvn_widget& widget, const kvn_rect& rect, double depth) {
    add_screen_rect(t_screen_rect_entry{rect, depth, widget.get_id()});
}

struct event_log_entry {
    std::string widget;
    int kind;
    bool operator==(const event_log_entry&) const = default;
};

// A widget with the default mouse handling that logs what reaches it.
class logging_widget : public kvn_widget {
public:
    logging_widget(std::string name_, std::vector<event_log_entry>& log_, int kind = kvn_widget_kind::panel)
        : label(std::move(name_)), log(log_), kind_(kind) {}

    int get_type_id() const override { return kind_; }
    void handle_mouseevent(const t_widget_mouse_event& event) override {
        log.push_back({label, event.kind});
        last_event = event;
        kvn_widget::handle_mouseevent(event);
    }
    void receive_notification(const t_widget_notification& n) override { notifications.push_back(n); }
    // The screen rectangle the default draw would have stored.
    void set_screen_rect(const kvn_rect& rect) { screen_rect = rect; }

    std::string label;
    std::vector<event_log_entry>& log;
    t_widget_mouse_event last_event{};
    std::vector<t_widget_notification> notifications;

private:
    int kind_;
};

}  // namespace kvn_test
