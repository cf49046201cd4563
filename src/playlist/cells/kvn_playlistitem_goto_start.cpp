/*
 * Asks the playlist to go to its start when the cue plays and, if the cell's flag is set, to play
 * from there. The flag sits in a small data base class, through which apply_issue_play() finds it
 * in other selected cells; files and undo states carry it next to the common cell data. An edit
 * only requests an undo commit, and draw_settings() records the state once its panel reports that
 * commit.
 */
#include "playlist/cells/kvn_playlistitem_goto_start.h"

#include <imgui.h>
#include <tinyxml.h>

#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/undo/undo_group_scope.h"

kvn_playlistitem_goto_start::kvn_playlistitem_goto_start(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_goto_start::action() {
    grid().playlist().request_go_to_start();
    if (IssuePlayCommand) grid().playlist().request_play();
}

void kvn_playlistitem_goto_start::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_goto_start::get_description() {
    return translate("This Item will Send the Playlist Sequence to the Start Position and Issue a Preload Command");
}

wxString kvn_playlistitem_goto_start::get_title() { return translate("Go to Start"); }

void kvn_playlistitem_goto_start::apply_kind_color() {
    read_kind_color("PlaylistItemGotoStart", kvn_playlistitem_color_text(45, 166, 97).utf8_str());
}

void kvn_playlistitem_goto_start::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// Sets its own flag separately because this cell need not be among the selected ones. The cast
// picks out the cells of this kind, whereas on_data_changed() goes to selected cells of any kind.
void kvn_playlistitem_goto_start::apply_issue_play(bool issue_play) {
    IssuePlayCommand = issue_play;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        if (auto* data = dynamic_cast<t_playlistitem_goto_start_data*>(cell)) data->IssuePlayCommand = issue_play;
    }
    // A second loop, so that each flag is written before the first cell reacts to the change.
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_goto_start::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###32";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            // ImGui edits a local copy. The field changes only through apply_issue_play(), in the
            // pass where the box is toggled, so the whole selection follows.
            bool issue_play = IssuePlayCommand;
            const wxString label = translate("Issue Play Command") + "##35";
            if (ImGui::Checkbox(label.utf8_str(), &issue_play)) apply_issue_play(issue_play);
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_goto_start::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element("PlaylistItemGotoStart");
    TiXmlElement* out = &element;
    const bool issue_play = IssuePlayCommand;
    xml_put_bool(out, {"IssuePlayCommand", &issue_play});
    // Must come before the insertion, which copies the element; data saved afterwards would not
    // reach the parent.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_goto_start::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_goto_start", [this](const TiXmlElement& in) {
        // The cast is needed because the callback receives a const element while xml_get_bool() is
        // given a non-const pointer.
        TiXmlElement* read = const_cast<TiXmlElement*>(&in);
        xml_get_bool(read, {"IssuePlayCommand", &IssuePlayCommand});
    });
}

void kvn_playlistitem_goto_start::set_undo_state(t_playlistitem_goto_start_undoable_state state) {
    set_common_state(state.common);
    IssuePlayCommand = state.IssuePlayCommand;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
