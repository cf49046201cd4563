// kvn_playlistitem_send_dmx: the DMX Command cell (type code 9, element
// "PlaylistItemSendDmx"). Playing its cue sets one channel (counted from 1)
// of the first DMX output universe to its value 0..255, handed over as the
// exact byte. Numbers outside the ranges are kept as typed or read and
// refused by the DMX receiver ("Send DMX: ...") when the cue plays.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_send_dmx_data {
    std::int32_t dmx_channel = 1;
    std::int32_t dmx_value = 0;
};

struct t_playlistitem_send_dmx_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_send_dmx_data data;
};

class kvn_playlistitem_send_dmx : public kvn_playlistitem,
                                  public kvn_undoable<t_playlistitem_send_dmx_undoable_state>,
                                  public t_playlistitem_send_dmx_data {
public:
    static constexpr std::int32_t type_code = 9;

    kvn_playlistitem_send_dmx(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { stop_running(); }
    std::int32_t get_remaining_ms() override { return 0; }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_send_dmx_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_send_dmx_undoable_state>::redo(); }

    t_playlistitem_send_dmx_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_send_dmx_undoable_state state) override;

    // An edit of one field: the value goes to this cell and the same field
    // of every selected DMX Command cell, every selected cell hears of the
    // change and the edit is marked for the undo commit.
    void apply_field(std::int32_t t_playlistitem_send_dmx_data::*field, std::int32_t value);
};
