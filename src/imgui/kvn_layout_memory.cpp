/*
 * Defines the layout settings with their starting values, 0.7 and an empty name.
 */
#include "imgui/kvn_layout_memory.h"

float kvn_root_divider_position = 0.7f;
wxString kvn_last_focused_window_name;
