/*
 * Takes a snapshot of wxWidgets' global state: one wxGetMouseState call supplies the pointer and
 * the buttons together, while the four keys are queried one by one after it.
 */
#include "imgui/backend/kvn_imgui_toolkit_input.h"

#include <wx/utils.h>

t_imgui_toolkit_input imgui_read_toolkit_input() {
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
