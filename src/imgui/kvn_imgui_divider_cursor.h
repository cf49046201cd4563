// The mouse cursor a divided child pane's handle asks for while it is
// hovered or dragged, and the standard cursor once that ends. By default it
// goes to the main frame (set_main_frame_cursor, without warping); tests
// replace the sink to see the requests without a frame.
//
// GUI thread only.
#pragma once
#include <functional>

enum class kvn_divider_cursor { standard, north_south, west_east };

// Hands the cursor to the installed sink.
void kvn_imgui_set_divider_cursor(kvn_divider_cursor cursor);

// Replaces the sink; an empty function restores the main frame's. For tests.
void kvn_imgui_set_divider_cursor_sink(std::function<void(kvn_divider_cursor)> sink);
