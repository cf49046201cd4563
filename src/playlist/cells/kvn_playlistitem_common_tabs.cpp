/*
 * Draws the settings tabs common to the cell kinds and spreads their edits over the grid's
 * selection. The controls work on local copies of the shown cell's values; when one changes, the
 * new values are written to the selected cells, and then each of those stores an undo state. The
 * shown cell gets no write of its own, so an edit reaches it only if it is selected.
 */
#include "playlist/cells/kvn_playlistitem_common_tabs.h"

#include <imgui.h>
#include <wx/intl.h>

#include "imgui/values/kvn_imgui_color_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
// Call it after the edit is written, since the cells store the state they have now. The group
// scope stays open across the loop, so all pushes fall within it.
void push_selected_states(kvn_playlistcontainer& grid) {
    undo_group_scope group(0);
    for (kvn_playlistitem* cell : grid.selected_cells()) cell->push_undo_state();
}

void draw_label_tab(kvn_playlistitem& cell) {
    const wxString tab = wxString::FromUTF8("\xef\x81\x80 ") + wxGetTranslation("Label/Color") + "###9001";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    draw_playlistitem_label_and_color(cell);
    ImGui::EndTabItem();
}

// ImGui hides the part from "##" on but counts it towards the id, which keeps the boxes distinct
// even if two translations are equal.
bool flag_box(const char* text, const char* id, bool& flag) {
    const wxString label = wxGetTranslation(text) + id;
    return ImGui::Checkbox(label.utf8_str(), &flag);
}

void draw_action_tab(kvn_playlistitem& cell) {
    const wxString tab = wxString::FromUTF8("\xef\x81\x8b ") + wxGetTranslation("Action") + "###9003";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    kvn_playlistcontainer& grid = cell.grid();
    bool always = cell.ActionSkipAlways;
    bool skip_rehearsal = cell.ActionSkipInRehearsal;
    bool only_rehearsal = cell.ActionOnlyInRehearsal;
    // The single | is needed: with || a changed box would stop the evaluation and the boxes after
    // it would not be drawn in that frame.
    const bool changed = flag_box("Skip always", "##9004", always) |
                         flag_box("Skip in rehearsal mode", "##9005", skip_rehearsal) |
                         flag_box("Only in rehearsal mode", "##9006", only_rehearsal);
    if (changed) {
        // All three flags are copied, not just the clicked one. If the shown cell has "Skip
        // always" set and the user ticks "Skip in rehearsal mode", every selected cell ends up
        // with both.
        for (kvn_playlistitem* selected : grid.selected_cells()) {
            selected->ActionSkipAlways = always;
            selected->ActionSkipInRehearsal = skip_rehearsal;
            selected->ActionOnlyInRehearsal = only_rehearsal;
        }
        push_selected_states(grid);
    }
    if (ImGui::Button((wxGetTranslation("Run cue enter action") + "##9007").utf8_str())) grid.run_selected_actions();
    if (ImGui::Button((wxGetTranslation("Run cue exit action") + "##9008").utf8_str())) {
        grid.run_selected_post_actions();
    }
    ImGui::EndTabItem();
}
}  // namespace

void draw_playlistitem_label_and_color(kvn_playlistitem& cell) {
    wxString label = cell.CellText;
    kvn_color color = cell.CellColor;
    if (!kvn_imgui_color_edit(label, color, cell.grid().playlist().cell_registry().palette())) return;
    // Decided before the loop, because the loop may overwrite this very cell's text and the
    // comparison would then turn false for the cells after it.
    const bool relabelled = label != cell.CellText;
    for (kvn_playlistitem* selected : cell.grid().selected_cells()) {
        if (relabelled) {
            selected->CellText = label;
        } else {
            selected->CellColor = color;
        }
    }
    push_selected_states(cell.grid());
}

void draw_playlistitem_common_tabs(kvn_playlistitem& cell) {
    draw_label_tab(cell);
    draw_action_tab(cell);
}
