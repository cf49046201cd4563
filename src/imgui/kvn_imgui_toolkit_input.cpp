/*
 * Delivers one snapshot of pointer, buttons and keys per call, from the installed reader or else
 * from the toolkit. A reader replaces the snapshot as a whole, so fields it leaves unset keep
 * their defaults of 0 and false.
 */
#include "imgui/kvn_imgui_toolkit_input.h"

#include <utility>

#include <wx/utils.h>

namespace {

t_imgui_toolkit_input read_from_toolkit() {
    const wxMouseState mouse = wxGetMouseState();
    t_imgui_toolkit_input input;
    input.pointer_x = mouse.GetX();
    input.pointer_y = mouse.GetY();
    input.left_down = mouse.LeftIsDown();
    input.right_down = mouse.RightIsDown();
    input.middle_down = mouse.MiddleIsDown();
    input.shift_down = wxGetKeyState(WXK_SHIFT);
    input.alt_down = wxGetKeyState(WXK_ALT);
    input.control_down = wxGetKeyState(WXK_CONTROL);
    input.enter_down = wxGetKeyState(WXK_RETURN);
    return input;
}

// Created empty on first use; the setter assigns through the reference, and an empty function
// means reading from the toolkit.
std::function<t_imgui_toolkit_input()>& installed_reader() {
    static std::function<t_imgui_toolkit_input()> reader;
    return reader;
}

}  // namespace

t_imgui_toolkit_input imgui_read_toolkit_input() {
    const auto& reader = installed_reader();
    return reader ? reader() : read_from_toolkit();
}

void imgui_set_toolkit_input_reader(std::function<t_imgui_toolkit_input()> reader) {
    installed_reader() = std::move(reader);
}
