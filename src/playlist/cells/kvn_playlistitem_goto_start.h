// kvn_playlistitem_goto_start: the Go to Start cell (type code 20). Playing
// its cue asks the playlist for a Go to Start at the next frame (every grid
// reset, the first grid active at cue 0) and, with IssuePlayCommand, for a
// Go right after it.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_goto_start_data {
    bool IssuePlayCommand = false;
};

struct t_playlistitem_goto_start_undoable_state {
    kvn_playlistitem_state common;
    bool IssuePlayCommand = false;
};

class kvn_playlistitem_goto_start : public kvn_playlistitem,
                                    public kvn_undoable<t_playlistitem_goto_start_undoable_state>,
                                    public t_playlistitem_goto_start_data {
public:
    static constexpr std::int32_t type_code = 20;

    kvn_playlistitem_goto_start(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_goto_start_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_goto_start_undoable_state>::redo(); }

    t_playlistitem_goto_start_undoable_state get_undo_state() override { return {common_state(), IssuePlayCommand}; }
    void set_undo_state(t_playlistitem_goto_start_undoable_state state) override;

    // The checkbox: the flag goes to this and every selected Go to Start
    // cell, then every selected cell hears of the change.
    void apply_issue_play(bool issue_play);
};
