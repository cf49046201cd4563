/*
 * Decides when a condition cell makes its test and turns a test that holds into a jump. action(),
 * update() and post_action() each serve one of the three check times and call evaluate() only when
 * their own is chosen, so one setting leads to one kind of moment. The jump itself is armed and
 * fired by the base class. Saving and loading wrap the base's versions, with the condition's
 * attributes first, and the controls here are placed around the base's jump controls.
 */
#include "playlist/cells/kvn_playlistitem_cond_base.h"

#include <algorithm>
#include <exception>

#include <imgui.h>
#include <tinyxml.h>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {
constexpr const char* cond_load_failure_text =
    "LS002: Cannot load kvn_playlistitem_cond_base element. Possibly corrupted file.";

}  // namespace

// Frame updates drive both the "When in Cue" test and the firing of an armed jump, so the cell
// registers for them here. self() needs a strong owner; without one the registration is skipped.
kvn_playlistitem_cond_base::kvn_playlistitem_cond_base(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem_advance_base(grid, position) {
    CondSwitchToken = translate("Before");
    CondEvalTimePoint = translate("On Cue Enter");
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
}

wxString kvn_playlistitem_cond_base::translate_token(const char* source) { return translate(source); }

std::vector<wxString> kvn_playlistitem_cond_base::switch_tokens() { return {translate("Before"), translate("After")}; }

std::vector<wxString> kvn_playlistitem_cond_base::eval_time_points() {
    return {translate("On Cue Enter"), translate("When in Cue"), translate("On Cue Exit")};
}

// The time point is compared first, so evaluate() is not called for a cell that is checked at
// another moment.
void kvn_playlistitem_cond_base::action() {
    if (is_time_point("On Cue Enter") && evaluate()) jump_now();
}

void kvn_playlistitem_cond_base::post_action() {
    stop_running();
    // Only the cue just left is tested, and the jump is armed after the
    // stop: playing further cues exits this one again without a new test.
    if (is_time_point("On Cue Exit") && is_in_current_cue() && evaluate()) jump_now();
}

// The answer depends on the cue and the setting alone; whether the condition holds is left to
// update().
bool kvn_playlistitem_cond_base::needs_frame_update() { return is_in_current_cue() && is_time_point("When in Cue"); }

// In a grid that is not active the base update is skipped too, so an armed jump waits there as
// well. The test runs before the base update, so a jump it arms is already in place when that
// update follows.
void kvn_playlistitem_cond_base::update() {
    if (!is_in_active_grid()) return;
    if (is_in_current_cue() && is_time_point("When in Cue") && evaluate()) jump_now();
    kvn_playlistitem_advance_base::update();
}

void kvn_playlistitem_cond_base::save(TiXmlElement& element) {
    TiXmlElement* out = &element;
    const wxString switch_token = CondSwitchToken;
    const wxString time_point = CondEvalTimePoint;
    xml_put_untranslated_string(out, {"CondSwitchToken", &switch_token});
    xml_put_untranslated_string(out, {"CondEvalTimePoint", &time_point});
    kvn_playlistitem_advance_base::save(element);
}

// The base's load() handles its own exceptions, so a failure in the jump attributes does not end
// up here and the switch token is still checked after it. What is caught here comes from the
// condition's own part.
void kvn_playlistitem_cond_base::load(const TiXmlElement& element) {
    try {
        read_condition(element);
    } catch (const std::exception& e) {
        KVN_ERROR(*e.what() != '\0' ? wxString::FromUTF8(e.what()) : wxString(cond_load_failure_text));
    } catch (...) {
        KVN_ERROR(cond_load_failure_text);
    }
}

void kvn_playlistitem_cond_base::read_condition(const TiXmlElement& element) {
    TiXmlElement* in = const_cast<TiXmlElement*>(&element);
    xml_get_translated_string(in, {"CondSwitchToken", &CondSwitchToken});
    xml_get_translated_string(in, {"CondEvalTimePoint", &CondEvalTimePoint});
    kvn_playlistitem_advance_base::load(element);
    const std::vector<wxString> switches = switch_tokens();
    // The tests compare the token with "Before" and "After"; a word matching neither, as in the
    // date condition, would make the test fail every time, hence the default.
    if (std::find(switches.begin(), switches.end(), CondSwitchToken) != switches.end()) return;
    CondSwitchToken = translate("Before");
    KVN_ERROR(wxString::Format(
        "PL009: Playlist load error. Playlist was stored with translation active and loaded with translation "
        "inactive. Set CondSwitchToken to default: Before (Row/Col:) %u/%u",
        kvn_position_cue(get_position()) + 1, kvn_position_column(get_position()) + 1));
}

// Both ways out end with SameLine, so the control the caller draws next stands beside the combo
// whether or not something was picked.
void kvn_playlistitem_cond_base::draw_switch_token_combo(float item_width) {
    ImGui::NewLine();
    ImGui::SetNextItemWidth(item_width);
    wxString chosen;
    if (!token_combo("##p", switch_tokens(), CondSwitchToken, chosen)) {
        ImGui::SameLine();
        return;
    }
    CondSwitchToken = chosen;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        // Only condition cells have this data; the cast passes over other kinds in a mixed
        // selection.
        if (auto* data = dynamic_cast<t_playlistitem_cond_base_data*>(cell)) data->CondSwitchToken = chosen;
    }
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
    ImGui::SameLine();
}

// Unlike the switch token, a new check time goes to this cell alone and not to the selection. The
// width is popped before the jump controls, which push their own.
void kvn_playlistitem_cond_base::draw_eval_time_point_combo(float item_width) {
    ImGui::PushItemWidth(item_width);
    wxString chosen;
    // Not part of the undo state: no commit is asked for.
    if (token_combo("##a4", eval_time_points(), CondEvalTimePoint, chosen)) CondEvalTimePoint = chosen;
    ImGui::SameLine();
    ImGui::TextUnformatted(translate("Condition Check").utf8_str());
    ImGui::PopItemWidth();
    draw_jump_settings(item_width);
}

// The two structs also carry the side action and the check time, because an undo state copies the
// data parts whole. Those two are left uncopied on purpose of the undo rule, so a new field must
// be added here before undo will restore it.
void kvn_playlistitem_cond_base::restore_jump_and_condition(const t_playlistitem_advance_base_data& jump,
                                                            const t_playlistitem_cond_base_data& condition) {
    CondJumpAmount = jump.CondJumpAmount;
    CondJumpName = jump.CondJumpName;
    CondJumpAmountString = jump.CondJumpAmountString;
    CondBackforthToken = jump.CondBackforthToken;
    CondSwitchToken = condition.CondSwitchToken;
}
