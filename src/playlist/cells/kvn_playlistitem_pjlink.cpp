/*
 * Turns one cue into a PJLink job per listed projector and provides the cell's editor, file
 * element and undo state. The editable settings sit in the t_playlistitem_pjlink_data base, which
 * lets the editor write a field through a member pointer and lets undo copy all of them at once.
 * The projector list is kept as one comma-separated string that is split for each use and joined
 * again after an edit. The action is held as translated text, and find_action() maps it back to a
 * command when the cue plays.
 */
#include "playlist/cells/kvn_playlistitem_pjlink.h"

#include <arpa/inet.h>

#include <array>
#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* pjlink_element = "PlaylistItemPJLINKCommand";

// The names double as translation keys, so a changed spelling here must also be made in
// combo_order, or the combo offers an action that find_action() can't match.
constexpr std::array<kvn_pjlink_action_row, 6> action_table{{
    {"Power on", "POWER_ON", kvn_pjlink_command::power_on},
    {"Power off", "POWER_OFF", kvn_pjlink_command::power_off},
    {"Video Mute on", "VIDEO_MUTE_ON", kvn_pjlink_command::vmute_on},
    {"Video Mute off", "VIDEO_MUTE_OFF", kvn_pjlink_command::vmute_off},
    {"AV Mute on", "AV_MUTE_ON", kvn_pjlink_command::avmute_on},
    {"AV Mute off", "AV_MUTE_OFF", kvn_pjlink_command::avmute_off},
}};

// The combo's order differs from the table's.
constexpr std::array<const char*, 6> combo_order{"Power on",      "Power off",   "Video Mute off",
                                                 "Video Mute on", "AV Mute off", "AV Mute on"};

bool is_dotted_address(const std::string& host) {
    in_addr parsed{};
    return ::inet_pton(AF_INET, host.c_str(), &parsed) == 1;
}

// The secret never reaches the log.
std::string masked(const wxString& password) { return password.empty() ? std::string() : std::string(8, '*'); }
}  // namespace

kvn_playlistitem_pjlink::kvn_playlistitem_pjlink(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position), worker_owner_(grid.playlist().services().pjlink_workers().new_owner()) {
    // Stored translated, because find_action() and the combo both compare against translated
    // names.
    pjlink_action = wxGetTranslation("Power off");
    Type = type_code;
    if (strong_count() > 0) {
        // The registry may be null, in which case the cell is not added for updates.
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

wxArrayString kvn_playlistitem_pjlink::pjlink_action_names() {
    wxArrayString names;
    for (const char* name : combo_order) names.Add(wxGetTranslation(name));
    return names;
}

const kvn_pjlink_action_row* kvn_playlistitem_pjlink::find_action(const wxString& action) {
    for (const kvn_pjlink_action_row& row : action_table) {
        if (wxGetTranslation(row.name) == action) return &row;
    }
    // Reached when the text matches no row in the current language; action() then passes on
    // kvn_pjlink_command::none.
    return nullptr;
}

wxArrayString kvn_playlistitem_pjlink::split_beamer_list(const wxString& list) {
    wxArrayString entries;
    std::size_t start = 0;
    // "a,,b," has length 5: the passes start at 0, 2 and 3 and add "a", "" and "b", then start is
    // 5 and the loop ends without a fourth entry.
    while (start < list.length()) {
        const std::size_t comma = list.find(',', start);
        if (comma == wxString::npos) {
            entries.Add(list.Mid(start));
            break;
        }
        entries.Add(list.Mid(start, comma - start));
        start = comma + 1;
    }
    return entries;
}

wxString kvn_playlistitem_pjlink::join_beamer_list(const wxArrayString& entries) {
    wxString joined;
    for (const wxString& entry : entries) {
        // Dropping empty entries is how the editor deletes a projector: draw_beamers() clears the
        // entry and this join leaves it out.
        if (entry.empty()) continue;
        if (!joined.empty()) joined += ",";
        joined += entry;
    }
    return joined;
}

void kvn_playlistitem_pjlink::update() {
    kvn_playlistitem::update();
    // Finished workers are collected here because action() starts them and returns without
    // waiting.
    grid().playlist().services().pjlink_workers().join_finished();
}

// Dotted addresses are checked here; names are resolved by the workers,
// so the GUI thread never waits for the name service.
void kvn_playlistitem_pjlink::action() {
    const wxArrayString entries = split_beamer_list(beamer_list);
    const kvn_pjlink_action_row* row = find_action(pjlink_action);
    kvn_pjlink_workers& workers = grid().playlist().services().pjlink_workers();
    for (std::size_t at = 0; at < entries.size(); ++at) {
        // Entries are numbered from 1 and empty ones count too, so in "a,,b" the job for "b" has
        // number 3 and the log matches the position in the list.
        const int entry = static_cast<int>(at) + 1;
        const std::string host(entries[at].mb_str().data());
        if (host.empty()) {
            KVN_INFO(kvn_pjlink_workers::invalid_host_line(entry, host));
            continue;
        }
        kvn_pjlink_job job;
        job.host = host;
        job.password = std::string(pjlink_password.mb_str().data());
        // An unknown action doesn't stop the loop; the job still goes out, with the command none
        // and no code in its dry-run line.
        job.command = row ? row->command : kvn_pjlink_command::none;
        job.entry = entry;
        job.dry_run = dry_run;
        job.dry_run_line = "PJlink connect " + entries[at].utf8_string() + " password: " + masked(pjlink_password) +
                           " command: " + (row ? row->dry_run_code : "");
        // A dry run ends here only for a dotted address. A host name still goes to a worker, which
        // gets dry_run and the prepared line, because checking the name may mean waiting for the
        // name service.
        if (dry_run && is_dotted_address(host)) {
            KVN_INFO(job.dry_run_line);
            continue;
        }
        // worker_owner_ was drawn in the constructor, so all jobs of this cell carry the same
        // owner number.
        workers.start(worker_owner_, std::move(job));
    }
}

void kvn_playlistitem_pjlink::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_pjlink::get_description() { return wxGetTranslation("This Item will send a PJLINK Command"); }

wxString kvn_playlistitem_pjlink::get_title() { return wxGetTranslation("PJLINK"); }

wxString kvn_playlistitem_pjlink::get_detail_text() { return " | " + pjlink_action; }

void kvn_playlistitem_pjlink::apply_kind_color() {
    read_kind_color(pjlink_element, kvn_playlistitem_color_text(6, 64, 155).utf8_str());
}

void kvn_playlistitem_pjlink::update_label() {
    // A text set by the user replaces the title and the action name entirely.
    set_text(CellText.empty() ? get_title() + get_detail_text() : CellText);
}

// ---- settings editor --------------------------------------------------------------

template <class T>
void kvn_playlistitem_pjlink::apply_to_selection(T t_playlistitem_pjlink_data::*field, const T& value) {
    // The cast selects the settings part of this cell, to which the member pointer applies; the
    // apply_ methods below differ only in the field they name.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_pjlink_data&>(*this), field, value);
}

void kvn_playlistitem_pjlink::apply_action(const wxString& action) {
    apply_to_selection(&t_playlistitem_pjlink_data::pjlink_action, action);
}

void kvn_playlistitem_pjlink::apply_dry_run(bool on) { apply_to_selection(&t_playlistitem_pjlink_data::dry_run, on); }

void kvn_playlistitem_pjlink::apply_password(const wxString& password) {
    apply_to_selection(&t_playlistitem_pjlink_data::pjlink_password, password);
}

void kvn_playlistitem_pjlink::apply_beamer_list(const wxString& list) {
    apply_to_selection(&t_playlistitem_pjlink_data::beamer_list, list);
}

void kvn_playlistitem_pjlink::draw_beamers() {
    // The list is split afresh on each pass, so the row positions used as ids always fit the
    // current entries. Changes are gathered in this copy and written back once after the loop.
    wxArrayString entries = split_beamer_list(beamer_list);
    bool changed = false;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        kvn_imgui_text_buffer buffer{};
        to_utf8_buffer(buffer, entries[at]);
        const std::string id = "##" + std::to_string(at);
        // An edit counts only when Enter is pressed, so a half-typed address never reaches the
        // list.
        if (ImGui::InputText(id.c_str(), buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
            wxString typed = wxString::FromUTF8(buffer.data());
            typed.Replace(",", "");
            entries[at] = typed;
            changed = true;
        }
        ImGui::SameLine();
        // ImGui shows only the part before "##" but hashes the whole label, so "X##0" and the text
        // field "##0" of the same row have different ids.
        if (ImGui::Button(("X" + id).c_str())) {
            entries[at].clear();
            changed = true;
        }
    }
    if (ImGui::Button(wxGetTranslation("Add a beamer").utf8_str())) {
        // The new entry needs some text, since join_beamer_list() would drop an empty one and the
        // row would never appear.
        entries.Add(wxGetTranslation("Enter the beamer IP"));
        changed = true;
    }
    if (changed) apply_beamer_list(join_beamer_list(entries));
}

void kvn_playlistitem_pjlink::draw_pjlink_tab(const kvn_playlistitem_panel& panel) {
    // ImGui takes the id from "###" onward, so the tab keeps its identity when the translated
    // title changes.
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###17";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    ImGui::PushItemWidth(panel.quarter_width());
    const wxArrayString names = pjlink_action_names();
    // A stored action that isn't among the names gives wxNOT_FOUND; the combo then shows an empty
    // preview and no item is marked.
    const int shown = names.Index(pjlink_action);
    if (ImGui::BeginCombo("##z",
                          shown == wxNOT_FOUND ? "" : names[static_cast<std::size_t>(shown)].utf8_str().data())) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (ImGui::Selectable(names[n].utf8_str(), static_cast<int>(n) == shown)) apply_action(names[n]);
        }
        ImGui::EndCombo();
    }
    // The checkbox works on a copy so that the change goes through apply_dry_run() and reaches the
    // other selected cells too.
    bool dry = dry_run;
    if (ImGui::Checkbox(wxGetTranslation("dry-run (no real action, info in log window)").utf8_str(), &dry)) {
        apply_dry_run(dry);
    }
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, pjlink_password);
    ImGuiInputTextFlags flags = ImGuiInputTextFlags_CharsNoBlank;
    if (!show_password) flags |= ImGuiInputTextFlags_Password;
    // Without the Enter flag this returns true on each change of the text, so the password is
    // applied as it is typed.
    if (ImGui::InputText(wxGetTranslation("Password").utf8_str(), buffer.data(), buffer.size(), flags)) {
        apply_password(wxString::FromUTF8(buffer.data()));
    }
    ImGui::SameLine();
    // show_password lies outside the settings struct, so it is neither saved to the file nor part
    // of undo.
    ImGui::Checkbox(wxGetTranslation("(display password)").utf8_str(), &show_password);
    ImGui::PopItemWidth();
    ImGui::PushItemWidth(panel.wide_width());
    ImGui::TextUnformatted(wxGetTranslation("Beamers:").utf8_str());
    draw_beamers();
    ImGui::PopItemWidth();
    ImGui::EndTabItem();
}

void kvn_playlistitem_pjlink::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_pjlink_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // True means that at most one cell is selected and this one must store its state. With
    // several, the panel has already called push_undo_state() on each, and storing here again
    // would add a second entry.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file element and undo --------------------------------------------------------

void kvn_playlistitem_pjlink::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(pjlink_element);
    TiXmlElement* out = &element;
    const wxString action_name = pjlink_action;
    const bool dry = dry_run;
    const wxString password = pjlink_password;
    const wxString beamers = beamer_list;
    // The innermost call runs first, so the attributes are written in the order action, dry run,
    // password, list. The action alone goes through the untranslated variant, which matches
    // load_xml() translating it again.
    xml_put_string(xml_put_string(xml_put_bool(xml_put_untranslated_string(out, {"PJlinkAction", &action_name}),
                                               {"PJlinkDialog", &dry}),
                                  {"PJlinkPassword", &password}),
                   {"BeamerList", &beamers});
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_pjlink::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_pjlink", [this](const TiXmlElement& in) {
        wxString action_name;
        // Without the attribute the action set by the constructor stays; the local string keeps
        // the raw text apart until it is translated.
        if (in.Attribute("PJlinkAction")) {
            read_cell_text(in, "PJlinkAction", action_name);
            pjlink_action = action_name.empty() ? action_name : wxGetTranslation(action_name);
        }
        read_cell_bool(in, "PJlinkDialog", dry_run);
        read_cell_text(in, "PJlinkPassword", pjlink_password);
        read_cell_text(in, "BeamerList", beamer_list);
    });
}

t_playlistitem_pjlink_undoable_state kvn_playlistitem_pjlink::get_undo_state() {
    // The second part copies just the settings base out of the cell, the counterpart to the
    // assignment in set_undo_state().
    return {common_state(), static_cast<const t_playlistitem_pjlink_data&>(*this)};
}

void kvn_playlistitem_pjlink::set_undo_state(t_playlistitem_pjlink_undoable_state state) {
    set_common_state(state.common);
    // Assigning through the base reference replaces the four settings together and leaves
    // show_password and worker_owner_ alone.
    static_cast<t_playlistitem_pjlink_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
