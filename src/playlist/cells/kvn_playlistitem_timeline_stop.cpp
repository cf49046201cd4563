/*
 * Winds down the running timelines above a cell, in its own column, when the cell's cue plays.
 * action() finds them through the grid and moves their start times by stop_duration_ms, the one
 * value this kind adds to a common playlist item. That value is edited in draw_settings(), kept in
 * XML by store_xml() and load_xml(), and carried through undo by get_undo_state() and
 * set_undo_state(). An edit goes through apply_to_selected_cells(), which asks for an undo commit;
 * the state is pushed once panel.commit_undo() returns true.
 */
#include "playlist/cells/kvn_playlistitem_timeline_stop.h"

#include <set>
#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
// Names the element store_xml() writes and is also passed to read_kind_color(), so a new name here
// changes both.
constexpr const char* timeline_stop_element = "PlaylistItemTimelineStop";
constexpr int longest_stop_duration_ms = 60000;
}  // namespace

kvn_playlistitem_timeline_stop::kvn_playlistitem_timeline_stop(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    // self() is used only while strong_count() is above zero, here and in push_undo_state(); a
    // cell without an owner is neither registered nor given an undo state.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// The start-time rule: a timeline at position p of duration T restarts
// from elapsed time T - p - stop duration, so it ends p + stop duration
// from now; the stop request keeps a looping one from starting over.
void kvn_playlistitem_timeline_stop::action() {
    const std::uint32_t column = kvn_position_column(get_position());
    const std::uint32_t cue = kvn_position_cue(get_position());
    std::set<kvn_wptr<kvn_playlistitem>> timelines;
    // Only rows above this one are searched, so a cell in the first row finds nothing. An empty
    // reference or a cell of another kind fails the cast and is passed over.
    for (std::uint32_t above = 0; above < cue; ++above) {
        const kvn_wptr<kvn_playlistitem> cell = grid().get_item(kvn_pack_position(column, above));
        const auto* timeline = dynamic_cast<kvn_playlistitem_timeline*>(cell.target());
        if (timeline && timeline->is_running()) timelines.insert(cell);
    }
    const std::int64_t now = grid().playlist().services().engine_time_ms();
    for (const kvn_wptr<kvn_playlistitem>& cell : timelines) {
        auto* timeline = dynamic_cast<kvn_playlistitem_timeline*>(cell.target());
        if (!timeline) continue;
        // With 8000 ms remaining and a stop duration of 2000 ms, the start moves to now - 6000:
        // the timeline counts as 6000 ms old.
        timeline->start_time_ms = now + stop_duration_ms - timeline->get_remaining_ms();
        timeline->request_stop();
    }
}

void kvn_playlistitem_timeline_stop::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_timeline_stop::get_description() {
    return wxGetTranslation("This Item will stop a Running Timeline");
}

wxString kvn_playlistitem_timeline_stop::get_title() { return wxGetTranslation("Timeline Stop"); }

void kvn_playlistitem_timeline_stop::apply_kind_color() {
    read_kind_color(timeline_stop_element, kvn_playlistitem_color_text(0, 64, 168).utf8_str());
}

void kvn_playlistitem_timeline_stop::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

void kvn_playlistitem_timeline_stop::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui takes the tab's identity from "###60" alone, so a translated title can change
        // without the tab becoming a new one.
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###60";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::PushItemWidth(panel.wide_width());
            // The field edits a copy; the member changes only through apply_to_selected_cells(),
            // which also reaches the other selected cells.
            int value = stop_duration_ms;
            const wxString label = wxGetTranslation("ms") + "##65";
            if (kvn_imgui_drag_int_ref(label.utf8_str(), value, 1000.0f, 0, longest_stop_duration_ms, "%d")) {
                // The cast to the data base is needed for template deduction: the member pointer
                // names that base, and passing *this uncast would deduce a second, conflicting
                // type.
                apply_to_selected_cells(grid(), static_cast<t_playlistitem_timeline_stop_data&>(*this),
                                        &t_playlistitem_timeline_stop_data::stop_duration_ms, value);
            }
            ImGui::PopItemWidth();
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

void kvn_playlistitem_timeline_stop::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(timeline_stop_element);
    TiXmlElement* out = &element;
    const int duration = stop_duration_ms;
    xml_put_int(out, {"TimelineStopDuration", &duration});
    // The common fields must be saved before the insertion, because InsertEndChild() adds a copy
    // and later changes to the local element would not reach the parent.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_timeline_stop::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_timeline_stop",
                  [this](const TiXmlElement& in) { read_cell_int(in, "TimelineStopDuration", stop_duration_ms); });
}

t_playlistitem_timeline_stop_undoable_state kvn_playlistitem_timeline_stop::get_undo_state() {
    return {common_state(), static_cast<const t_playlistitem_timeline_stop_data&>(*this)};
}

void kvn_playlistitem_timeline_stop::set_undo_state(t_playlistitem_timeline_stop_undoable_state state) {
    set_common_state(state.common);
    static_cast<t_playlistitem_timeline_stop_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
