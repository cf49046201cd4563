/*
 * Starts an external program when the cue plays, and lets the user edit its command line and
 * working folder. action() either takes the dry-run path or splits the command line into words and
 * hands them with the folder to the services, whose outcome only decides the log line. Panel edits
 * spread over the selection through apply_to_selection, and draw_settings records the undo state
 * once the panel reports a commit. The file and undo methods carry the same three fields next to
 * the common ones.
 */
#include "playlist/cells/kvn_playlistitem_sys_command.h"

#include <stdexcept>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/defs.h>
#include <wx/filename.h>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_text_lines.h"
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
constexpr const char* sys_command_element = "PlaylistItemSysCommand";

// Reads the text attribute into field when it is there; text that is no
// UTF-8 would come back empty: the element is damaged.
void read_text(const TiXmlElement& in, const char* name, wxString& field) {
    // A missing attribute leaves the field at its present value, while an attribute that is there
    // but empty sets it to empty. The field is assigned last, so damaged text does not change it.
    const char* raw = in.Attribute(name);
    if (!raw) return;
    const wxString text = wxString::FromUTF8(raw);
    if (text.empty() && *raw != '\0') throw std::runtime_error("");
    field = text;
}
}  // namespace

kvn_playlistitem_sys_command::kvn_playlistitem_sys_command(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    // The base constructor cannot reach this class's override, so the kind's colour is applied
    // here, before the initial undo state is stored.
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

void kvn_playlistitem_sys_command::action() {
    // Without a command line the cue does nothing and logs nothing, dry run included.
    if (SystemCommandExecutable.empty()) return;
    kvn_playlist_services& services = grid().playlist().services();
    // The dry run comes before the folder check, so a command that has no working folder yet can
    // still be shown.
    if (OnlyDoDryRun) {
        if (!message_boxes_on()) {
            KVN_INFO(translate("System Command") + " (dry run): " + SystemCommandExecutable);
            return;
        }
        kvn_messagebox box(services.dialogs(), services.config(), get_main_frame(), SystemCommandExecutable,
                           translate("System Command"), wxOK);
        box.ShowModal();
        return;
    }
    // An empty folder ends the action before the command is split, with the same log line as a
    // folder that the start reports as unusable.
    if (SystemCommandWorkingDirectory.empty()) {
        KVN_INFO("PL006: Could not change directory in kvn_playlistitem_sys_command::action");
        return;
    }
    // The start gets the command as separate words and the folder as UTF-8 text. The log line on
    // success is built from the same words, so it shows what was handed over and not the text as
    // typed.
    kvn_detached_process::request asked;
    asked.arguments = kvn_command_words::split(SystemCommandExecutable);
    asked.folder = SystemCommandWorkingDirectory.utf8_string();
    // The three outcomes end in a log line only: a failed start changes no field of the cell and
    // throws nothing here, and a successful one leaves nothing behind to wait for.
    switch (services.start_program(asked)) {
        case kvn_detached_process::outcome::started:
            KVN_INFO("System Command started in \"" + SystemCommandWorkingDirectory +
                     "\": " + kvn_command_words::describe(asked.arguments));
            break;
        case kvn_detached_process::outcome::folder_unusable:
            KVN_INFO("PL006: Could not change directory in kvn_playlistitem_sys_command::action");
            break;
        case kvn_detached_process::outcome::start_failed:
            KVN_INFO("PL005: Could not start process in kvn_playlistitem_sys_command::action");
            break;
    }
}

void kvn_playlistitem_sys_command::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_sys_command::get_description() {
    return translate("This Item will Execute a System Executable Command");
}

wxString kvn_playlistitem_sys_command::get_title() { return translate("System Command"); }

void kvn_playlistitem_sys_command::apply_kind_color() {
    // The element name serves as the colour key too, so renaming the constant's text would change
    // both the file format and the colour lookup. The three numbers are the default red, green and
    // blue.
    read_kind_color(sys_command_element, kvn_playlistitem_color_text(44, 93, 187).utf8_str());
}

void kvn_playlistitem_sys_command::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

// ---- settings panel -------------------------------------------------------------

template <class T>
void kvn_playlistitem_sys_command::apply_to_selection(T t_playlistitem_sys_command_data::*field, const T& value) {
    // field points to a member of the data struct, so this cell is passed as that base part; the
    // helper can then write the same member in the other selected cells.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_sys_command_data&>(*this), field, value);
}

// The template's body is in this file only, so the field types it is used with are instantiated
// here. A call with another type from a different file would not link.
template void kvn_playlistitem_sys_command::apply_to_selection(bool t_playlistitem_sys_command_data::*, const bool&);
template void kvn_playlistitem_sys_command::apply_to_selection(wxString t_playlistitem_sys_command_data::*,
                                                               const wxString&);

bool kvn_playlistitem_sys_command::confirm_clear() {
    const wxString question = translate("Clear entry?");
    kvn_messagebox box(grid().playlist().services().dialogs(), grid().playlist().services().config(), get_main_frame(),
                       question, question, wxYES_NO | wxCENTRE);
    // Any answer other than Yes, such as closing the box, keeps the entry.
    return box.ShowModal() == wxID_YES;
}

void kvn_playlistitem_sys_command::choose_command() {
    kvn_file_dialog_request request;
    request.message = translate("Choose a file of type");
    request.default_dir = SystemCommandExecutable;
    request.wildcard = translate("All files (*)|*|Shell script (*.sh)|*.sh");
    request.position = wxDefaultPosition;
    const kvn_file_dialog_answer answer = grid().playlist().services().dialogs().show_file_dialog(nullptr, request);
    // Cancelling, or an answer without a path, leaves all cells as they were. Otherwise the path
    // replaces the whole command line, including arguments that were there before.
    if (!answer.confirmed || answer.path.empty()) return;
    apply_to_selection(&t_playlistitem_sys_command_data::SystemCommandExecutable, answer.path);
    // Only the cell whose editor is shown gets the file's folder.
    if (SystemCommandWorkingDirectory.empty()) SystemCommandWorkingDirectory = wxFileName(answer.path).GetPath();
}

void kvn_playlistitem_sys_command::choose_folder() {
    kvn_file_dialog_request request;
    request.message = translate("Choose Working Directory");
    request.default_dir = SystemCommandWorkingDirectory;
    request.position = wxDefaultPosition;
    // This switches the shared file dialog request to picking a folder, which is why no wildcard
    // is set.
    request.folder = true;
    const kvn_file_dialog_answer answer = grid().playlist().services().dialogs().show_file_dialog(nullptr, request);
    if (!answer.confirmed || answer.path.empty()) return;
    apply_to_selection(&t_playlistitem_sys_command_data::SystemCommandWorkingDirectory, answer.path);
}

void kvn_playlistitem_sys_command::clear_command() {
    // The test for an empty field comes first, so the question is not asked when this cell has
    // nothing to clear.
    if (SystemCommandExecutable.empty() || !confirm_clear()) return;
    apply_to_selection(&t_playlistitem_sys_command_data::SystemCommandExecutable, wxString());
}

void kvn_playlistitem_sys_command::clear_folder() {
    if (SystemCommandWorkingDirectory.empty() || !confirm_clear()) return;
    apply_to_selection(&t_playlistitem_sys_command_data::SystemCommandWorkingDirectory, wxString());
}

void kvn_playlistitem_sys_command::draw_command_tab(const kvn_playlistitem_panel& panel) {
    // ImGui takes what follows "###" as the id, so the tab keeps its identity when the translated
    // title in front of it changes.
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###33";
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    const float wide = panel.wide_width();
    // ImGui derives a button's id from its label. The suffixes "##1" and "##2" are not displayed
    // but keep the two "..." placeholders apart, and likewise the two X buttons.
    const wxString command = SystemCommandExecutable.empty() ? wxString("...##1") : SystemCommandExecutable;
    if (ImGui::Button(command.utf8_str(), ImVec2(wide, 0.0f))) choose_command();
    ImGui::SameLine();
    if (ImGui::Button("X##1")) clear_command();
    ImGui::SameLine();
    kvn_imgui_help_marker(translate("Enter e.g. /usr/local/bin/lights.sh --cue 3").utf8_str());
    const wxString folder = SystemCommandWorkingDirectory.empty() ? wxString("...##2") : SystemCommandWorkingDirectory;
    if (ImGui::Button(folder.utf8_str(), ImVec2(wide, 0.0f))) choose_folder();
    ImGui::SameLine();
    if (ImGui::Button("X##2")) clear_folder();
    ImGui::SameLine();
    kvn_imgui_help_marker(translate("Enter Working Directory, e.g. /home/show/scripts/").utf8_str());
    // The checkbox works on an unsigned char, so the flag passes through a local copy, and the
    // cells are written only in a frame where the checkbox reports a change.
    unsigned char dry_run = OnlyDoDryRun ? 1 : 0;
    if (kvn_imgui_checkbox((translate("dry-run (only dialog, no real action)") + "##136").utf8_str(), dry_run)) {
        apply_to_selection(&t_playlistitem_sys_command_data::OnlyDoDryRun, dry_run != 0);
    }
    ImGui::EndTabItem();
}

void kvn_playlistitem_sys_command::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_command_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // The edits above only mark themselves for the commit. The state is recorded here, after the
    // widgets have been drawn and have changed the fields, inside an undo group that closes with
    // this block.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file and undo ----------------------------------------------------------------

void kvn_playlistitem_sys_command::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    // The element is built on the stack: the kind's own attributes first, then the common ones
    // through save(). InsertEndChild copies it into the parent, so it has to be complete before
    // that call.
    TiXmlElement element(sys_command_element);
    TiXmlElement* out = &element;
    const wxString command = SystemCommandExecutable;
    const wxString folder = SystemCommandWorkingDirectory;
    const bool dry_run = OnlyDoDryRun;
    xml_put_string(out, {"SystemCommandExecutable", &command});
    xml_put_string(out, {"SystemCommandWorkingDirectory", &folder});
    xml_put_bool(out, {"OnlyDoDryRun", &dry_run});
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_sys_command::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    // A throw from read_text leaves the lambda at once: if the folder text is damaged, the command
    // read before it stays set and the dry-run flag is not read.
    load_reported(element, "kvn_playlistitem_sys_command", [this](const TiXmlElement& in) {
        read_text(in, "SystemCommandExecutable", SystemCommandExecutable);
        read_text(in, "SystemCommandWorkingDirectory", SystemCommandWorkingDirectory);
        TiXmlElement* read = const_cast<TiXmlElement*>(&in);
        xml_get_bool(read, {"OnlyDoDryRun", &OnlyDoDryRun});
    });
}

t_playlistitem_sys_undoable_state kvn_playlistitem_sys_command::get_undo_state() {
    // The values must follow the order of the state struct's members. The two texts have the same
    // type, so swapping them would compile and exchange command and folder on undo.
    return {common_state(), OnlyDoDryRun, SystemCommandExecutable, SystemCommandWorkingDirectory};
}

void kvn_playlistitem_sys_command::set_undo_state(t_playlistitem_sys_undoable_state state) {
    // The fields are written directly and not through apply_to_selection, so restoring a state
    // does not spread to other selected cells. The cell is selected last, when its fields already
    // hold the restored values.
    set_common_state(state.common);
    OnlyDoDryRun = state.OnlyDoDryRun;
    SystemCommandExecutable = state.SystemCommandExecutable;
    SystemCommandWorkingDirectory = state.SystemCommandWorkingDirectory;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
