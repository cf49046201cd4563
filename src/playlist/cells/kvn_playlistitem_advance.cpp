/*
 * Implements a playlist cell that holds a delay and a jump: it draws the elapsed share of the
 * delay as a bar, lets the user edit both, and saves and restores them. The delay is kept in
 * FadeTargetTime, in milliseconds; the timing, the conditions and most of the jump handling come
 * from the base class. Edits go to every selected cell first and become an undo step later, when
 * the panel reports that a commit is due.
 */
#include "playlist/cells/kvn_playlistitem_advance.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <imgui.h>
#include <imgui_internal.h>
#include <tinyxml.h>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
// One hour: 60 * 60 * 1000 ms.
constexpr int auto_step_delay_maximum_ms = 3600000;
// Where the panel window keeps the delay field's unit, which every Auto
// Step editor shares.
constexpr const char* auto_step_time_unit_key = "auto_step_time_unit";
}  // namespace

kvn_playlistitem_advance::kvn_playlistitem_advance(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem_advance_base(grid, position) {
    Type = type_code;
    // Registration and the first undo state both hand out self(), so they are skipped while no
    // strong reference holds the cell.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// Pausing a cell that has conditions clears them and remembers that in resume_pending; resuming
// then calls action() again instead of restoring what was cleared. A cell without conditions at
// the pause has nothing pending, and resuming it does nothing.
void kvn_playlistitem_advance::set_paused(bool paused) {
    if (paused && has_conditions()) {
        clear_conditions();
        resume_pending = true;
        return;
    }
    if (!resume_pending) return;
    // Cleared before action(), so that a call coming back here from inside it does not run the
    // action twice.
    resume_pending = false;
    action();
}

// Before the start this is the whole delay. Afterwards, a delay of 5000 with 1200 ms elapsed gives
// 3800, and the value turns negative once the delay has passed.
std::int32_t kvn_playlistitem_advance::get_remaining_ms() {
    if (start_time_ms == 0) return FadeTargetTime;
    return static_cast<std::int32_t>(static_cast<double>(FadeTargetTime) - get_elapsed_ms());
}

void kvn_playlistitem_advance::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_advance::get_description() {
    return translate("This Item will Trigger a Jump Forward or Backward after a Specified Time");
}

wxString kvn_playlistitem_advance::get_title() { return translate("Auto Step"); }

wxString kvn_playlistitem_advance::get_detail_text() { return wxString::Format(" | %ld", long{FadeTargetTime}); }

void kvn_playlistitem_advance::apply_kind_color() {
    read_kind_color("PlaylistItemAdvance", kvn_playlistitem_color_text(26, 188, 156).utf8_str());
}

void kvn_playlistitem_advance::update_label() {
    // A text set by the user replaces the title and the delay together.
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

// The elapsed share of the scaled delay: 2000 ms of 8000 gives 0.25. It is not capped and passes 1
// when the cell runs over, so callers that need a limit must apply it.
double kvn_playlistitem_advance::get_progress() {
    if (start_time_ms <= 0) return 0.0;
    const double delay = scaled_delay(FadeTargetTime);
    // No delay: the bar is full at once.
    if (delay <= 0.0) return 1.0;
    return static_cast<float>(get_elapsed_ms() / delay);
}

void kvn_playlistitem_advance::draw_progress(double& progress) {
    progress = get_progress();
    if (progress <= 0.0) return;
    const auto& rect = get_cell_rect();
    const float height = rect[3] - rect[1];
    // Capped at 1 so that the bar ends at the cell's right edge: a cell from x 100 to 300 at
    // progress 0.5 is filled up to 200. The bar takes the lowest fifth of the height.
    const float right = rect[0] + (rect[2] - rect[0]) * static_cast<float>(std::min(1.0, progress));
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect[0], rect[3] - 0.2f * height), ImVec2(right, rect[3]),
                                              IM_COL32(255, 255, 0, 255));
}

void kvn_playlistitem_advance::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui builds the tab's identity from the part after "###" alone, so the tab stays the
        // same one when the translated title changes.
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###107";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::PushItemWidth(panel.narrow_width());
            ImGui::TextUnformatted(translate("After").utf8_str());
            ImGui::SameLine();
            // The chosen unit is a matter of display and lives in the window's storage, not in the
            // cell, so it is neither saved nor part of undo.
            ImGuiStorage* storage = ImGui::GetStateStorage();
            const ImGuiID unit_key = ImHashStr(auto_step_time_unit_key);
            int unit = storage->GetInt(unit_key, 0);
            int delay = FadeTargetTime;
            if (kvn_imgui_time_field(&unit, "static_label", &delay, 250.0f, 0, auto_step_delay_maximum_ms, "%d")) {
                FadeTargetTime = delay;
                const auto selected = grid().selected_cells();
                for (kvn_playlistitem* cell : selected) {
                    // The selection may hold other kinds of cells; the cast gives null for those
                    // without this delay, and they keep their data.
                    if (auto* data = dynamic_cast<t_playlistitem_advance_data*>(cell)) data->FadeTargetTime = delay;
                }
                // A second loop, so that each cell is told only after the whole selection has the
                // new delay.
                for (kvn_playlistitem* cell : selected) cell->on_data_changed();
                request_playlistitem_undo_commit(grid());
            }
            storage->SetInt(unit_key, unit);
            ImGui::SameLine();
            draw_direction_controls("##z", "##x", "##y");
            ImGui::PopItemWidth();
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Asked on each draw and not only after an edit, because an edit merely requests the commit.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_advance::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(element_name);
    TiXmlElement* out = &element;
    const int delay = FadeTargetTime;
    xml_put_int(out, {"FadeTargetTime", &delay});
    save(element);
    // TinyXML inserts a copy, so the local element may go out of scope; it has to be complete by
    // now, as later changes would not reach the parent.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_advance::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    try {
        // The empty message selects the general LS002 text in the handler below.
        if (!element) throw std::runtime_error("");
        TiXmlElement* in = const_cast<TiXmlElement*>(element);
        int delay = FadeTargetTime;
        xml_get_int(in, {"FadeTargetTime", &delay});
        FadeTargetTime = delay;
    } catch (const std::exception& e) {
        KVN_ERROR(*e.what() != '\0' ? wxString::FromUTF8(e.what())
                                    : wxString("LS002: Cannot load kvn_playlistitem_advance element. Possibly "
                                               "corrupted file."));
        // After a failure the common part is left unread as well. load stands outside the try
        // block, so what it throws goes to the caller.
        return;
    }
    load(*element);
}

t_playlistitem_advance_undoable_state kvn_playlistitem_advance::get_undo_state() {
    // The jump part is built from the cell itself; set_undo_state copies its four fields back one
    // by one, so a new jump field has to be added there too.
    return {common_state(), FadeTargetTime, *this};
}

void kvn_playlistitem_advance::set_undo_state(t_playlistitem_advance_undoable_state state) {
    set_common_state(state.common);
    FadeTargetTime = state.FadeTargetTime;
    CondJumpAmount = state.jump.CondJumpAmount;
    CondJumpName = state.jump.CondJumpName;
    CondJumpAmountString = state.jump.CondJumpAmountString;
    CondBackforthToken = state.jump.CondBackforthToken;
    // Selected last, when all the fields already hold the restored values.
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
