// kvn_playlistitem_cond_base: the base of the condition cells. A kind
// supplies the test (evaluate); the base makes it at one moment of the
// cell's cue ("On Cue Enter": when the cue plays; "When in Cue": every frame
// while the cue is the one played last in the active grid; "On Cue Exit":
// when the cue played next leaves it) and, when it holds, has
// the jump made at once. The switch token "Before" / "After" is read by the
// kinds' tests.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "foundation/system/kvn_instancecounted.h"
#include "playlist/cells/kvn_playlistitem_advance_base.h"
#include "playlist/cells/kvn_playlistitem_jump_calls.h"

struct t_playlistitem_cond_base_data {
    wxString CondSwitchToken;
    wxString CondEvalTimePoint;
};

class kvn_playlistitem_cond_base : public kvn_playlistitem_advance_base,
                                   public t_playlistitem_cond_base_data,
                                   public kvn_instancecounted<kvn_playlistitem_cond_base>,
                                   public kvn_playlistitem_jump_calls {
public:
    kvn_playlistitem_cond_base(kvn_playlistcontainer& grid, std::uint64_t position);

    // "Before", "After" and "On Cue Enter", "When in Cue", "On Cue Exit",
    // in the UI language.
    static std::vector<wxString> switch_tokens();
    static std::vector<wxString> eval_time_points();

    // Whether the kind's condition holds now.
    virtual bool evaluate() = 0;
    // A jump without delay.
    virtual void jump_now() { jump(0); }

    void action() override;
    void post_action() override;
    bool needs_frame_update() override;
    void update() override;
    std::int32_t get_jump_target() const override { return get_target_cue(); }

    // The condition attributes, then the jump's.
    void save(TiXmlElement& element);
    // The condition attributes present, then the jump's; an unknown switch
    // token becomes "Before" (PL009, reported). A failure is reported (its
    // message, or LS002) and what was read stays.
    void load(const TiXmlElement& element);

    void draw_switch_token_combo(float item_width);
    void draw_eval_time_point_combo(float item_width);

protected:
    // The jump's and the condition's fields of an undo state; the side action
    // and the check time stay as they are.
    void restore_jump_and_condition(const t_playlistitem_advance_base_data& jump,
                                    const t_playlistitem_cond_base_data& condition);

private:
    bool is_time_point(const char* source) const { return CondEvalTimePoint == translate_token(source); }
    static wxString translate_token(const char* source);
    void read_condition(const TiXmlElement& element);
};
