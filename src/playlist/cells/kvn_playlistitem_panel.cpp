/*
 * Brackets a settings editor's drawing between the opening and closing of a child window, and
 * carries edits to the undo history in two steps. An edit sets undo_edit_marked; a later panel
 * turns that into undo_commit_latched once no item is active, and commit_undo() consumes the
 * latch. Both flags live in the grid because a panel lasts for one pass only.
 */
#include "playlist/cells/kvn_playlistitem_panel.h"

#include <imgui.h>

#include "playlist/grid/kvn_playlistcontainer.h"

kvn_playlistitem_panel::kvn_playlistitem_panel(kvn_playlistcontainer& grid) : grid_(grid) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    ImGui::PushID(14);
    ImGui::BeginChild("playlistitem_panel", ImVec2(0.0f, 0.0f), true);
    const ImVec2 size = ImGui::GetWindowSize();
    size_ = {size.x, size.y};
    if (grid_.undo_edit_marked && !ImGui::IsAnyItemActive()) {
        grid_.undo_edit_marked = false;
        grid_.undo_commit_latched = true;
    }
}

kvn_playlistitem_panel::~kvn_playlistitem_panel() {
    // ImGui wants these in reverse order of the constructor's calls, and EndChild() even when
    // BeginChild() returned false.
    ImGui::EndChild();
    ImGui::PopID();
    ImGui::PopStyleColor();
}

bool kvn_playlistitem_panel::is_commit_pending() const { return grid_.undo_commit_latched; }

bool kvn_playlistitem_panel::commit_undo() {
    if (!grid_.undo_commit_latched) return false;
    grid_.undo_commit_latched = false;
    // Cells that went since they were selected have nothing to store.
    const auto selected = grid_.selected_cells();
    // An empty selection also answers true, so the caller then stores its own cell.
    if (selected.size() <= 1) return true;
    for (kvn_playlistitem* cell : selected) cell->push_undo_state();
    return false;
}

float kvn_playlistitem_panel::wide_width() const {
    // A width of 265 gives (265 - 15) / 2.5 = 100.
    return static_cast<float>((static_cast<double>(size_.first) - 15.0) / 2.5);
}

float kvn_playlistitem_panel::label_width() const {
    return static_cast<float>((static_cast<double>(size_.first) - 10.0) / 1.3);
}

float kvn_playlistitem_panel::quarter_width() const { return (size_.first - 15.0f) * 0.25f; }

float kvn_playlistitem_panel::narrow_width() const { return (size_.first - 40.0f) * 0.25f; }

float kvn_playlistitem_panel::content_width() {
    return ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x - 15.0f;
}

void request_playlistitem_undo_commit(kvn_playlistcontainer& grid) { grid.undo_edit_marked = true; }
