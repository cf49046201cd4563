// kvn_playlistitem_advance_base: the base of the cells that move the cue
// pointer: the Auto Step, which jumps a set time after its cue played, and
// the condition cells, which jump when their test holds.
//
// A jump is never made inside the call that asks for it: jump() puts a
// one-shot "millis > t" condition on the cell's own widget, whose per-frame
// update (only while the cell's grid is the active grid) fires it. Firing
// runs the side action ("Clear All" stops every cell of the grid), sets the
// cue pointer to the target and asks the playlist for a Go at the next
// frame. A stop, a reset or the playing of a later cue drops a pending jump.
//
// The direction and side action are held as interface words in the UI
// language; files keep their English source.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "foundation/system/kvn_instancecounted.h"
#include "playlist/kvn_playlistitem.h"

class TiXmlElement;

struct t_playlistitem_advance_base_data {
    std::int32_t CondJumpAmount = 1;
    wxString CondJumpName;
    // When not empty, the number pool CondJumpAmount is drawn from after
    // loading and after every jump.
    wxString CondJumpAmountString;
    wxString CondBackforthToken;
    wxString CondJumpSideAction;
};

class kvn_playlistitem_advance_base : public kvn_playlistitem,
                                      public t_playlistitem_advance_base_data,
                                      public kvn_instancecounted<kvn_playlistitem_advance_base> {
public:
    // The notification id of the fired jump condition.
    static constexpr std::int32_t notify_jump = 0;

    kvn_playlistitem_advance_base(kvn_playlistcontainer& grid, std::uint64_t position);

    // The direction entries "Go back", "Go forward", "Go to" and the side
    // actions "Clear All", "Clear None", in the UI language.
    static std::vector<wxString> backforth_tokens();
    static std::vector<wxString> side_action_tokens();

    // A jump delay_ms of engine time from now, divided by the warp speed.
    void jump(std::int32_t delay_ms);
    // The side action, the cue pointer, a new amount and the Go request.
    void do_jump();
    // The cue a jump would set the pointer to now (counted from the cell's
    // own cue; "Go to": the first cue whose comment begins with the name,
    // -33 when none does).
    std::int32_t get_target_cue() const;
    // A new CondJumpAmount from CondJumpAmountString, when that is set. A
    // pool that cannot be drawn from keeps the amount and is reported.
    void pick_jump_amount();

    void receive_notification(const t_widget_notification& notification) override;

    // The jump attributes, then the common ones.
    void save(TiXmlElement& element);
    // The jump attributes present, then the common ones; an unknown
    // direction becomes "Go forward" (PL008, logged); then a new amount. A
    // failure is reported (its message, or PL002) and what was read stays.
    void load(const TiXmlElement& element);

    // The condition kinds' jump controls: direction, amount or cue name,
    // side action.
    void draw_jump_settings(float item_width);

protected:
    // A combo over the entries showing the one equal to current; true with
    // the chosen entry when one was chosen.
    static bool token_combo(const char* id, const std::vector<wxString>& entries, const wxString& current,
                            wxString& chosen);
    // The delay divided by the warp speed, in engine milliseconds.
    double scaled_delay(std::int32_t delay_ms) const;
    // The direction combo and the amount field or cue-name combo, each
    // change going to every selected jump cell.
    void draw_direction_controls(const char* direction_id, const char* amount_id, const char* name_id);
    // Applies a change to this cell and every selected jump cell, then
    // tells every selected cell and marks the undo commit.
    void apply_to_selection(const std::function<void(t_playlistitem_advance_base_data&)>& change);

private:
    void read_jump(const TiXmlElement& element);

    bool amount_pool_reported = false;
};
