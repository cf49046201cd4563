// The mouse cursor a divided child pane's handle asks for while it is
// hovered or dragged, and the standard cursor once that ends. A pane sends
// it to the main frame unless its divider state names a sink of its own
// (kvn_imgui_divider_state::cursor_sink).
//
// GUI thread only.
#pragma once

enum class kvn_divider_cursor { standard, north_south, west_east };

// Sets the cursor on the main frame, without warping the pointer.
void kvn_imgui_show_divider_cursor_on_main_frame(kvn_divider_cursor cursor);
