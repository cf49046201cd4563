/*
 * Implements a cue that restarts the runtime counter through the playlist's services. The cell
 * keeps no settings, so its element gets no attributes from this class and its own tab shows only
 * an explanatory line. It does still draw the common tabs, and it joins the registry of updating
 * widgets when it is built.
 */
#include "playlist/cells/kvn_playlistitem_reset_counter.h"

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
constexpr const char* reset_counter_element = "PlaylistItemResetCounter";
}  // namespace

kvn_playlistitem_reset_counter::kvn_playlistitem_reset_counter(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    // self() is handed out only if a strong reference already exists, and the registry itself may
    // be null.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
}

void kvn_playlistitem_reset_counter::action() { grid().playlist().services().restart_runtime_counter(); }

wxString kvn_playlistitem_reset_counter::get_description() {
    return wxGetTranslation("This Item will Reset the Runtime Counter in the Render Preview");
}

wxString kvn_playlistitem_reset_counter::get_title() { return wxGetTranslation("Reset Counter"); }

void kvn_playlistitem_reset_counter::apply_kind_color() {
    read_kind_color(reset_counter_element, kvn_playlistitem_color_text(116, 27, 0).utf8_str());
}

// The user's own text wins; the title is used only while CellText is empty.
void kvn_playlistitem_reset_counter::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

void kvn_playlistitem_reset_counter::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // The id comes from "###36" alone, so a translated title doesn't change which tab ImGui
        // considers open.
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###36";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::TextUnformatted(wxGetTranslation("The timer in the render area will reset").utf8_str());
            ImGui::EndTabItem();
        }
        // Drawn outside the cell's own tab item, so the common tabs remain available when that tab
        // isn't the open one.
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // The common tabs' edits have no undo history of this cell to go to.
    panel.commit_undo();
}

void kvn_playlistitem_reset_counter::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(reset_counter_element);
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_reset_counter::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    // Nothing to read here beyond what load_reported() does itself, hence the empty callback.
    load_reported(element, "kvn_playlistitem_reset_counter", [](const TiXmlElement&) {});
}
