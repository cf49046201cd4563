/*
 * Keeps the file element of a cell intact across load and save: load_xml copies the whole element,
 * and store_xml writes that copy instead of one built from the fields. Title, colour and label
 * come from the kind entry, which is held by reference and so must outlive the cell.
 */
#include "playlist/cells/kvn_playlistitem_standin.h"

#include <wx/intl.h>

kvn_playlistitem_standin::kvn_playlistitem_standin(kvn_playlistcontainer& grid, std::uint64_t position,
                                                   const kvn_playlistitem_kind& kind)
    : kvn_playlistitem_none(grid, position), kind_(kind) {
    Type = kind.code;
    apply_kind_color();
    // The first state in the history is the stand-in's, not the none cell's.
    undo_history.clear();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

wxString kvn_playlistitem_standin::get_title() { return wxGetTranslation(kind_.title); }

void kvn_playlistitem_standin::apply_kind_color() {
    // The base constructor calls this before the kind is known.
    if (Type == 0) {
        kvn_playlistitem_none::apply_kind_color();
        return;
    }
    read_kind_color(kind_.color_key, kvn_playlistitem_color_text(kind_.red, kind_.green, kind_.blue).utf8_str());
}

void kvn_playlistitem_standin::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

void kvn_playlistitem_standin::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    if (loaded_) {
        // InsertEndChild puts a clone into the parent, so the kept element stays owned by this
        // cell and can be written again at the next save.
        parent->InsertEndChild(*loaded_);
        return;
    }
    TiXmlElement element(kind_.element);
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_standin::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, kind_.class_name,
                  [this](const TiXmlElement& in) { loaded_ = std::make_unique<TiXmlElement>(in); });
}
