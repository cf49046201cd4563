// kvn_playlistitem_io: the IO Command cell (type code 5). Playing its cue
// feeds its command text ("keyboard (space), dmx 1/100 2") into the
// control-input receivers as if they had received it; an empty command
// does nothing. Parsing and reporting faulty events belong to the
// receivers' simulation.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_io_data {
    wxString io_command;
};

struct t_playlistitem_io_undoable_state {
    kvn_playlistitem_state common;
    wxString io_command;
};

class kvn_playlistitem_io : public kvn_playlistitem,
                            public kvn_undoable<t_playlistitem_io_undoable_state>,
                            public t_playlistitem_io_data {
public:
    // The text field's buffer, terminator included.
    static constexpr std::size_t command_buffer_size = 2048;

    kvn_playlistitem_io(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void post_action() override { stop_running(); }
    std::int32_t get_remaining_ms() override { return 0; }
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_io_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_io_undoable_state>::redo(); }

    t_playlistitem_io_undoable_state get_undo_state() override { return {common_state(), io_command}; }
    void set_undo_state(t_playlistitem_io_undoable_state state) override;

    // What Enter in the settings field does: the command goes to this cell
    // and every selected IO Command cell, then every selected cell hears of
    // the change and the edit is marked for the undo commit.
    void apply_command(const wxString& command);
};
