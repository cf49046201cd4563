/*
 * Stops the clips of one playlist column when its cue plays, by handing the cell's column to the
 * grid. The cell has no data of its own, so its settings, saving and loading consist of a fixed
 * text plus what all cells share. It registers itself for widget updates on construction, provided
 * it already has a strong owner.
 */
#include "playlist/cells/kvn_playlistitem_clear.h"

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {
// Used both as the XML element name and as the key for the kind's colour, so a change here touches
// both.
constexpr const char* clear_element = "PlaylistItemClear";
}  // namespace

kvn_playlistitem_clear::kvn_playlistitem_clear(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    // self() needs a strong owner, so a cell built without one is left unregistered; so is one
    // whose services have no registry.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
}

// The column is taken from the position at the moment of playing, so a cell that was moved acts on
// its present column.
void kvn_playlistitem_clear::action() {
    grid().stop_column_clips(static_cast<std::int32_t>(kvn_position_column(get_position())));
}

wxString kvn_playlistitem_clear::get_description() {
    return wxGetTranslation("This Item will Stop Running Clips Triggered in this Playlist Column");
}

wxString kvn_playlistitem_clear::get_title() { return wxGetTranslation("Clear Clips"); }

void kvn_playlistitem_clear::apply_kind_color() {
    read_kind_color(clear_element, kvn_playlistitem_color_text(22, 160, 133).utf8_str());
}

// A text given by the user wins over the title; clearing it brings the title back.
void kvn_playlistitem_clear::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

void kvn_playlistitem_clear::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui takes the tab's id only from the part starting at "###", so the tab keeps its
        // identity when the translated title changes.
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###55";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::TextUnformatted(wxGetTranslation("All running clips in this column will be cleared").utf8_str());
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // The common tabs' edits have no undo history of this cell to go to.
    panel.commit_undo();
}

// InsertEndChild stores a copy of the element, which is why a local one will do and why save() has
// to fill it first. Without a parent nothing is written.
void kvn_playlistitem_clear::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(clear_element);
    save(element);
    parent->InsertEndChild(element);
}

// There are no attributes of this kind to read, so the callback does nothing, and the load mode
// makes no difference.
void kvn_playlistitem_clear::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_clear", [](const TiXmlElement&) {});
}
