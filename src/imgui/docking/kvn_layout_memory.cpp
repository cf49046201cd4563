/*
 * Restores the same values that a newly constructed memory starts with.
 */
#include "imgui/docking/kvn_layout_memory.h"

void kvn_layout_memory::reset() {
    root_divider_position = 0.7f;
    last_focused_window_name.clear();
}
