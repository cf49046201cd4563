/*
 * Implements a playlist cell that requests the loading of another show when its cue plays and
 * draws the wait until automatic play as a bar. action() stamps the start time and passes the file
 * and delay to the playlist services; get_progress() measures from that stamp until post_action()
 * resets it to 0. Edits in the settings tab run through apply_to_selection, which covers the
 * selected cells of this kind, and draw_settings records the undo state once the panel reports a
 * commit. The same three fields travel through the XML and undo methods.
 */
#include "playlist/cells/kvn_playlistitem_load_show.h"

#include <algorithm>
#include <stdexcept>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/defs.h>
#include <wx/filedlg.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
// Used as the XML element and as the key of the colour setting, so both change with it.
constexpr const char* load_show_element = "PlaylistItemLoadShow";
}  // namespace

kvn_playlistitem_load_show::kvn_playlistitem_load_show(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    // self() is handed out only while a strong reference exists, and the registry itself may be
    // null.
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    // No first undo state: the first edit of a new cell is not undoable.
}

void kvn_playlistitem_load_show::action() {
    kvn_playlist_services& services = grid().playlist().services();
    // Stamped before the check for a file, so a cell without a show file still counts as started
    // and draws its bar.
    start_time_ms = services.engine_time_ms();
    if (show_file.empty()) return;
    // This overwrites the cell's own delay, not just the value passed on, so the number entered
    // earlier is lost.
    if (!auto_play) auto_play_delay = no_auto_play;
    try {
        services.request_show_load(show_file, auto_play_delay);
        // The log uses the same limit as the field's rule: a delay of 0 or below means no
        // automatic Play.
        KVN_INFO(auto_play_delay > 0
                     ? wxString::Format("Load Show: \"%s\", playing %d ms after the load", show_file, auto_play_delay)
                     : wxString::Format("Load Show: \"%s\", no automatic Play", show_file));
    } catch (const std::exception&) {
        KVN_INFO("PL004: Stability issue during reload show. Please restart.");
    }
}

double kvn_playlistitem_load_show::get_progress() {
    // A start time of 0 marks the idle cell; post_action() puts it back to that.
    if (start_time_ms <= 0) return 0.0;
    const double speed = grid().playlist().services().warp_speed();
    // With a delay of 5000 and a speed of 2 the wait is 2500 ms, so 1000 ms elapsed gives 0.4. A
    // speed of 0 or below leaves the delay undivided, which avoids a division by zero.
    const double delay = speed > 0.0 ? static_cast<double>(auto_play_delay) / speed : auto_play_delay;
    // A delay of 0 gives an endless fraction once time has passed: a full bar.
    return static_cast<float>(get_elapsed_ms() / delay);
}

void kvn_playlistitem_load_show::draw_progress(double& progress) {
    // The caller receives the unclamped fraction; only the drawn width is limited to the cell.
    progress = get_progress();
    // Written as a negation so that NaN, from 0 ms elapsed over a delay of 0, is also rejected. A
    // delay of -33 gives a negative fraction and draws nothing either.
    if (!(progress > 0.0)) return;
    const auto& rect = get_cell_rect();
    // The rectangle is left, top, right, bottom. For a top of 100 and a bottom of 120 the height
    // is 20 and the bar spans 116 to 120.
    const float height = rect[3] - rect[1];
    const float right = rect[0] + (rect[2] - rect[0]) * static_cast<float>(std::min(1.0, progress));
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect[0], rect[3] - 0.2f * height), ImVec2(right, rect[3]),
                                              IM_COL32(255, 255, 0, 255));
}

void kvn_playlistitem_load_show::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_load_show::get_description() { return translate("This Item will load a new Show"); }

wxString kvn_playlistitem_load_show::get_title() { return translate("Load Show"); }

void kvn_playlistitem_load_show::apply_kind_color() {
    // These bytes repeat the default colour of code 19 in the table of kinds; the two are separate
    // literals and have to be changed together.
    read_kind_color(load_show_element, kvn_playlistitem_color_text(255, 146, 0).utf8_str());
}

void kvn_playlistitem_load_show::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// ---- settings panel -------------------------------------------------------------

template <class T>
void kvn_playlistitem_load_show::apply_to_selection(T t_playlistitem_load_show_data::*field, const T& value) {
    // The cast to the data base lets the shared helper address this cell's field with the same
    // member pointer it uses for the selected cells.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_load_show_data&>(*this), field, value);
}

// The template body lives in this source file, so other files can link only against the types
// instantiated here. A settings field of a new type needs its own line.
template void kvn_playlistitem_load_show::apply_to_selection(bool t_playlistitem_load_show_data::*, const bool&);
template void kvn_playlistitem_load_show::apply_to_selection(std::int32_t t_playlistitem_load_show_data::*,
                                                             const std::int32_t&);
template void kvn_playlistitem_load_show::apply_to_selection(wxString t_playlistitem_load_show_data::*,
                                                             const wxString&);

bool kvn_playlistitem_load_show::confirm(const wxString& question) {
    kvn_messagebox box(grid().playlist().services().dialogs(), grid().playlist().services().config(), get_main_frame(),
                       question, question, wxYES_NO | wxCENTRE);
    // Any result other than Yes, such as closing the box, counts as a refusal.
    return box.ShowModal() == wxID_YES;
}

void kvn_playlistitem_load_show::choose_show_file() {
    const wxString old_path = show_file;
    kvn_file_dialog_request request;
    request.message = translate("Choose a file of type ");
    request.wildcard = translate("Show file (*.kvn)|*.kvn");
    request.style = wxFD_OPEN;
    request.position = wxDefaultPosition;
    const kvn_file_dialog_answer answer =
        grid().playlist().services().dialogs().show_file_dialog(get_main_frame(), request);
    wxString chosen = answer.confirmed ? answer.path : wxString();
    // Cancelling over a set path asks first: Yes leaves the choice empty and so clears the path,
    // No puts the old path back. Cancelling with no path set asks nothing.
    if (chosen.empty() && !old_path.empty() && !confirm(translate("Clear filename?"))) chosen = old_path;
    apply_to_selection(&t_playlistitem_load_show_data::show_file, chosen);
}

void kvn_playlistitem_load_show::clear_show_file() {
    // The test for an empty path comes first, so the question appears only when there is something
    // to clear.
    if (show_file.empty() || !confirm(translate("Clear entry?"))) return;
    apply_to_selection(&t_playlistitem_load_show_data::show_file, wxString());
}

void kvn_playlistitem_load_show::draw_load_show_tab(const kvn_playlistitem_panel& panel) {
    // The part after "###" alone forms the tab's ImGui identity, which keeps it stable across
    // languages.
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###39";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    const wxString label = show_file.empty() ? translate("...") + "##43" : show_file;
    if (ImGui::Button(label.utf8_str(), ImVec2(panel.wide_width(), 0.0f))) choose_show_file();
    ImGui::SameLine();
    if (ImGui::Button("X")) clear_show_file();
    // The checkbox edits an unsigned char, so the bool goes through a copy and is written back
    // only on a change.
    unsigned char play = auto_play ? 1 : 0;
    if (kvn_imgui_checkbox((translate("Auto play after load") + "##77").utf8_str(), play)) {
        apply_to_selection(&t_playlistitem_load_show_data::auto_play, play != 0);
    }
    if (auto_play) {
        // After an action with auto play off, switching it on again shows -33 here until a new
        // delay is entered.
        int delay = auto_play_delay;
        if (kvn_imgui_input_int((translate("Auto play delay") + "##85").utf8_str(), delay, 1, 100, 0)) {
            apply_to_selection(&t_playlistitem_load_show_data::auto_play_delay, static_cast<std::int32_t>(delay));
        }
    }
    ImGui::EndTabItem();
}

void kvn_playlistitem_load_show::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_load_show_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    if (panel.commit_undo()) {
        // The group has to outlive push_undo_state, so it is a named local of this block.
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file and undo ----------------------------------------------------------------

void kvn_playlistitem_load_show::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(load_show_element);
    TiXmlElement* out = &element;
    // The attribute helpers take pointers to values, so these copies must live until the three
    // calls are done. The path is written as it stands, without being made relative.
    const wxString file = show_file;
    const bool play = auto_play;
    const int delay = auto_play_delay;
    xml_put_string(out, {"ShowFile", &file});
    xml_put_bool(out, {"AutoPlay", &play});
    xml_put_int(out, {"AutoPlayDelay", &delay});
    save(element);
    // TinyXML stores a copy, so the local element can be destroyed on return.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_load_show::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_load_show", [this](const TiXmlElement& in) {
        // A missing attribute leaves the current file name in place, while an empty one clears it.
        if (const char* raw = in.Attribute("ShowFile")) {
            const wxString file = wxString::FromUTF8(raw);
            // Text that is no UTF-8 would come back empty: the element is damaged.
            if (file.empty() && *raw != '\0') throw std::runtime_error("");
            // Assigned only after the check, so damaged text changes neither this field nor the
            // two read below.
            show_file = file;
        }
        // The getters take a non-const pointer although the element is only read here.
        TiXmlElement* read = const_cast<TiXmlElement*>(&in);
        xml_get_bool(read, {"AutoPlay", &auto_play});
        int delay = auto_play_delay;
        xml_get_int(read, {"AutoPlayDelay", &delay});
        auto_play_delay = delay;
    });
}

t_playlistitem_load_show_undoable_state kvn_playlistitem_load_show::get_undo_state() {
    // The values are matched by position, so their order has to follow the fields of the state
    // struct.
    return {common_state(), show_file, auto_play, auto_play_delay};
}

void kvn_playlistitem_load_show::set_undo_state(t_playlistitem_load_show_undoable_state state) {
    set_common_state(state.common);
    show_file = state.show_file;
    auto_play = state.auto_play;
    auto_play_delay = state.auto_play_delay;
    // Selecting comes last, when all the fields already hold the restored values.
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
