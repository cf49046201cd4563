/*
 * Runs a panel's window through the dock layer and records where it ended up, which the group's
 * redock check and the dock layout rely on. begin_window also drives the drag guard and the focus
 * restore, both of which query ImGui's current window and so must run between begin and end. The
 * counters and the restore flag live in the sizer and are shared by its members.
 */
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

#include <imgui_internal.h>

#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/docking/kvn_imgui_dock_target.h"
#include "imgui/docking/kvn_imgui_sizer.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/items/kvn_imgui_window_guard.h"

// The empty owner means that the name is stored but no window is bound yet.
t_kvn_imgui_sizer_member_base::t_kvn_imgui_sizer_member_base() { set_window_name("Panel", kvn_wptr<kvn_widget>()); }

t_kvn_imgui_sizer_member_base::~t_kvn_imgui_sizer_member_base() { imgui_unbind_window(imgui_window_name()); }

void t_kvn_imgui_sizer_member_base::set_window_name(wxString name, kvn_wptr<kvn_widget> owner) {
    window_name = std::move(name);
    if (owner) imgui_bind_window(imgui_window_name(), *owner);
}

std::string t_kvn_imgui_sizer_member_base::imgui_window_name() const { return std::string(window_name.utf8_str()); }

bool t_kvn_imgui_sizer_member_base::begin_window(ImGuiWindowFlags flags) {
    kvn_dock_layer& layer = kvn_dock_layer::current();
    const std::string name = imgui_window_name();
    // Without a sizer the window begins as a plain one.
    const ImGuiID space = sizer ? dock_id : 0;
    // A request serves one begin and has to be handed over before it. The sizer sets it again
    // while the member is still pending.
    if (redock_request) {
        layer.set_next_window_dock_id(space);
        redock_request = false;
    }
    layer.set_next_window_class(window_class);
    last_begin_result = layer.begin_window(name, space, flags);
    const ImGuiID node = layer.window_dock_node(space, name);
    // Set before the drag guard runs, which skips docked windows.
    docked = node != 0;
    guard_dpi_drag();
    restore_or_track_focus();
    dragged = ImGui::IsWindowFocused() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f);
    // The space's id stands for its root, which is split once panels sit side by side, so it is
    // resolved to a node before the comparison.
    in_home_node = docked && imgui_resolve_dock_node_id(space) == node;
    return last_begin_result;
}

void t_kvn_imgui_sizer_member_base::end_window() { ImGui::End(); }

void t_kvn_imgui_sizer_member_base::draw_in_window(ImGuiWindowFlags flags, std::optional<ImVec4> background,
                                                   const std::function<void()>& content) {
    // begin_window goes in as a callback because the background colour must be pushed before the
    // window begins.
    imgui_draw_in_window(
        background, [&] { return begin_window(flags); }, content);
}

void t_kvn_imgui_sizer_member_base::guard_dpi_drag() {
    if (docked || !ImGui::IsWindowFocused() || !ImGui::IsMouseDragging(ImGuiMouseButton_Left)) return;
    run_dpi_drag_guard(drag_situation_reader);
}

void t_kvn_imgui_sizer_member_base::restore_or_track_focus() {
    if (!sizer) return;
    kvn_imgui_sizer& group = *sizer;
    // SetWindowFocus without a name acts on the window just begun. Clearing the flag ends the
    // restore for the whole group, and from then on the members record the focus instead.
    const auto give_focus = [&] {
        group.restore_focus = false;
        ImGui::SetWindowFocus();
        kvn_dock_layer::current().select_tab(dock_id, imgui_window_name());
    };
    if (!group.restore_focus) {
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows | ImGuiFocusedFlags_RootWindow) &&
            window_name != group.memory.last_focused_window_name)
            group.memory.last_focused_window_name = window_name;
        return;
    }
    // The restore takes three stages, and each waits for the whole group. With three members, the
    // first frame counts three begun windows, the second compares each name with the remembered
    // one, and the third gives the default member the focus if none matched. A member that has not
    // begun yet holds the others at the second stage.
    if (!focus_pass_1) {
        focus_pass_1 = true;
        ++group.begun_count;
    } else if (!focus_pass_2) {
        if (group.members.size() != group.begun_count) return;
        if (window_name == group.memory.last_focused_window_name) give_focus();
        focus_pass_2 = true;
        ++group.focus_count;
    } else if (group.members.size() == group.focus_count && default_member) {
        give_focus();
    }
}
