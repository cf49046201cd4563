// kvn_playlistitem_none: the empty cell (type code 0). It does nothing
// when played and has no settings; its panel shows no tab.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistitem_none : public kvn_playlistitem, public kvn_undoable<kvn_playlistitem_state> {
public:
    kvn_playlistitem_none(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void push_undo_state() override;
    wxString get_description() override { return {}; }
    wxString get_title() override;
    void apply_kind_color() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<kvn_playlistitem_state>::undo(); }
    void redo() override { kvn_undoable<kvn_playlistitem_state>::redo(); }

    kvn_playlistitem_state get_undo_state() override { return common_state(); }
    void set_undo_state(kvn_playlistitem_state state) override;
};
