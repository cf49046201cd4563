/*
 * Tests the local time of day of the timer clock against a stored time, and handles the editing,
 * saving and undo of that time. The cell holds milliseconds, while the editor and the file deal in
 * whole seconds, so each crossing multiplies or divides by 1000. An edit runs from draw_settings
 * through draw_time_editor to set_time_of_day, which writes the selected cells too and requests an
 * undo commit. The undo state is recorded in draw_settings, once the panel's commit_undo returns
 * true.
 */
#include "playlist/cells/kvn_playlistitem_cond_time.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <limits>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/datetime.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr std::int64_t time_ms_per_second = 1000;

// The milliseconds of the moment since its local midnight.
std::int64_t ms_since_midnight(std::int64_t moment_ms) {
    // ResetTime moves the copy back to 00:00 of the same local day, so the result depends on the
    // machine's time zone. A moment 250 ms after half past one, on a day that began at midnight as
    // usual, gives 5400250.
    wxDateTime midnight{wxLongLong(moment_ms)};
    midnight.ResetTime();
    return moment_ms - midnight.GetValue().GetValue();
}
}  // namespace

kvn_playlistitem_cond_time::kvn_playlistitem_cond_time(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem_cond_base(grid, position) {
    Type = type_code;
    apply_kind_color();
    // This is 23:59:59: 23 * 3600 + 59 * 60 + 59 = 86399 seconds.
    CondTimeToken = 86399000;
    // The undo store is handed self(), so this runs only when the cell already has a strong count;
    // otherwise no initial state is stored here.
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

bool kvn_playlistitem_cond_time::evaluate() {
    const std::int64_t since_midnight = ms_since_midnight(grid().playlist().services().timer_time_ms());
    // The token is compared with the translated words, not with a fixed key, so a token that
    // matches neither word makes the test false.
    if (CondSwitchToken == translate("After") && since_midnight > CondTimeToken) return true;
    if (CondSwitchToken == translate("Before") && since_midnight < CondTimeToken) return true;
    return false;
}

void kvn_playlistitem_cond_time::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_cond_time::get_description() {
    return translate(
        "This Item will Evaluate a Time-based Condition and Eventually Trigger a Jump in the Playlist Sequence");
}

wxString kvn_playlistitem_cond_time::get_title() { return translate("Time Condition"); }

wxString kvn_playlistitem_cond_time::get_detail_text() {
    // Without a day field %H gives the total hours, so a loaded time of 90000 seconds reads
    // 25:00:00.
    return " | " + wxTimeSpan::Milliseconds(wxLongLong(CondTimeToken)).Format("%H:%M:%S");
}

void kvn_playlistitem_cond_time::apply_kind_color() {
    read_kind_color("PlaylistItemCondTime", kvn_playlistitem_color_text(155, 89, 182).utf8_str());
}

void kvn_playlistitem_cond_time::update_label() {
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

void kvn_playlistitem_cond_time::set_time_of_day(int hours, int minutes, int seconds) {
    // The hours are widened to 64 bits first, so the whole sum is computed in 64 bits. 12, 34, 56
    // gives 45296000. The arguments are not range-checked here.
    const std::int64_t time = (static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds) * time_ms_per_second;
    // This cell is written directly because it need not be among the selected ones.
    CondTimeToken = time;
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        // The cast to the data struct picks out the Time Condition cells; selected cells of other
        // kinds keep their data.
        if (auto* data = dynamic_cast<t_playlistitem_cond_time_data*>(cell)) data->CondTimeToken = time;
    }
    // The notifications wait until all values are written, and go to each selected cell, whatever
    // its kind.
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_cond_time::draw_time_editor(float width) {
    draw_switch_token_combo(width);
    // 45296000 ms becomes 45296 s and splits into 12, 34 and 56. The hours are not reduced modulo
    // 24, so a longer time from a file shows more than 23.
    const std::int64_t total = CondTimeToken / time_ms_per_second;
    int fields[3] = {static_cast<int>(total / 3600), static_cast<int>((total / 60) % 60), static_cast<int>(total % 60)};
    const char* labels[3] = {":##1", ":##2", "##a"};
    const int maxima[3] = {23, 59, 59};
    bool changed = false;
    ImGui::PushItemWidth(50.0f * get_dpi_scale());
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        // The |= does not short-circuit, so all three fields are drawn even after one has changed.
        // The format puts a literal 0 before one-digit values.
        changed |= kvn_imgui_drag_int(labels[i], &fields[i], 1.0f, 0, maxima[i], fields[i] < 10 ? "0%d" : "%d", 0);
    }
    if (changed) set_time_of_day(fields[0], fields[1], fields[2]);
    ImGui::PopItemWidth();
    draw_eval_time_point_combo(width);
}

void kvn_playlistitem_cond_time::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui takes the tab's identity from the part after ###, so a translated title does not
        // change it.
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###149";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            draw_time_editor(panel.narrow_width());
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

bool kvn_playlistitem_cond_time::read_stored_seconds(const char* text, std::int64_t& time_ms) {
    if (!text || *text == '\0') return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long seconds = std::strtoll(text, &end, 10);
    // The number must reach the end of the text: "12.5" and "60 s" are both refused.
    if (errno == ERANGE || end == text || *end != '\0') return false;
    // Beyond 9223372036854775 seconds in either direction the multiplication below would overflow.
    // Negative seconds within reach are accepted.
    constexpr std::int64_t reach = std::numeric_limits<std::int64_t>::max() / time_ms_per_second;
    if (seconds > reach || seconds < -reach) return false;
    time_ms = static_cast<std::int64_t>(seconds) * time_ms_per_second;
    return true;
}

void kvn_playlistitem_cond_time::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(element_name);
    element.SetAttribute("CondTimeToken", std::to_string(CondTimeToken / time_ms_per_second));
    save(element);
    // TinyXML inserts a copy, so the element must be complete before this call.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_cond_time::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    if (!element) {
        KVN_ERROR("LS002: Cannot load kvn_playlistitem_cond_time element. Possibly corrupted file.");
        return;
    }
    // The result is ignored on purpose of the fallback: a missing or unreadable attribute leaves
    // the time as it was, and the other fields are still loaded.
    read_stored_seconds(element->Attribute("CondTimeToken"), CondTimeToken);
    load(*element);
}

t_playlistitem_cond_time_undoable_state kvn_playlistitem_cond_time::get_undo_state() {
    // The two *this fill jump and condition, each from its own base part of the cell.
    return {common_state(), CondTimeToken, *this, *this};
}

void kvn_playlistitem_cond_time::set_undo_state(t_playlistitem_cond_time_undoable_state state) {
    set_common_state(state.common);
    CondTimeToken = state.CondTimeToken;
    restore_jump_and_condition(state.jump, state.condition);
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
