/*
 * Closes the program, shuts the computer down, or both, after a delay that starts when the cell's
 * cue plays. Playing does nothing at once: action() sets up a time condition for this cell, and
 * the notification with id 0 then carries out what is ticked at that moment. The system part
 * starts an external command from the settings with its own delay filled in, while the software
 * part asks the services to close the program. With the dry-run flag set, both parts just report
 * what they would do. The settings tab, the file element and undo work on the same five fields.
 */
#include "playlist/cells/kvn_playlistitem_shutdown.h"

#include <imgui.h>
#include <tinyxml.h>
#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "playlist/cells/kvn_command_words.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* shutdown_element = "PlaylistItemShutdown";
// Placeholder that system_command replaces with the delay. It may stand alone as a word or inside
// one.
constexpr const char* seconds_field = "{seconds}";

// Makes one line for dialogs and messages. The program itself is started with the separate words,
// so spaces inside a word do no harm there.
wxString joined(const std::vector<std::string>& words) {
    wxString text;
    for (const std::string& word : words) {
        if (!text.empty()) text += " ";
        text += wxString::FromUTF8(word);
    }
    return text;
}
}  // namespace

kvn_playlistitem_shutdown::kvn_playlistitem_shutdown(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// Just the software delay is waited for here. At engine time 60000 with a software delay of 5000
// the condition is "millis > 65000". With the system part alone it is "millis > 60000", due as
// soon as the clock moves on, because the system delay is passed to the command instead. With
// neither part ticked no condition is set up.
void kvn_playlistitem_shutdown::action() {
    const std::int64_t now = grid().playlist().services().engine_time_ms();
    std::int64_t due = now;
    if (DoSoftware) {
        due = now + SoftwareShutdown;
    } else if (!DoSystem) {
        return;
    }
    // The cast makes the argument match %lld on platforms where std::int64_t is not long long. The
    // 0 is the id that receive_notification waits for.
    parse_condition(wxString::Format("millis > %lld", static_cast<long long>(due)), self(), 0, true);
}

// The flags are read now and not when the cue was played, so unticking a part during the delay
// still stops it. The system command goes first, so that it is started before the program is asked
// to close.
void kvn_playlistitem_shutdown::receive_notification(const t_widget_notification& notification) {
    if (static_cast<std::int32_t>(notification.id) != 0) return;
    if (DoSystem) shut_system_down();
    if (DoSoftware) shut_software_down();
}

// Whole seconds, rounded down: 1999 ms gives 1 and 999 ms gives 0. A negative delay can come from
// a file, since load_xml takes the number as read, and counts as 0.
std::int32_t kvn_playlistitem_shutdown::system_delay_seconds() const {
    if (SystemShutdown < 0) {
        KVN_INFO(wxString::Format("Shutdown Command: a system shutdown delay of %d ms counts as 0", SystemShutdown));
        return 0;
    }
    return SystemShutdown / 1000;
}

// The setting is split into words before the number goes in, so the replacement cannot change
// where a word ends.
std::vector<std::string> kvn_playlistitem_shutdown::system_command(kvn_config& config, std::int32_t seconds) {
    std::vector<std::string> words =
        kvn_command_words::split(wxString::FromUTF8(config.get(kvn_settings::playlist_shutdown_system_command)));
    const std::string delay = std::to_string(seconds);
    for (std::string& word : words) {
        // The search goes on behind the inserted digits and so finds several placeholders in one
        // word: with 5 seconds "a{seconds}b{seconds}" becomes first "a5b{seconds}" and then
        // "a5b5".
        for (std::size_t at = word.find(seconds_field); at != std::string::npos;
             at = word.find(seconds_field, at + delay.size())) {
            word.replace(at, std::char_traits<char>::length(seconds_field), delay);
        }
    }
    return words;
}

void kvn_playlistitem_shutdown::shut_system_down() {
    kvn_playlist_services& services = grid().playlist().services();
    const std::vector<std::string> words = system_command(services.config(), system_delay_seconds());
    // Comes before the path test, so a dry run also shows a command that would be refused below.
    if (OnlyDryRun) {
        show_dry_run("System Shutdown\n" + joined(words));
        return;
    }
    // The order of the tests matters: the first word exists and has a character before that
    // character is looked at. A bare name such as "shutdown" is refused, as it does not begin with
    // a slash.
    if (words.empty() || words[0].empty() || words[0][0] != '/') {
        KVN_ERROR("PL016: The system shutdown command must start with an absolute program path, not started: \"" +
                  joined(words) + "\" (setting /playlist/shutdown/ system_command)");
        return;
    }
    kvn_detached_process::request asked;
    asked.arguments = words;
    // Goes with the test above: the first word is already a full path, so no search for the
    // program is wanted.
    asked.search_path = false;
    if (services.start_program(asked) == kvn_detached_process::outcome::started) {
        KVN_INFO("Shutdown Command started: " + kvn_command_words::describe(words));
    }
}

void kvn_playlistitem_shutdown::shut_software_down() {
    if (OnlyDryRun) {
        show_dry_run("Software Shutdown");
        return;
    }
    KVN_INFO("Shutdown Command: KVN closes");
    grid().playlist().services().post_program_close();
}

void kvn_playlistitem_shutdown::show_dry_run(const wxString& message) {
    const wxString caption = translate("Would shutdown system");
    // ShowModal waits for an answer, so with message boxes turned off the text goes to the log and
    // the cue does not stop at a dialog.
    if (!message_boxes_on()) {
        KVN_INFO(caption + " (dry run): " + message);
        return;
    }
    kvn_messagebox box(grid().playlist().services().dialogs(), grid().playlist().services().config(), get_main_frame(),
                       message, caption, wxOK);
    box.ShowModal();
}

void kvn_playlistitem_shutdown::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_shutdown::get_description() {
    return translate("This Item will Issue System Shutdown and Software Shutdown Commands");
}

wxString kvn_playlistitem_shutdown::get_title() { return translate("Shutdown Command"); }

void kvn_playlistitem_shutdown::apply_kind_color() {
    read_kind_color(shutdown_element, kvn_playlistitem_color_text(124, 0, 0).utf8_str());
}

void kvn_playlistitem_shutdown::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// ---- settings panel -------------------------------------------------------------

template <class T>
void kvn_playlistitem_shutdown::apply_to_selection(T t_playlistitem_shutdown_data::*field, const T& value) {
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_shutdown_data&>(*this), field, value);
}

// The template's body is in this source file, so code elsewhere can link just against the types
// instantiated here: bool for the flags and std::int32_t for the delays. A field of another type
// needs its own line.
template void kvn_playlistitem_shutdown::apply_to_selection(bool t_playlistitem_shutdown_data::*, const bool&);
template void kvn_playlistitem_shutdown::apply_to_selection(std::int32_t t_playlistitem_shutdown_data::*,
                                                            const std::int32_t&);

void kvn_playlistitem_shutdown::draw_shutdown_tab(const kvn_playlistitem_panel& panel) {
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###52";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    ImGui::PushItemWidth(panel.quarter_width());
    // The checkbox edits an unsigned char, so the flag is copied out first and written back
    // through apply_to_selection, which also reaches the other selected cells.
    unsigned char software = DoSoftware ? 1 : 0;
    if (kvn_imgui_checkbox("##Software", software)) {
        apply_to_selection(&t_playlistitem_shutdown_data::DoSoftware, software != 0);
    }
    ImGui::SameLine();
    // Reads the flag again after the checkbox, so ticking it brings up the delay field in the same
    // frame.
    if (DoSoftware) {
        int delay = SoftwareShutdown;
        if (kvn_imgui_drag_int((translate("Software Shutdown (ms)") + "##65").utf8_str(), &delay, 1000.0f, 0,
                               longest_delay, "%d", 0)) {
            apply_to_selection(&t_playlistitem_shutdown_data::SoftwareShutdown, static_cast<std::int32_t>(delay));
        }
    } else {
        ImGui::TextUnformatted(translate("Software Shutdown").utf8_str());
    }
    unsigned char system = DoSystem ? 1 : 0;
    if (kvn_imgui_checkbox("##System", system)) {
        apply_to_selection(&t_playlistitem_shutdown_data::DoSystem, system != 0);
    }
    ImGui::SameLine();
    if (DoSystem) {
        int delay = SystemShutdown;
        if (kvn_imgui_drag_int((translate("System Shutdown (ms)") + "##86").utf8_str(), &delay, 1000.0f,
                               SoftwareShutdown, longest_delay, "%d", 0)) {
            apply_to_selection(&t_playlistitem_shutdown_data::SystemShutdown, static_cast<std::int32_t>(delay));
        }
        ImGui::SameLine();
        // This holds because the command is started when the software delay has run out: with 5000
        // ms and 30000 ms it starts after 5 seconds and is given 30 as its own delay.
        kvn_imgui_help_marker(
            translate("In combination with software shutdown, this delay starts after the software shutdown")
                .utf8_str());
    } else {
        ImGui::TextUnformatted(translate("System Shutdown").utf8_str());
    }
    ImGui::PopItemWidth();
    unsigned char dry_run = OnlyDryRun ? 1 : 0;
    if (kvn_imgui_checkbox((translate("dry-run (only dialog, no real action)") + "##103").utf8_str(), dry_run)) {
        apply_to_selection(&t_playlistitem_shutdown_data::OnlyDryRun, dry_run != 0);
    }
    ImGui::EndTabItem();
}

void kvn_playlistitem_shutdown::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_shutdown_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Asked once the tab bar is done, so that changes from the common tabs go into the same undo
    // state.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file and undo ----------------------------------------------------------------

void kvn_playlistitem_shutdown::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(shutdown_element);
    TiXmlElement* out = &element;
    const int software_delay = SoftwareShutdown;
    const int system_delay = SystemShutdown;
    const bool software = DoSoftware;
    const bool system = DoSystem;
    const bool dry_run = OnlyDryRun;
    // Both delays are saved in milliseconds, as the fields hold them. The change to seconds
    // happens just for the command.
    xml_put_int(out, {"SoftwareShutdown", &software_delay});
    xml_put_int(out, {"SystemShutdown", &system_delay});
    xml_put_bool(out, {"DoSoftware", &software});
    xml_put_bool(out, {"DoSystem", &system});
    xml_put_bool(out, {"OnlyDryRun", &dry_run});
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_shutdown::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_shutdown", [this](const TiXmlElement& in) {
        // The getters take a non-const element, hence the cast.
        TiXmlElement* read = const_cast<TiXmlElement*>(&in);
        // The locals start with the current values, so a delay that the getter leaves untouched
        // stays as it was.
        int software_delay = SoftwareShutdown;
        int system_delay = SystemShutdown;
        xml_get_int(read, {"SoftwareShutdown", &software_delay});
        xml_get_int(read, {"SystemShutdown", &system_delay});
        SoftwareShutdown = software_delay;
        SystemShutdown = system_delay;
        xml_get_bool(read, {"DoSoftware", &DoSoftware});
        xml_get_bool(read, {"DoSystem", &DoSystem});
        xml_get_bool(read, {"OnlyDryRun", &OnlyDryRun});
    });
}

t_playlistitem_shutdown_undoable_state kvn_playlistitem_shutdown::get_undo_state() {
    // The values are matched to the state's members by position. Two delays or two flags in the
    // wrong order would still compile and swap their meaning on undo.
    return {common_state(), SoftwareShutdown, SystemShutdown, DoSoftware, DoSystem, OnlyDryRun};
}

void kvn_playlistitem_shutdown::set_undo_state(t_playlistitem_shutdown_undoable_state state) {
    // The common part and the five fields are all restored before the cell is selected, so the
    // selection meets a cell that is complete again.
    set_common_state(state.common);
    SoftwareShutdown = state.SoftwareShutdown;
    SystemShutdown = state.SystemShutdown;
    DoSoftware = state.DoSoftware;
    DoSystem = state.DoSystem;
    OnlyDryRun = state.OnlyDryRun;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
