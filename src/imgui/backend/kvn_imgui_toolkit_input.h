// The global input state the ImGui backend reads once per frame: pointer,
// mouse buttons, modifier keys and the Enter key, taken from the toolkit's
// global mouse and keyboard state rather than from events. Tests hand the
// backend a reader of their own to drive it without a real pointer or
// keyboard.
//
// GUI thread only.
#pragma once
#include <functional>

struct t_imgui_toolkit_input {
    int pointer_x = 0;  // screen pixels
    int pointer_y = 0;
    bool left_down = false;
    bool right_down = false;
    bool middle_down = false;
    bool shift_down = false;
    bool alt_down = false;
    bool control_down = false;
    bool enter_down = false;
};

// Reads the toolkit's global state now.
t_imgui_toolkit_input imgui_read_toolkit_input();

// What the backend reads the state with (imgui_wx_backend_init).
using t_imgui_toolkit_input_reader = std::function<t_imgui_toolkit_input()>;
