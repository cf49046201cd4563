/*
 * Implements a playlist cell that stores the path of a keystone file and asks the playlist
 * services to load it when the cell's cue plays. The path enters through the settings tab, the
 * project file or an undo state, and action() resolves it against the project folder at play time.
 * Edits go through apply_path, which writes to the whole selection and requests an undo commit.
 * draw_settings later turns that request into a recorded state through push_undo_state.
 */
#include "playlist/cells/kvn_playlistitem_keystone.h"

#include <imgui.h>
#include <tinyxml.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
// Serves both as the XML element written by store_xml and as the key under which the kind's colour
// is read, so changing it affects saved shows and colour settings alike.
constexpr const char* keystone_element = "PlaylistItemKeystone";
// A path without this text names no keystone file and loads nothing.
constexpr const char* keystone_marker = "kvnkeystone";
}  // namespace

kvn_playlistitem_keystone::kvn_playlistitem_keystone(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    // The type and colour are set before the initial undo state is stored. Registration and undo
    // storage both pass self(), so each is skipped while no strong reference exists.
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_keystone::action() {
    // The match is case-sensitive and may lie anywhere in the path: "hall.kvnkeystone2" passes,
    // "hall.KVNKEYSTONE2" does not. An empty path fails here too.
    if (!keystone_filename.Contains(keystone_marker)) return;
    kvn_playlist_services& services = grid().playlist().services();
    services.load_keystone_file(services.resolve_project_path(keystone_filename));
}

void kvn_playlistitem_keystone::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_keystone::get_description() {
    return wxGetTranslation("This Item will load a Keystone File");
}

wxString kvn_playlistitem_keystone::get_title() { return wxGetTranslation("Load Keystone"); }

wxString kvn_playlistitem_keystone::get_detail_text() {
    if (keystone_filename.empty()) return " - ";
    // Works on a copy, so the stored path keeps its separators. Backslashes become slashes because
    // the Unix path format splits only at slashes: "maps\hall.kvnkeystone2" yields " -
    // hall.kvnkeystone2".
    wxString path = keystone_filename;
    path.Replace("\\", "/");
    return " - " + wxFileName(path, wxPATH_UNIX).GetFullName();
}

void kvn_playlistitem_keystone::apply_kind_color() {
    read_kind_color(keystone_element, kvn_playlistitem_color_text(41, 128, 185).utf8_str());
}

void kvn_playlistitem_keystone::update_label() {
    // A text set by the user replaces both the title and the file name.
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

void kvn_playlistitem_keystone::choose_file(const wxString& chosen) {
    const wxString relative = grid().playlist().services().make_path_relative(chosen);
    // An empty path cannot clear the cell by this route; the X button clears it by calling
    // apply_path directly.
    if (relative.empty()) return;
    apply_path(relative);
}

void kvn_playlistitem_keystone::apply_path(const wxString& path) {
    // This cell is written separately because it need not be part of the selection.
    keystone_filename = path;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        // The cast is null for cells of other kinds, which keep their data.
        if (auto* data = dynamic_cast<t_playlistitem_keystone_data*>(cell)) data->keystone_filename = path;
    }
    // Notification waits for a second loop, so that a cell reacting to the change already finds
    // the new path in every selected keystone cell.
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_keystone::draw_keystone_tab(const kvn_playlistitem_panel& panel) {
    // ImGui takes the tab's identity only from "###67", so a translated title does not make it a
    // different tab.
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###67";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    const wxString old_path = keystone_filename;
    const wxString label = (old_path.empty() ? wxGetTranslation("...") : old_path) + "##71";
    const bool pressed = ImGui::Button(label.utf8_str(), ImVec2(panel.wide_width(), 0.0f));
    // IsItemHovered refers to the last item drawn, so this must directly follow the button. The
    // "%s" keeps a percent sign in the path from being read as a format.
    if (ImGui::IsItemHovered() && !old_path.empty()) ImGui::SetTooltip("%s", old_path.utf8_str().data());
    if (pressed) {
        kvn_file_dialog_request request;
        request.message = wxGetTranslation("Choose a file of type ");
        request.wildcard = "Keystone files (*.kvnkeystone2)|*.kvnkeystone2";
        request.style = wxFD_OPEN;
        request.position = wxDefaultPosition;
        const kvn_file_dialog_answer answer = grid().playlist().services().dialogs().show_file_dialog(nullptr, request);
        choose_file(answer.confirmed ? answer.path : wxString());
    }
    ImGui::SameLine();
    if (ImGui::Button("X")) apply_path(wxString());
    ImGui::EndTabItem();
}

void kvn_playlistitem_keystone::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_keystone_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    if (panel.commit_undo()) {
        // The group must stay alive while the state is recorded, hence the named local.
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_keystone::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    // Saving also rewrites the member, so the cell itself holds the relative form afterwards.
    keystone_filename = grid().playlist().services().make_path_relative(keystone_filename);
    TiXmlElement element(keystone_element);
    TiXmlElement* out = &element;
    const wxString path = keystone_filename;
    xml_put_string(out, {"KeystoneFilename", &path});
    save(element);
    // TinyXML inserts a copy of the element, so the local one may go out of scope.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_keystone::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_keystone",
                  [this](const TiXmlElement& in) { read_cell_text(in, "KeystoneFilename", keystone_filename); });
}

void kvn_playlistitem_keystone::set_undo_state(t_playlistitem_keystone_undoable_state state) {
    // The fields are restored before the cell is selected, so the selection meets the restored
    // data.
    set_common_state(state.common);
    keystone_filename = state.keystone_filename;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
