// kvn_playlistitem_fade: the Fade cell (type code 2, element
// "PlaylistItemFade"). Playing its cue fades the Opacity of every layer
// that a running Clip Trigger cell of its column holds from the layer's
// opacity to FadeTargetValue over FadeTargetTime milliseconds of engine
// time; with ClearAfterFade it also asks each faded layer's clip to call it
// back once that time has passed ("millis > " and the due time, one-shot),
// and then removes the layers of the column's triggers running at that
// moment from their tracks.
//
// The fades run in the layers' Opacity controls and the pending clears in
// the clips' conditions: neither is bound to the cell, both go on after
// the cue exit. While the cell runs (from its action to its cue exit) it
// draws a yellow bar along the bottom of its grid cell.
//
// Values read from files are kept as read; they are brought into range
// where they are used (target 0..1, times from 0).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <set>

#include "foundation/refs/kvn_wptr.h"
#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_layer;
class kvn_playlistitem_panel;

// What a Fade cell stores; a base of the cell, so that an edit reaches
// every selected Fade cell through a run-time cast.
struct t_playlistitem_fade_data {
    std::int32_t FadeTargetTime = 1000;  // milliseconds; also the delay of the clear
    double FadeTargetValue = 0.0;        // the opacity the layers reach, 0..1
    bool ClearAfterFade = false;
};

struct t_playlistitem_fade_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_fade_data data;
};

class kvn_playlistitem_fade : public kvn_playlistitem,
                              public kvn_undoable<t_playlistitem_fade_undoable_state>,
                              public t_playlistitem_fade_data {
public:
    static constexpr std::int32_t type_code = 2;
    // The number the clear conditions call back with.
    static constexpr std::int32_t notify_clear = 0;

    // The layers of a column, each once, in the order of their addresses.
    using layer_set = std::set<kvn_wptr<kvn_layer>>;

    kvn_playlistitem_fade(kvn_playlistcontainer& grid, std::uint64_t position);

    // ---- the cell interface --------------------------------------------
    void draw_settings() override;
    void action() override;
    // The bar goes; running fades and pending clears go on.
    void post_action() override { start_time_ms = 0; }
    // FadeTargetTime while not running, else what is left of it (below 0
    // once the time has passed).
    std::int32_t get_remaining_ms() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;
    void draw_progress(double& progress) override;
    // A clear condition that fired: the layers of the column's running
    // triggers leave their tracks.
    void receive_notification(const t_widget_notification& notification) override;

    // The layers that the running Clip Trigger cells of the column hold.
    layer_set collect_target_layers();
    // The bar's fill: elapsed time over the fade time; 0 while not running
    // and before any time has passed (also for a fade time of 0).
    double progress_fraction();
    // The fields as they are used: the target within 0..1, the time from 0.
    double used_target_value() const;
    std::int32_t used_target_time() const;

    // ---- file and undo -------------------------------------------------
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_fade_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_fade_undoable_state>::redo(); }
    t_playlistitem_fade_undoable_state get_undo_state() override { return {common_state(), *this}; }
    void set_undo_state(t_playlistitem_fade_undoable_state state) override;

    // Writes value into the field of this and every selected Fade cell,
    // tells every selected cell of the change and marks the edit for the
    // undo commit.
    template <class T>
    void apply_to_selection(T t_playlistitem_fade_data::*field, const T& value);

private:
    void fade_layer(kvn_layer& layer, std::int64_t now);
    void arm_clear(kvn_layer& layer, std::int64_t now);
    void draw_fade_tab(const kvn_playlistitem_panel& panel);
};
