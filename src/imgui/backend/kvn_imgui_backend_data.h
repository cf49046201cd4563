// The record the toolkit backend keeps while it is installed, stored as
// ImGui's platform backend data, and the tables it works from. Private to
// the backend's own files.
//
// GUI thread only.
#pragma once
#include <array>
#include <memory>

#include <imgui.h>

#include "imgui/backend/kvn_imgui_input_queue.h"
#include "imgui/backend/kvn_imgui_toolkit_input.h"

class wxCursor;
class wxWindow;

// ImGui key -> toolkit key code, written into ImGui's key map at
// installation. Insert, Space and keypad Enter are not mapped.
struct t_imgui_wx_key_mapping {
    ImGuiKey imgui_key;
    int key_code;
};
extern const std::array<t_imgui_wx_key_mapping, 19> imgui_wx_key_table;

struct t_imgui_wx_backend_data {
    wxWindow* main_canvas = nullptr;
    // The global pointer, button and key state, read once a frame.
    t_imgui_toolkit_input_reader read_input;
    // Engine time of the previous frame in seconds; 0 before the first frame.
    double last_time = 0.0;
    // Vertical wheel steps gathered since the last input update.
    float wheel_accumulator = 0.0f;
    // Key, button and character events not yet taken by a frame.
    kvn_imgui_input_queue input_queue;
    // Indexed by ImGuiMouseCursor (Arrow .. NotAllowed).
    std::array<std::unique_ptr<wxCursor>, ImGuiMouseCursor_COUNT> cursors;
    // While the pointer moved and nothing else keeps ImGui's mouse, the
    // mouse stays for as long as this stays above 0.
    int mouse_countdown = 2;
    // The backend last set a cursor other than the arrow.
    bool cursor_set = false;
    // The last frame held the buttons back: ImGui saw the pointer at its
    // new place first.
    bool buttons_held = false;
};

// The installed record; null without a context or without the backend.
t_imgui_wx_backend_data* imgui_wx_backend_data();
