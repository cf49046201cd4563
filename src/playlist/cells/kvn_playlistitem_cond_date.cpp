/*
 * Tests the timer's time against a chosen date and lets the condition base jump when the test
 * holds. The date is held in milliseconds, with a special value for no date, and is stored in
 * files as whole seconds. An edit in the date dialog is written to this cell and the selected date
 * cells and asks for an undo commit, which draw_settings() picks up to push the state. Undo brings
 * back the date, the jump and the switch token through the base's restore method.
 */
#include "playlist/cells/kvn_playlistitem_cond_date.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/datetime.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_getdateortimefromuser.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr std::int64_t date_ms_per_second = 1000;

// Files keep whole seconds, so the starting date drops its milliseconds and survives saving
// unchanged: 12345 becomes 12000.
std::int64_t date_now_to_the_second() {
    const std::int64_t now = wxDateTime::UNow().GetValue().GetValue();
    return now - now % date_ms_per_second;
}
}  // namespace

kvn_playlistitem_cond_date::kvn_playlistitem_cond_date(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem_cond_base(grid, position) {
    Type = type_code;
    apply_kind_color();
    CondDateToken = date_now_to_the_second();
    // Stored last, so that the first undo state already holds the type and the starting date. A
    // cell without a strong owner gets no initial state.
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// Both comparisons are strict. For a date of 5000, "Before" holds at 4999, "After" at 5001, and at
// exactly 5000 neither does. Without a date the test does not hold, whichever token is set.
bool kvn_playlistitem_cond_date::evaluate() {
    if (CondDateToken == no_date) return false;
    const std::int64_t now = grid().playlist().services().timer_time_ms();
    if (CondSwitchToken == translate("After")) return CondDateToken < now;
    if (CondSwitchToken == translate("Before")) return now < CondDateToken;
    return false;
}

// Does nothing for a cell without a strong owner, as self() needs one.
void kvn_playlistitem_cond_date::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_cond_date::get_description() {
    return translate(
        "This Item will Evaluate a Date-based Condition and Eventually Trigger a Jump in the Playlist Sequence");
}

wxString kvn_playlistitem_cond_date::get_title() { return translate("Date Condition"); }

// "%x" gives the date in the locale's form without the time of day, so two dates that differ only
// in their time look the same here.
wxString kvn_playlistitem_cond_date::date_text() const {
    if (CondDateToken == no_date) return "-";
    return wxDateTime(wxLongLong(CondDateToken)).Format("%x");
}

wxString kvn_playlistitem_cond_date::get_detail_text() { return " | " + date_text(); }

void kvn_playlistitem_cond_date::apply_kind_color() {
    read_kind_color("PlaylistItemCondData", kvn_playlistitem_color_text(142, 68, 173).utf8_str());
}

void kvn_playlistitem_cond_date::update_label() {
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

// Cancelling the dialog or getting an invalid date back returns before anything is changed. The
// date field is filled only when there is a date, since the no-date value is a marker and not a
// time to show.
void kvn_playlistitem_cond_date::edit_date() {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    kvn_getdateortimefromuser dialog(parent, wxID_ANY, translate("Enter date"));
    if (CondDateToken != no_date) dialog.date_field()->SetValue(wxDateTime(wxLongLong(CondDateToken)));
    dialog.time_field()->Disable();
    if (grid().playlist().services().dialogs().show_modal_dialog(dialog) != wxID_OK) return;
    const wxDateTime chosen = dialog.date_field()->GetValue();
    if (!chosen.IsValid()) return;
    const std::int64_t date = chosen.GetValue().GetValue();
    // Written to this cell directly because it may not be selected. The loop then reaches the
    // selected cells that hold a date, and all selected cells are told once every date is set.
    CondDateToken = date;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        if (auto* data = dynamic_cast<t_playlistitem_cond_date_data*>(cell)) data->CondDateToken = date;
    }
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_cond_date::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###125";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            const float width = panel.narrow_width();
            draw_switch_token_combo(width);
            if (ImGui::Button(date_text().utf8_str(), ImVec2(width, 0.0f))) edit_date();
            draw_eval_time_point_combo(width);
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // True when an edit has asked for a commit, for example through edit_date() or one of the
    // token combos; the group scope must be open before the state is pushed.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// 12345 ms is stored as 12. A missing date, a negative one and one past the latest storable second
// all become the stored no-date value, so such dates are not there after reloading. The marker is
// tested before the division, which would turn it into an ordinary number.
std::int64_t kvn_playlistitem_cond_date::stored_seconds(std::int64_t date_ms) {
    if (date_ms == no_date || date_ms < 0) return stored_no_date;
    const std::int64_t seconds = date_ms / date_ms_per_second;
    return seconds > latest_stored_second ? stored_no_date : seconds;
}

// Accepts only a text that is a number to its end: "12" gives 12000, while "12x", an empty text or
// a null pointer return false and leave date_ms untouched.
bool kvn_playlistitem_cond_date::read_stored_seconds(const char* text, std::int64_t& date_ms) {
    if (!text || *text == '\0') return false;
    // strtoll sets errno on overflow but does not reset it on success, so an older ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    if (errno == ERANGE || end == text || *end != '\0') return false;
    // The largest count of seconds that can be multiplied by 1000 without overflowing 64 bits;
    // anything beyond it either way is read as no date.
    constexpr std::int64_t reach = std::numeric_limits<std::int64_t>::max() / date_ms_per_second;
    if (seconds == stored_no_date || seconds > reach || seconds < -reach) {
        date_ms = no_date;
    } else {
        date_ms = static_cast<std::int64_t>(seconds) * date_ms_per_second;
    }
    return true;
}

void kvn_playlistitem_cond_date::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(element_name);
    element.SetAttribute("CondDateToken", std::to_string(stored_seconds(CondDateToken)));
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_cond_date::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    if (!element) {
        KVN_ERROR("LS002: Cannot load kvn_playlistitem_cond_date element. Possibly corrupted file.");
        return;
    }
    // The result is not needed: when the attribute is absent or malformed, the cell keeps the date
    // it already has and the other attributes are still loaded.
    read_stored_seconds(element->Attribute("CondDateToken"), CondDateToken);
    load(*element);
}

// The two *this entries copy only the jump part and the condition part of the cell, as the fields
// they initialise have those types.
t_playlistitem_cond_date_undoable_state kvn_playlistitem_cond_date::get_undo_state() {
    return {common_state(), CondDateToken, *this, *this};
}

// The fields are put back before the cell is selected, so the selection meets the restored values.
void kvn_playlistitem_cond_date::set_undo_state(t_playlistitem_cond_date_undoable_state state) {
    set_common_state(state.common);
    CondDateToken = state.CondDateToken;
    restore_jump_and_condition(state.jump, state.condition);
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
