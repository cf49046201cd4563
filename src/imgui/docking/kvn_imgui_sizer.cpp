/*
 * Builds a panel group's host window and dock space each frame and passes the class and dock id on
 * to the members, which use them when they begin their own windows later in the frame. The members
 * report back through docked and in_home_node, which the next frame's redock check reads. The list
 * holds plain pointers, so a member has to be removed before it is destroyed.
 */
#include "imgui/docking/kvn_imgui_sizer.h"

#include <imgui_internal.h>

#include "imgui/docking/kvn_dock_layer.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

namespace {

// No title bar, resizing, scroll bar or collapsing; stays behind its
// panels when clicked.
constexpr ImGuiWindowFlags sizer_host_window_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                                     ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

void kvn_imgui_sizer::add_member(t_kvn_imgui_sizer_member_base& member, int direction, float ratio, bool shown) {
    member.set_group_index(direction);
    member.set_size_share(ratio);
    member.set_sizer(*this);
    member.set_shown(shown);
    // The default member gets the focus when no member matches the remembered window name.
    if (members.empty()) member.default_member = true;
    members.push_back(&member);
}

void kvn_imgui_sizer::remove_member(const t_kvn_imgui_sizer_member_base& member) {
    std::erase(members, &member);
    // Without this the next redock check would write through a pointer to a member that has left
    // the group.
    if (pending_member == &member) pending_member = nullptr;
}

void kvn_imgui_sizer::build_dock_space(ImVec2 position, ImVec2 size, ImGuiID) {
    kvn_imgui_window_class window_class;
    window_class.class_id = ImGui::GetID(name.c_str());
    window_class.docking_allow_unclassed = false;
    window_class.dock_node_flags_override_set = kvn_dock_node_flags_auto_hide_tab_bar;

    ImGui::SetNextWindowPos(position, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    const ImVec4 dark(0.05f, 0.05f, 0.05f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Separator, dark);
    ImGui::PushStyleColor(ImGuiCol_Border, dark);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::Begin(name.c_str(), nullptr, sizer_host_window_flags);
    // Taken after Begin because GetID hashes the name with the current window's ID stack. The id
    // is therefore seeded by the host window, unlike class_id above.
    const ImGuiID dock_id = ImGui::GetID(name.c_str());
    // A group without members, or whose first member has no real name yet,
    // shows its host window alone.
    if (!members.empty() && members.front()->window_name.length() > 2) {
        if (!kvn_dock_layer::current().find_node(dock_id)) build_first_layout(dock_id);
        kvn_dock_layer::current().submit_dock_space(dock_id, window_class);
    }
    ImGui::End();
    ImGui::PopStyleVar(1);
    ImGui::PopStyleColor(2);

    for (t_kvn_imgui_sizer_member_base* member : members) {
        member->window_class = window_class;
        member->dock_id = dock_id;
    }
    check_redock();
}

// Each split divides only what the earlier ones left, so the list order shapes the layout. With a
// left member at 0.25 and then a down member at 0.5, the first takes the left quarter and the
// second the lower half of the other three quarters.
void kvn_imgui_sizer::build_first_layout(ImGuiID dock_id) {
    kvn_dock_layer& layer = kvn_dock_layer::current();
    layer.remove_space(dock_id);
    kvn_dock_tree& tree = layer.add_space(dock_id).tree;
    ImGuiID remaining = dock_id;
    for (const t_kvn_imgui_sizer_member_base* member : members) {
        const int direction = member->dock_direction;
        if (direction < ImGuiDir_Left || direction > ImGuiDir_Down) {
            tree.dock_window(member->imgui_window_name(), dock_id);
            continue;
        }
        const auto [at_direction, opposite] = tree.split(remaining, direction, member->split_ratio);
        tree.dock_window(member->imgui_window_name(), at_direction);
        remaining = opposite;
    }
    // This also clears the remembered window name, so the focus restore falls back to the default
    // member.
    memory.reset();
}

// Runs before the members begin, so docked and in_home_node are last frame's values. A pending
// member is asked to redock on each call until it is seen at home. With three members docked and
// one of them at home nothing is picked; with none at home the last docked one in list order is.
void kvn_imgui_sizer::check_redock() {
    if (pending_member) {
        pending_member->redock_request = true;
        if (pending_member->in_home_node) pending_member = nullptr;
        return;
    }
    t_kvn_imgui_sizer_member_base* last_docked = nullptr;
    int docked = 0;
    bool any_home = false;
    for (t_kvn_imgui_sizer_member_base* member : members) {
        if (!member->docked) continue;
        ++docked;
        last_docked = member;
        any_home = any_home || member->in_home_node;
    }
    if (docked == 1 || (docked > 1 && !any_home)) pending_member = last_docked;
}
