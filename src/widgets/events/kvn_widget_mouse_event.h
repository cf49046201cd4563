// t_widget_mouse_event: a mouse event as a widget receives it
// (kvn_widget::handle_mouseevent): the pointer in canvas pixels with y
// growing upwards, the event kind and the button (0 the first, -1 none).
#pragma once
#include <cstdint>

struct t_widget_mouse_event {
    // The kinds the widget registry itself distinguishes.
    static constexpr std::int32_t kind_press = 0;
    static constexpr std::int32_t kind_release = 1;
    static constexpr std::int32_t kind_other_widget_pressed = 5;
    static constexpr std::int32_t kind_second_press = 6;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t kind = 0;
    std::int32_t button = -1;

    bool is_press() const { return kind == kind_press || kind == kind_second_press; }
};
