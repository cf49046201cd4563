// kvn_keystone2element_3D_panel_state: what the panels of the 3D elements
// share, kept by the keystone editor for its life: the chosen row of the
// selected-vertex list, the "Warp Pointer" check box, and the monitor of the
// create area (read from the settings at its first use).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>

struct kvn_keystone2element_3D_panel_state {
    // No row chosen (kvn_keystone2element_3D::no_vertex).
    static constexpr std::int32_t no_row = -33;

    int chosen_row = no_row;
    bool warp_pointer = true;
    std::optional<int> monitor_index;
};
