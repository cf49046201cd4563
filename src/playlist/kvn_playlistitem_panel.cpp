/*
 * Carries a settings edit to the undo history through two flags on the grid: an edit sets
 * undo_edit_marked, the next panel made with no item active turns it into undo_commit_latched, and
 * commit_undo consumes that.
 */
#include "playlist/kvn_playlistitem_panel.h"

#include <imgui.h>

#include "playlist/kvn_playlistcontainer.h"

kvn_playlistitem_panel::kvn_playlistitem_panel(kvn_playlistcontainer& grid) : grid_(grid) {
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 3.0f);
    ImGui::BeginChild("playlistitem_panel", ImVec2(0.0f, 0.0f), true);
    if (grid_.undo_edit_marked && !ImGui::IsAnyItemActive()) {
        grid_.undo_edit_marked = false;
        grid_.undo_commit_latched = true;
    }
}

kvn_playlistitem_panel::~kvn_playlistitem_panel() {
    // ImGui requires EndChild whatever BeginChild returned.
    ImGui::EndChild();
    ImGui::PopStyleVar();
}

bool kvn_playlistitem_panel::commit_undo() {
    if (!grid_.undo_commit_latched) return false;
    // Cleared first, so one gesture is committed once.
    grid_.undo_commit_latched = false;
    const auto selected = grid_.selected_cells();
    if (selected.size() == 1) return true;
    for (kvn_playlistitem* cell : selected) cell->push_undo_state();
    return false;
}

void request_playlistitem_undo_commit(kvn_playlistcontainer& grid) { grid.undo_edit_marked = true; }
