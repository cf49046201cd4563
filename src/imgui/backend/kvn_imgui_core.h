// The process's one ImGui context: created with the main canvas, one frame
// per drawn frame of the main canvas, torn down when the canvas shuts its
// OpenGL down. Also the small services other code uses around ImGui: the
// keyboard-capture query, the character feed, deferred pop-up requests and
// the font-size scope.
//
// GUI thread only. Between imgui_init and imgui_shutdown a context exists;
// outside that span only imgui_io_capture_flag may be called (it answers
// false then).
#pragma once
#include <string>

class wxWindow;
struct ImFont;

// Creates and configures the context (settings file per UI language, fonts,
// style), installs the toolkit backend with the main canvas. Always true.
bool imgui_init(wxWindow* main_canvas);

// Begins one ImGui frame; mouse_over_imgui: the main canvas's hover hint
// (the topmost widget under the mouse is an ImGui placeholder). Always true.
bool ImGui_ImplKVN_NewFrame(bool mouse_over_imgui);

// Ends the frame: opens a pending pop-up, renders the main window's draw
// data, prunes the window bindings. Does nothing when ImGui's delta time is
// 0.
void imgui_render();

// Releases the placeholders, removes the backend, destroys the context (the
// library writes the settings file then).
void imgui_shutdown();

// ImGui wants the keyboard (as the last NewFrame computed it); false when no
// context exists.
bool imgui_io_capture_flag();

// A typed character of the main canvas (one UTF-16 code unit). Backspace,
// tab, return, escape and delete (8, 9, 13, 27, 127) are dropped: they reach
// ImGui through the key table.
void imgui_feed_char(unsigned int code_unit);

// Opens the pop-up of this name (UTF-8) at the end of the current frame,
// replacing an earlier request of the same frame.
void imgui_request_popup(const std::string& name);

// The two fonts of the atlas (null before imgui_init and after shutdown).
ImFont* imgui_font_default();
ImFont* imgui_font_large_icons();

// While the current font is larger than normal, switches to the font with
// the large icons merged in (see imgui_init).
class imgui_font_size_scope {
public:
    imgui_font_size_scope();
    ~imgui_font_size_scope();
    imgui_font_size_scope(const imgui_font_size_scope&) = delete;
    imgui_font_size_scope& operator=(const imgui_font_size_scope&) = delete;

private:
    float remembered_size_ = 0.0f;
};
