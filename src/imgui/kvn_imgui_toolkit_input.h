// The global input state the ImGui backend reads once per frame: pointer,
// mouse buttons, modifier keys and the Enter key, taken from the toolkit's
// global mouse and keyboard state rather than from events. Tests replace
// the reader to drive the backend without a real pointer or keyboard.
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

// The current state through the installed reader (the toolkit's by default).
t_imgui_toolkit_input imgui_read_toolkit_input();

// Replaces the reader; an empty function restores the toolkit's. For tests.
void imgui_set_toolkit_input_reader(std::function<t_imgui_toolkit_input()> reader);
