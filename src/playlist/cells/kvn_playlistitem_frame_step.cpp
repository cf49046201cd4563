/*
 * Steps the clips already running in the cell's column when its cue plays, and handles the
 * editing, saving and undo of the values behind that step. File, undo states and panel carry the
 * raw fields, while action() takes the limited values from used_frames() and used_duration(). A
 * panel edit goes through apply_to_selection() into the selected cells at once, but an undo state
 * is recorded only when the panel reports a commit. Registration and undo both need a strong
 * reference to the cell, so the constructor and push_undo_state() check for one first.
 */
#include "playlist/cells/kvn_playlistitem_frame_step.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "clips/kvn_clip.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_combo_items.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* frame_step_element = "PlaylistItemFrameStep";
// Bounds the Duration drag field only, at 1000 seconds. used_duration() has no upper limit, so
// 2000000 read from a file is played as 2000000.
constexpr std::int32_t longest_duration = 1000000;
}  // namespace

// The setting is read once, at construction. load_xml() replaces it only when the element has a
// Transition attribute, so a cell loaded without one keeps the default that was set when it was
// built.
t_playlistitem_step_frame_data::t_playlistitem_step_frame_data(kvn_config& config)
    : Transition(wxString::FromUTF8(
          config.get_string("/windows/misc/playlistgrid", "frame_step_default_fx", "transition_fade"))) {}

kvn_playlistitem_frame_step::kvn_playlistitem_frame_step(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position), t_playlistitem_step_frame_data(grid.playlist().config()) {
    Type = type_code;
    // self() hands out a reference to the cell, so this runs only when somebody already holds a
    // strong one. A cell built without one is neither registered here nor given its initial undo
    // state below.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_frame_step::action() {
    const auto column = static_cast<std::int32_t>(kvn_position_column(get_position()));
    const kvn_playlistitem_ref_set running = grid().get_running_items(column);
    for (const kvn_wptr<kvn_playlistitem>& cell : running) {
        // The running set can hold cells of other kinds. The cast gives null for those and for a
        // null target, so both are skipped.
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(cell.target());
        if (!trigger) continue;
        const kvn_wptr<kvn_clip> clip = trigger->get_running_clip();
        if (!clip) continue;
        clip->set_shader_override(Transition);
        // The limit has to be applied before the cast: a stored Duration of -1 converted straight
        // to uint64_t would become 18446744073709551615 ms instead of 0.
        clip->slider_pos_advance(used_frames(), static_cast<std::uint64_t>(used_duration()), step_kind);
    }
}

// Limits both directions: 1500 is used as 1000, -1500 as -1000, and 0 stays 0. The field itself
// keeps what was stored.
std::int32_t kvn_playlistitem_frame_step::used_frames() const {
    return std::clamp<std::int32_t>(Frames, -frames_limit, frames_limit);
}

std::int32_t kvn_playlistitem_frame_step::used_duration() const { return std::max<std::int32_t>(0, Duration); }

// Compares whole names with case, so "Transition_Fade" does not find "transition_fade"; of equal
// names the first one wins. The result is an int because ImGui::Combo() takes its selection as
// one, with -1 showing no entry.
int kvn_playlistitem_frame_step::transition_index(const wxArrayString& names, const wxString& transition) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == transition) return static_cast<int>(i);
    }
    return -1;
}

void kvn_playlistitem_frame_step::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_frame_step::get_description() {
    return wxGetTranslation("This Item will issue a Frame Step");
}

wxString kvn_playlistitem_frame_step::get_title() { return wxGetTranslation("Frame Step"); }

void kvn_playlistitem_frame_step::apply_kind_color() {
    read_kind_color(frame_step_element, kvn_playlistitem_color_text(26, 188, 156).utf8_str());
}

void kvn_playlistitem_frame_step::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// ---- settings panel -------------------------------------------------------------

template <class T>
void kvn_playlistitem_frame_step::apply_to_selection(T t_playlistitem_step_frame_data::*field, const T& value) {
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_step_frame_data&>(*this), field, value);
}

// The template body is in this source file, so other files can link only against the types
// instantiated here. int32_t serves Frames and Duration, wxString serves Transition; a field of
// another type needs its own line.
template void kvn_playlistitem_frame_step::apply_to_selection(std::int32_t t_playlistitem_step_frame_data::*,
                                                              const std::int32_t&);
template void kvn_playlistitem_frame_step::apply_to_selection(wxString t_playlistitem_step_frame_data::*,
                                                              const wxString&);

void kvn_playlistitem_frame_step::draw_step_tab() {
    // ImGui takes the tab's id from "###46" alone, so the tab stays the same one when the
    // translated title changes.
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###46";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    ImGui::PushItemWidth(kvn_playlistitem_panel::content_width());
    int frames = Frames;
    if (kvn_imgui_drag_int((wxGetTranslation("Frames") + "##49").utf8_str(), &frames, 1.0f, -frames_limit, frames_limit,
                           "%d", 0)) {
        apply_to_selection(&t_playlistitem_step_frame_data::Frames, static_cast<std::int32_t>(frames));
    }
    int duration = Duration;
    if (kvn_imgui_drag_int((wxGetTranslation("Duration (ms)") + "##54").utf8_str(), &duration, 250.0f, 0,
                           longest_duration, "%d", 0)) {
        apply_to_selection(&t_playlistitem_step_frame_data::Duration, static_cast<std::int32_t>(duration));
    }
    const wxArrayString names = grid().playlist().services().transition_effect_names();
    std::string items;
    to_imgui_combo_items(items, names);
    // Index and item text come from the same names array, fetched anew for each draw, so the
    // chosen index leads back to the right name. A Transition that is not in the list starts as
    // -1, and the range check below keeps that from being used as an index.
    int chosen = transition_index(names, Transition);
    if (ImGui::Combo((wxGetTranslation("Transition effect") + "##60").utf8_str(), &chosen, items.c_str()) &&
        chosen >= 0 && static_cast<std::size_t>(chosen) < names.size()) {
        apply_to_selection(&t_playlistitem_step_frame_data::Transition, names[static_cast<std::size_t>(chosen)]);
    }
    ImGui::PopItemWidth();
    ImGui::EndTabItem();
}

void kvn_playlistitem_frame_step::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_step_tab();
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Asked after the tabs are drawn, so an edit made in this pass is already in the fields when
    // the state is recorded.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file and undo ----------------------------------------------------------------

void kvn_playlistitem_frame_step::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(frame_step_element);
    TiXmlElement* out = &element;
    const int frames = Frames;
    const int duration = Duration;
    const wxString transition = Transition;
    xml_put_int(out, {"Frames", &frames});
    xml_put_int(out, {"Duration", &duration});
    xml_put_string(out, {"Transition", &transition});
    // InsertEndChild() copies the element, so the common cell data must be in it before that call.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_frame_step::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    try {
        // The empty text is a marker: the handler below answers it with the LS002 message, while
        // an exception that brings its own text is reported with that text. The caller gets no
        // result either way.
        if (!element) throw std::runtime_error("");
        // A missing or unreadable value keeps the field.
        int frames = 0;
        if (element->QueryIntAttribute("Frames", &frames) == TIXML_SUCCESS) Frames = frames;
        int duration = 0;
        if (element->QueryIntAttribute("Duration", &duration) == TIXML_SUCCESS) Duration = duration;
        if (const char* raw = element->Attribute("Transition")) {
            const wxString transition = wxString::FromUTF8(raw);
            // Text that is no UTF-8 would come back empty: the element is damaged.
            if (transition.empty() && *raw != '\0') throw std::runtime_error("");
            Transition = transition;
        }
        // Reached only when Transition was readable. If it was not, Frames and Duration have
        // already been taken, but the common cell data is not loaded.
        load(*element);
    } catch (const std::exception& e) {
        if (*e.what() != '\0') {
            KVN_ERROR(wxString::FromUTF8(e.what()));
        } else {
            KVN_ERROR("LS002: Cannot load kvn_playlistitem_frame_step. Possibly corrupted file.");
        }
    }
}

t_playlistitem_step_frame_undoable_state kvn_playlistitem_frame_step::get_undo_state() {
    // Filled by position, so the order must match the struct. Frames and Duration have the same
    // type, and swapping them would still compile.
    return {common_state(), Frames, Duration, Transition};
}

void kvn_playlistitem_frame_step::set_undo_state(t_playlistitem_step_frame_undoable_state state) {
    set_common_state(state.common);
    Frames = state.Frames;
    Duration = state.Duration;
    Transition = state.Transition;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
