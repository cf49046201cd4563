// kvn_playlistitem_timeline_stop: the Timeline Stop cell (type code 12,
// element "PlaylistItemTimelineStop"). Playing its cue asks the timelines
// still running in the cues above it, in its own column, to stop: each
// one's start time moves so that it ends stop_duration_ms plus its
// position from now, and a looping one no longer starts over. The cell has
// no duration of its own.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_timeline_stop_data {
    std::int32_t stop_duration_ms = 0;
};

struct t_playlistitem_timeline_stop_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_timeline_stop_data data;
};

class kvn_playlistitem_timeline_stop : public kvn_playlistitem,
                                       public kvn_undoable<t_playlistitem_timeline_stop_undoable_state>,
                                       public t_playlistitem_timeline_stop_data {
public:
    static constexpr std::int32_t type_code = 12;

    kvn_playlistitem_timeline_stop(kvn_playlistcontainer& grid, std::uint64_t position);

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
    void receive_notification(const t_widget_notification& /*notification*/) override {}
    void undo() override { kvn_undoable<t_playlistitem_timeline_stop_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_timeline_stop_undoable_state>::redo(); }

    t_playlistitem_timeline_stop_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_timeline_stop_undoable_state state) override;
};
