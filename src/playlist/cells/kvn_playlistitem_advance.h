// kvn_playlistitem_advance: the Auto Step cell (type code 3). Playing its
// cue schedules its jump FadeTargetTime milliseconds later (divided by the
// timer's warp speed); playing a later cue first drops it. A pause drops a
// waiting jump and the resume schedules it again with the whole delay. A
// yellow bar along the cell's bottom grows while the jump waits.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "playlist/cells/kvn_playlistitem_advance_base.h"
#include "widgets/undo/kvn_undoable.h"

struct t_playlistitem_advance_data {
    std::int32_t FadeTargetTime = 1000;
};

// The side action is not part of it: undo and redo leave it alone.
struct t_playlistitem_advance_undoable_state {
    kvn_playlistitem_state common;
    std::int32_t FadeTargetTime = 1000;
    t_playlistitem_advance_base_data jump;
};

class kvn_playlistitem_advance : public kvn_playlistitem_advance_base,
                                 public kvn_undoable<t_playlistitem_advance_undoable_state>,
                                 public t_playlistitem_advance_data {
public:
    static constexpr std::int32_t type_code = 3;
    static constexpr const char* element_name = "PlaylistItemAdvance";

    kvn_playlistitem_advance(kvn_playlistcontainer& grid, std::uint64_t position);

    void draw_settings() override;
    void action() override { jump(FadeTargetTime); }
    void post_action() override { stop_running(); }
    void set_paused(bool paused) override;
    std::int32_t get_remaining_ms() override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    wxString get_detail_text() override;
    void apply_kind_color() override;
    void update_label() override;
    void draw_progress(double& progress) override;
    // The bar's length as a fraction (not clamped); 0 while no jump waits.
    double get_progress();

    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_advance_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_advance_undoable_state>::redo(); }

    t_playlistitem_advance_undoable_state get_undo_state() override;
    // Mode record or initial_state; needs a strong owner.
    void store_undo_state(kvn_undo_mode mode) { store_state(self(), mode); }
    std::size_t stored_undo_states() const { return undo_history.size(); }
    void set_undo_state(t_playlistitem_advance_undoable_state state) override;
};
