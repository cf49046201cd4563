// kvn_playlistitem_send_midi: the MIDI Command cell (type code 10, element
// "PlaylistItemSendMIDI"). Playing its cue sends one controller change
// (status 0xB0 + channel, controller number, control value) to every MIDI
// output the MIDI receiver has open. The element's attribute names do not
// say what they hold: "MIDIDevice" is the channel, "MIDIChannel" the
// controller number, "MIDIValue" the control value. Values from a file are
// kept as read; on the wire the channel is kept to 0..15 and the data
// bytes to 0..127.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_send_midi_data {
    std::int32_t midi_channel = 0;
    std::int32_t controller_number = 0;
    std::int32_t control_value = 0;
};

struct t_playlistitem_send_midi_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_send_midi_data data;
};

class kvn_playlistitem_send_midi : public kvn_playlistitem,
                                   public kvn_undoable<t_playlistitem_send_midi_undoable_state>,
                                   public t_playlistitem_send_midi_data {
public:
    static constexpr std::int32_t type_code = 10;

    kvn_playlistitem_send_midi(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override { send(); }
    // The controller change; true when every open output took it.
    bool send();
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
    void receive_notification(const t_widget_notification& /*notification*/) override {}
    void undo() override { kvn_undoable<t_playlistitem_send_midi_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_send_midi_undoable_state>::redo(); }

    t_playlistitem_send_midi_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_send_midi_undoable_state state) override;

    // An edit of one field: the value goes to this cell and the same field
    // of every selected MIDI Command cell, every selected cell hears of the
    // change and the edit is marked for the undo commit.
    void apply_field(std::int32_t t_playlistitem_send_midi_data::*field, std::int32_t value);
};
