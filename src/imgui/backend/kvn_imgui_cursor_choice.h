// What the backend does with the cursor ImGui asks for in a frame.
//
// GUI thread only (a pure function; the backend calls it once per frame).
#pragma once

#include <imgui.h>

enum class imgui_cursor_action {
    leave_alone,  // the program's own cursor choices stay in effect
    hide,         // the toolkit's null cursor, set globally
    set_cursor,   // the main frame gets the backend's cursor of that kind
};

// imgui_draws_cursor: ImGui draws the cursor itself. cursor_set: the backend
// last set a cursor other than the arrow. The arrow is set once after a
// special cursor and then left alone.
imgui_cursor_action imgui_choose_cursor(ImGuiMouseCursor requested, bool imgui_draws_cursor, bool cursor_set);
