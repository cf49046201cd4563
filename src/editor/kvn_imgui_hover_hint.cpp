/*
 * Answers from the current input state and keeps nothing between calls: the drag test outranks the
 * menu, focus and dialog vetoes, and the widget hit test runs only when none of them applies.
 */
#include "editor/kvn_imgui_hover_hint.h"

#include <vector>

#include <imgui.h>
#include <wx/window.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/gl/kvn_gl_mouse.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_widget_imgui_dummy.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_widget.h"

namespace {

bool imgui_drags_with_left_button() {
    // IsMouseDragging reads the current context, so the context must be tested first.
    return ImGui::GetCurrentContext() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
}

// The keyboard is on the main canvas or on a detached ImGui window.
bool imgui_has_focus() {
    wxWindow* canvas = kvn_shell::main_canvas();
    return (canvas && wxWindow::FindFocus() == canvas) || imgui_platform_window_active();
}

bool placeholder_under_mouse() {
    const auto [x, y] = get_mouse_position_gl();
    const std::vector<kvn_wptr<kvn_widget>> under = find_topmost_widgets_at(x, y);
    if (under.empty() || !under.front()) return false;
    return under.front()->get_type_id() == kvn_widget_imgui_dummy::kind;
}

}  // namespace

bool kvn_is_mouse_over_imgui_panel(bool menu_open) {
    // Must precede the vetoes: a drag that leaves the panel, or loses focus, still answers true.
    if (imgui_drags_with_left_button()) return true;
    if (menu_open || !imgui_has_focus() || find_active_modal_dialog()) return false;
    return placeholder_under_mouse();
}
