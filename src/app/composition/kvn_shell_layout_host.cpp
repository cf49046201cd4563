/*
 * Keeps the right-hand panel group in step with the panel records that subsystems hand over. A
 * record waits in the slot of its panel until the layout pass adds it to the group, which is then
 * drawn as one dock space. The record, its owner and the owned flag share one index and have to
 * change together. The layout pass's panel calls start by dropping records whose owner has gone,
 * so the group does not reach into a destroyed panel.
 */
#include "app/composition/kvn_shell_layout_host.h"

#include <imgui.h>

#include <algorithm>

#include <wx/utils.h>

#include "app/composition/kvn_editor_engine_slots.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "imgui/docking/middle_splitter_separator_helper.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

// Returned by reference, so a change made by the layout pass lands directly in the layout memory.
float& kvn_shell_layout_host::splitter_position() { return layout_memory_.root_divider_position; }

void kvn_shell_layout_host::draw_middle_splitter(const kvn_rect& imgui_rect, float& position) {
    middle_splitter_separator_helper(middle_splitter_, position, imgui_rect);
}

bool kvn_shell_layout_host::right_panels_empty() {
    forget_gone_panels();
    return right_panels_.members.empty();
}

// The layout names a first panel; the first one that exists is the default.
void kvn_shell_layout_host::add_right_panel(kvn_right_panel panel, int group_index, float size_share, bool /*first*/) {
    forget_gone_panels();
    t_kvn_imgui_sizer_member_base* member = panel_members_.at(static_cast<std::size_t>(panel));
    if (!member) return;
    // Has to be read before the member is added; afterwards the group is not empty and no panel
    // would become the default.
    const bool first_added = right_panels_.members.empty();
    right_panels_.add_member(*member, group_index, size_share, true);
    member->default_member = first_added;
}

void kvn_shell_layout_host::draw_right_panels(const kvn_rect& imgui_rect) {
    forget_gone_panels();
    if (right_panels_.members.empty()) return;
    right_panels_.build_dock_space(ImVec2(imgui_rect.x1, imgui_rect.y1),
                                   ImVec2(imgui_rect.width(), imgui_rect.height()), 0);
}

void kvn_shell_layout_host::set_right_panel_member(kvn_right_panel panel, t_kvn_imgui_sizer_member_base* member,
                                                   kvn_wptr<kvn_widget> owner) {
    const auto index = static_cast<std::size_t>(panel);
    // A different record pushes the old one out of the group too, while handing over the same one
    // again keeps its place. The at() call throws for a panel value past the array, which covers
    // the unchecked accesses below.
    if (panel_members_.at(index) && panel_members_[index] != member) drop_member(index);
    panel_members_[index] = member;
    // The flag is needed because a reference whose owner has gone looks the same as one that was
    // not given.
    owned_[index] = member && owner;
    panel_owners_[index] = owned_[index] ? owner : kvn_wptr<kvn_widget>();
}

void kvn_shell_layout_host::drop_member(std::size_t index) {
    t_kvn_imgui_sizer_member_base* member = panel_members_[index];
    auto& members = right_panels_.members;
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
    // The group can also hold the record as its pending member, so removing it from the list alone
    // would leave a pointer behind.
    if (right_panels_.pending_member == member) right_panels_.pending_member = nullptr;
    panel_members_[index] = nullptr;
    owned_[index] = false;
    panel_owners_[index] = {};
}

void kvn_shell_layout_host::forget_gone_panels() {
    for (std::size_t index = 0; index < right_panel_count; ++index) {
        if (owned_[index] && !panel_owners_[index]) drop_member(index);
    }
}

kvn_wptr<kvn_widget> kvn_shell_layout_host::status_field() {
    return kvn_wptr<kvn_widget>(slots_ ? slots_->status_field() : nullptr);
}

kvn_wptr<kvn_widget> kvn_shell_layout_host::editor() {
    return kvn_wptr<kvn_widget>(slots_ ? slots_->editor() : nullptr);
}

void kvn_shell_layout_host::set_status_text(const wxString& text) {
    if (kvn_linksunten* field = slots_ ? slots_->status_field() : nullptr) field->set_status_text(text);
}

// Reads the key's state at the moment of the call, without waiting for a key event.
bool kvn_shell_layout_host::is_ctrl_down() { return wxGetKeyState(WXK_CONTROL); }
