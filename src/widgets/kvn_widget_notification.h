// t_widget_notification: what a widget reports to its target
// (kvn_widget::receive_notification): the index the target gave it (or an
// identifier), a value, a spare number and the kind, all as floats. The
// target switches on the index and the kind.
#pragma once

struct t_widget_notification {
    // Kinds the widget base sends.
    static constexpr float kind_condition_fired = 0.0f;
    static constexpr float kind_dropped_onto = 9.0f;
    static constexpr float kind_edge_grabbed = 11.0f;
    static constexpr float kind_resized = 12.0f;
    static constexpr float kind_resize_released = 13.0f;

    float id = 0.0f;
    float value = 0.0f;
    float spare = 0.0f;
    float kind = 0.0f;
};
