/*
 * Carries out the delayed jump shared by the cells that move the cue pointer, together with its
 * settings, storage and controls. A jump starts in jump(), which arms a one-shot condition on the
 * cell's own widget; when that fires, receive_notification() clears the waiting mark and do_jump()
 * moves the pointer. The direction and side action are kept as translated words and compared with
 * translate() of the English source, so an untranslated word does not match while a translation is
 * active. Loading checks the direction word and then draws a first amount from the pool, and edits
 * in the controls pass through apply_to_selection().
 */
#include "playlist/cells/kvn_playlistitem_advance_base.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <imgui.h>
#include <tinyxml.h>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgetkinds/sliders/kvn_parse_number_list.h"

namespace {
constexpr const char* jump_load_failure_text =
    "PL002: Cannot load kvn_playlistitem_advance_base element. Possibly corrupted file.";

}  // namespace

// The tokens start as translated words because the jump code compares them with translate() of the
// English source; left empty, the direction would count as backwards.
kvn_playlistitem_advance_base::kvn_playlistitem_advance_base(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    CondBackforthToken = translate("Go forward");
    CondJumpSideAction = translate("Clear None");
}

// ImGui redraws the list each frame, so a pick is reported only in the frame of the click. Until
// then chosen keeps what the caller put in it, and callers must read it only when the result is
// true.
bool kvn_playlistitem_advance_base::token_combo(const char* id, const std::vector<wxString>& entries,
                                                const wxString& current, wxString& chosen) {
    bool picked = false;
    if (ImGui::BeginCombo(id, current.utf8_str())) {
        for (const wxString& entry : entries) {
            if (ImGui::Selectable(entry.utf8_str(), entry == current)) {
                chosen = entry;
                picked = true;
            }
        }
        // EndCombo belongs inside the branch: ImGui allows it only after a BeginCombo that
        // returned true.
        ImGui::EndCombo();
    }
    return picked;
}

std::vector<wxString> kvn_playlistitem_advance_base::backforth_tokens() {
    return {translate("Go back"), translate("Go forward"), translate("Go to")};
}

std::vector<wxString> kvn_playlistitem_advance_base::side_action_tokens() {
    return {translate("Clear All"), translate("Clear None")};
}

// At warp speed 2 a delay of 1000 ms becomes 500, at 0.5 it becomes 2000. The negated comparison
// also catches NaN, which would pass a plain speed <= 0 test.
double kvn_playlistitem_advance_base::scaled_delay(std::int32_t delay_ms) const {
    const double speed = grid().playlist().services().warp_speed();
    // The step through float rounds delays above 16777216 ms, so 16777217 becomes 16777216.
    const double delay = static_cast<double>(static_cast<float>(delay_ms));
    // A speed that is not above 0 cannot scale a delay: the delay stands.
    if (!(speed > 0.0) || !std::isfinite(speed)) return delay;
    return delay / speed;
}

// With the engine clock at 5000, a delay of 1000 and warp speed 2, the condition reads "millis >
// 5500". A delay of 0 gives "millis > 5000", which holds only once the clock has moved on, so even
// an immediate jump is never made inside this call.
void kvn_playlistitem_advance_base::jump(std::int32_t delay_ms) {
    const std::int64_t now = grid().playlist().services().engine_time_ms();
    const auto due = static_cast<std::int64_t>(static_cast<double>(now) + scaled_delay(delay_ms));
    parse_condition(wxString::Format("millis > %lld", static_cast<long long>(due)), self(), notify_jump, true);
    start_time_ms = now;
}

// Notifications with another id are ignored. The start time goes back to 0 before the jump is
// tried, so a jump that throws does not leave the cell looking as if it still waits.
void kvn_playlistitem_advance_base::receive_notification(const t_widget_notification& notification) {
    if (static_cast<std::int32_t>(notification.id) != notify_jump) return;
    start_time_ms = 0;
    // The widget's condition pass counts a throwing target as a condition
    // that did not hold; a failed jump is reported here instead.
    try {
        do_jump();
    } catch (const std::exception& e) {
        KVN_ERROR(wxString::FromUTF8(e.what()));
    }
}

// The order matters: the target is worked out from the present amount before pick_jump_amount()
// replaces it, so the newly drawn amount serves the next jump. The Go request comes last, when the
// pointer already stands on the target. An exception in an earlier step skips the rest, including
// the Go.
void kvn_playlistitem_advance_base::do_jump() {
    if (CondJumpSideAction == translate("Clear All")) grid().stop_all_running();
    grid().set_cue_pointer(get_target_cue(), true);
    pick_jump_amount();
    grid().playlist().request_play();
}

// From zero-based cue 4 with amount 2, "Go forward" gives 6 and "Go back" gives 2. A direction
// word that is neither "Go to" nor "Go forward" counts as backwards. The result is not held to
// existing cues: 3 back from cue 1 gives -2.
std::int32_t kvn_playlistitem_advance_base::get_target_cue() const {
    if (CondBackforthToken == translate("Go to")) return grid().find_cue_by_comment(CondJumpName);
    const double direction = CondBackforthToken == translate("Go forward") ? 1.0 : -1.0;
    // Double holds these 32-bit values and their sum exactly, so the sum cannot overflow; the
    // clamp must come before the cast, because converting an out-of-range double to an integer is
    // undefined.
    const double target =
        static_cast<double>(CondJumpAmount) * direction + static_cast<double>(kvn_position_cue(get_position()));
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(target, lowest, highest));
}

// An empty pool leaves the amount as the user set it. When the parser throws, the assignment does
// not happen and the old amount stays in use.
void kvn_playlistitem_advance_base::pick_jump_amount() {
    if (CondJumpAmountString.empty()) return;
    try {
        CondJumpAmount = parse_number_list(CondJumpAmountString);
    } catch (const std::exception& e) {
        // The pool stays the same, so it would fail after every jump: once.
        if (amount_pool_reported) return;
        amount_pool_reported = true;
        // Cue and column are zero-based in the position; the added 1 makes the message count from
        // 1.
        KVN_ERROR(wxString::Format("PL002: %s (Row/Col:) %u/%u", wxString::FromUTF8(e.what()),
                                   kvn_position_cue(get_position()) + 1, kvn_position_column(get_position()) + 1));
    }
}

// The two tokens are written as their English source so that a file can be opened under another UI
// language, while the cue name and the pool are written as they stand.
void kvn_playlistitem_advance_base::save(TiXmlElement& element) {
    TiXmlElement* out = &element;
    const int amount = CondJumpAmount;
    const wxString name = CondJumpName;
    const wxString pool = CondJumpAmountString;
    const wxString direction = CondBackforthToken;
    const wxString side_action = CondJumpSideAction;
    xml_put_int(out, {"CondJumpAmount", &amount});
    xml_put_string(out, {"CondJumpName", &name});
    xml_put_string(out, {"CondJumpAmountString", &pool});
    xml_put_untranslated_string(out, {"CondBackforthToken", &direction});
    xml_put_untranslated_string(out, {"CondJumpSideAction", &side_action});
    kvn_playlistitem::save(element);
}

// Nothing thrown while reading leaves this method. A throw skips the remaining steps of
// read_jump(), so the direction check and the amount draw may not have run. The fixed text stands
// in when the exception has no message.
void kvn_playlistitem_advance_base::load(const TiXmlElement& element) {
    try {
        read_jump(element);
    } catch (const std::exception& e) {
        KVN_ERROR(*e.what() != '\0' ? wxString::FromUTF8(e.what()) : wxString(jump_load_failure_text));
    } catch (...) {
        KVN_ERROR(jump_load_failure_text);
    }
}

void kvn_playlistitem_advance_base::read_jump(const TiXmlElement& element) {
    TiXmlElement* in = const_cast<TiXmlElement*>(&element);
    // Seeding the local with the present amount keeps that amount when the attribute is absent.
    int amount = CondJumpAmount;
    xml_get_int(in, {"CondJumpAmount", &amount});
    CondJumpAmount = amount;
    xml_get_string(in, {"CondJumpName", &CondJumpName});
    xml_get_string(in, {"CondJumpAmountString", &CondJumpAmountString});
    xml_get_translated_string(in, {"CondBackforthToken", &CondBackforthToken});
    // No check follows for this word: do_jump() compares it only with "Clear All", so an unknown
    // one acts like "Clear None".
    xml_get_translated_string(in, {"CondJumpSideAction", &CondJumpSideAction});
    kvn_playlistitem::load(element);
    const std::vector<wxString> directions = backforth_tokens();
    // Without this replacement an unknown word would match neither comparison in get_target_cue()
    // and the cell would jump backwards.
    if (std::find(directions.begin(), directions.end(), CondBackforthToken) == directions.end()) {
        CondBackforthToken = translate("Go forward");
        KVN_INFO(wxString::Format(
            "PL008: Playlist load error. Playlist was stored with translation active and loaded with translation "
            "inactive. Set CondBackforthToken to default: Go forward (Row/Col:) %u/%u",
            kvn_position_cue(get_position()) + 1, kvn_position_column(get_position()) + 1));
    }
    pick_jump_amount();
}

// This cell is changed first because it need not be among the selected ones. If it is, the change
// runs on it twice, so a change must assign a value and not, for instance, add to one. The cast
// passes over selected cells without jump data, yet on_data_changed() goes to every selected cell,
// and only after all data is in place.
void kvn_playlistitem_advance_base::apply_to_selection(
    const std::function<void(t_playlistitem_advance_base_data&)>& change) {
    change(*this);
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        if (auto* data = dynamic_cast<t_playlistitem_advance_base_data*>(cell)) change(*data);
    }
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_advance_base::draw_direction_controls(const char* direction_id, const char* amount_id,
                                                            const char* name_id) {
    wxString chosen;
    if (token_combo(direction_id, backforth_tokens(), CondBackforthToken, chosen)) {
        apply_to_selection([&](t_playlistitem_advance_base_data& data) { data.CondBackforthToken = chosen; });
    }
    ImGui::SameLine();
    if (CondBackforthToken != translate("Go to")) {
        int amount = CondJumpAmount;
        if (kvn_imgui_input_int(amount_id, amount, 1, 100, 0)) {
            // The direction word carries the sign, so the amount is held at 0 or more: a typed -3
            // becomes 0.
            amount = std::max(amount, 0);
            apply_to_selection([&](t_playlistitem_advance_base_data& data) { data.CondJumpAmount = amount; });
        }
        return;
    }
    std::vector<wxString> comments = grid().get_cue_comment_texts();
    for (wxString& comment : comments) comment = translate(comment);
    if (token_combo(name_id, comments, CondJumpName, chosen)) {
        apply_to_selection([&](t_playlistitem_advance_base_data& data) { data.CondJumpName = chosen; });
    }
}

// Pushing the cell's address as an id keeps these controls apart from others with the same short
// ids; the check-time combo of the condition cells also uses "##a4", outside this scope. Each push
// needs its pop before returning.
void kvn_playlistitem_advance_base::draw_jump_settings(float item_width) {
    ImGui::PushID(this);
    ImGui::Separator();
    ImGui::PushItemWidth(item_width);
    draw_direction_controls("##a1", "##a2", "##a3");
    wxString chosen;
    if (token_combo("##a4", side_action_tokens(), CondJumpSideAction, chosen)) {
        apply_to_selection([&](t_playlistitem_advance_base_data& data) { data.CondJumpSideAction = chosen; });
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(translate("Clear all clips on jump").utf8_str());
    ImGui::PopItemWidth();
    ImGui::PopID();
}
