// kvn_playlistitem_frame_step: the Frame Step cell (type code 13, element
// "PlaylistItemFrameStep"). Playing its cue moves every clip that a running
// Clip Trigger cell of its column started by Frames frames from the frame
// it shows, gliding there linearly over Duration milliseconds of engine
// time, and makes the clip draw its frames through the effect named
// Transition from then on (a name of no installed effect leaves the clip's
// own drawing). The glide runs in the clip's Position control; the cell
// keeps no running state.
//
// Values read from files are kept as read; they are brought into range
// where they are used (Frames within -1000..1000, Duration from 0).
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_config;

// What a Frame Step cell stores; a base of the cell, so that an edit
// reaches every selected Frame Step cell through a run-time cast.
struct t_playlistitem_step_frame_data {
    // Transition starts as the setting frame_step_default_fx of
    // "/windows/misc/playlistgrid" ("transition_fade").
    explicit t_playlistitem_step_frame_data(kvn_config& config);

    std::int32_t Frames = 1;       // relative to each clip's frame; below 0 moves back
    std::int32_t Duration = 1000;  // milliseconds
    wxString Transition;           // the effect the stepped clips draw through
};

struct t_playlistitem_step_frame_undoable_state {
    kvn_playlistitem_state common;
    std::int32_t Frames = 1;
    std::int32_t Duration = 1000;
    wxString Transition;
};

class kvn_playlistitem_frame_step : public kvn_playlistitem,
                                    public kvn_undoable<t_playlistitem_step_frame_undoable_state>,
                                    public t_playlistitem_step_frame_data {
public:
    static constexpr std::int32_t type_code = 13;
    static constexpr std::int32_t frames_limit = 1000;
    // The fade kind of the glide: linear, relative to the current frame.
    static constexpr int step_kind = 3;

    kvn_playlistitem_frame_step(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void receive_notification(const t_widget_notification& /*notification*/) override {}

    // The fields as they are used.
    std::int32_t used_frames() const;
    std::int32_t used_duration() const;
    // The index of Transition among the names; -1 when it is none of them.
    static int transition_index(const wxArrayString& names, const wxString& transition);

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_step_frame_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_step_frame_undoable_state>::redo(); }
    t_playlistitem_step_frame_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_step_frame_undoable_state state) override;

    // Writes value into the field of this and every selected Frame Step
    // cell, tells every selected cell of the change and marks the edit for
    // the undo commit.
    template <class T>
    void apply_to_selection(T t_playlistitem_step_frame_data::*field, const T& value);

private:
    void draw_step_tab();
};
