/*
 * Implements a cell that holds nothing beyond the state shared by all cells. Its file element gets
 * no attributes from this class, and its undo history records and restores common_state() alone.
 */
#include "playlist/cells/kvn_playlistitem_none.h"

#include <tinyxml.h>
#include <wx/intl.h>

#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"

kvn_playlistitem_none::kvn_playlistitem_none(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = 0;
    apply_kind_color();
    // The first undo entry is stored last, once type and kind colour are set, and only if a strong
    // reference to the cell already exists.
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_none::draw_settings() { kvn_playlistitem_panel panel(grid()); }

void kvn_playlistitem_none::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_none::get_title() {
    return wxGetTranslation("Select Playlist Item Action with Context Menu");
}

void kvn_playlistitem_none::apply_kind_color() { read_kind_color("PlaylistItemNone", default_color_text); }

void kvn_playlistitem_none::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element("PlaylistItemNone");
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_none::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    // The callback is empty because this kind has no attributes of its own to read.
    load_reported(element, "kvn_playlistitem_none", [](const TiXmlElement&) {});
}

void kvn_playlistitem_none::set_undo_state(kvn_playlistitem_state state) {
    set_common_state(state);
    update_label();
}
