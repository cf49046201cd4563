// kvn_io_event: one control-input event as the receivers hand it to a
// widget (kvn_widget::set_value_from): a normalised value, the raw value it
// came from, how to apply it and where it came from.
#pragma once
#include <cstdint>

struct kvn_io_event {
    // How the value applies.
    static constexpr std::int32_t mode_fix = 1;
    static constexpr std::int32_t mode_increment = 2;
    static constexpr std::int32_t mode_decrement = 3;
    // Where it came from.
    static constexpr std::int32_t source_map_keys = 1;  // on-screen keys of the IO programming map
    static constexpr std::int32_t source_keyboard = 2;
    static constexpr std::int32_t source_midi = 3;
    static constexpr std::int32_t source_dmx = 4;
    static constexpr std::int32_t source_wii = 5;
    static constexpr std::int32_t source_timer = 6;
    static constexpr std::int32_t source_tuio = 7;
    static constexpr std::int32_t source_osc = 8;

    float value = 0.0f;      // 0..1
    float raw_value = 0.0f;  // as received
    std::int32_t mode = 0;
    std::int32_t source = 0;
};
