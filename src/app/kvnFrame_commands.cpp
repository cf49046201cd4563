// The main frame's menu commands: the command table (id, guarded, action)
// and the actions. A guarded command runs only when the access guard lets
// it; a command whose target does not exist yet logs one line saying so.
#include <set>

#include <wx/intl.h>

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_capture_prompts.h"
#include "app/kvn_main_menu.h"
#include "app/kvn_screenshot_command.h"
#include "app/kvn_shell_services.h"
#include "dialogs/kvn_access_guard.h"
#include "dialogs/kvn_dialog_timewarp.h"
#include "dialogs/kvn_filecache_settings_command.h"
#include "dialogs/kvn_media_settings_command.h"
#include "dialogs/kvn_stability_settings_command.h"
#include "dialogs/kvn_toolkit_text_style_choosers.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_folder_explorer.h"
#include "foundation/files/kvn_filesaveable.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iotimer.h"
#include "keystone/kvn_keystone2.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_file.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_set.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

// Scans the table from the top and returns the first row with this id, so a second row for the
// same id would never be reached. The pointer leads into static storage and stays valid for the
// whole run. Null means the frame has no action for the id, which on_menu_command turns into a
// skipped event.
const kvnFrame::command_row* kvnFrame::find_command(int id) {
    using m = kvn_main_menu;
    using f = kvnFrame;
    // The second field decides whether on_menu_command asks the guard. Several ids may share an
    // action, which then tells them apart by the id it is given: load_preload, load_playlist and
    // load_keystone all lead to open_part. A new id for such a shared action therefore needs a row
    // here and a case in part_of or preload_command.
    static constexpr command_row table[] = {
        // File
        {m::undo, true, &f::undo},
        {m::redo, true, &f::redo},
        {m::new_show, true, &f::new_show},
        {m::load_show, true, &f::load_show},
        {m::save_show, true, &f::save_show},
        {m::save_show_as, true, &f::save_show_as},
        {m::load_old_show_list, true, &f::load_old_show_list},
        {m::edit_old_show_list, false, &f::show_old_show_list_message},
        {m::create_old_show_list, false, &f::show_old_show_list_message},
        {m::first_recent_show + 0, true, &f::load_recent_show},
        {m::first_recent_show + 1, true, &f::load_recent_show},
        {m::first_recent_show + 2, true, &f::load_recent_show},
        {m::first_recent_show + 3, true, &f::load_recent_show},
        {m::first_recent_show + 4, true, &f::load_recent_show},
        {m::first_recent_show + 5, true, &f::load_recent_show},
        {m::first_recent_show + 6, true, &f::load_recent_show},
        {m::first_recent_show + 7, true, &f::load_recent_show},
        {m::first_recent_show + 8, true, &f::load_recent_show},
        // The close sequence passes the guard itself.
        {m::exit, false, &f::exit_program},
        {m::go_kiosk_mode, true, &f::go_kiosk_mode},
        // Set
        {m::load_set, true, &f::load_set},
        {m::save_set, true, &f::save_set},
        {m::save_set_as, true, &f::save_set_as},
        {m::clear_set, true, &f::clear_set},
        {m::import_set, true, &f::import_set},
        // Preload
        {m::load_preload, true, &f::open_part},
        {m::save_preload, true, &f::save_part},
        {m::save_preload_as, true, &f::save_part_as},
        {m::clear_preload, true, &f::preload_command},
        {m::import_clips, true, &f::preload_command},
        {m::add_preload_places, true, &f::preload_command},
        // Playlist
        {m::load_playlist, true, &f::open_part},
        {m::save_playlist, true, &f::save_part},
        {m::save_playlist_as, true, &f::save_part_as},
        {m::insert_playlist, true, &f::insert_playlist},
        {m::clear_playlist, true, &f::clear_playlist},
        {m::print_playlist, true, &f::not_available},
        {m::export_csv, false, &f::export_csv},
        {m::import_csv, false, &f::import_csv},
        {m::playlist_wizard, true, &f::not_available},
        {m::define_time_warp, true, &f::define_time_warp},
        {m::run_time_warp, true, &f::run_time_warp},
        {m::stop_time_warp, true, &f::stop_time_warp},
        // Keystone
        {m::reset_keystone, true, &f::reset_keystone},
        {m::load_keystone, true, &f::open_part},
        {m::save_keystone, true, &f::save_part},
        {m::save_keystone_as, true, &f::save_part_as},
        // Capture
        {m::begin_capturing, true, &f::begin_capturing},
        {m::end_capturing, true, &f::end_capturing},
        {m::make_screenshot, true, &f::make_screenshot},
        // Settings
        {m::io_settings, true, &f::io_settings},
        {m::media_settings, true, &f::media_settings},
        {m::shader_settings, true, &f::shader_settings},
        {m::windows_settings, true, &f::windows_settings},
        {m::stability_settings, true, &f::stability_settings},
        {m::filecache_settings, true, &f::filecache_settings},
        {m::javascript_console, true, &f::javascript_console},
        {m::reload_shaders, false, &f::rescan_effects},
        {m::log_window, true, &f::show_log},
        {m::open_config_folder, true, &f::open_config_folder},
        {m::check_for_update, false, &f::not_available},
        {m::about, false, &f::not_available},
    };
    for (const command_row& row : table) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

// Looks up the row first, then asks the guard, then calls the action with the id. An id without a
// row never reaches the guard, so other handlers get it without a question. A guarded command that
// is refused ends here without Skip and so still counts as handled.
void kvnFrame::on_menu_command(wxCommandEvent& event) {
    const command_row* row = find_command(event.GetId());
    if (!row) {
        // The check items and the commands of other windows.
        event.Skip();
        return;
    }
    // The guard is not consulted at all for an unguarded row, because the test stops at the first
    // operand.
    if (row->guarded && !access_granted()) return;
    (this->*row->action)(event.GetId());
}

bool kvnFrame::access_granted() { return kvn_access_granted(dialogs()); }

// Sends the id through the frame's own event handling, as a click in the menu would, so table and
// guard apply again. The event is processed at once, not queued: when this returns, the action has
// run or was refused, and callers can rely on the order of their calls.
void kvnFrame::run_command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// ---- File ------------------------------------------------------------------

void kvnFrame::undo(int) {
    // The history is asked for only once the context says it has one; without it the command does
    // nothing and logs nothing.
    if (kvn_app_context::current().has_undo_history()) kvn_app_context::current().undo_history().undo_last();
}

void kvnFrame::redo(int) {
    if (kvn_app_context::current().has_undo_history()) kvn_app_context::current().undo_history().redo_last();
}

// Starts the new show and then empties the parts through their own menu commands. run_command
// reports nothing back, so a clear that is refused or finds no target does not stop the ones after
// it.
void kvnFrame::new_show(int) {
    // Cancel in the save question leaves the show as it is.
    if (!show_commands_.new_show()) return;
    // Each clear passes the guard on its own.
    run_command(kvn_main_menu::clear_preload);
    run_command(kvn_main_menu::clear_playlist);
    run_command(kvn_main_menu::clear_set);
    run_command(kvn_main_menu::reset_keystone);
}

void kvnFrame::load_show(int) { show_commands_.load_show(); }
void kvnFrame::save_show(int) { show_commands_.save_show(); }
void kvnFrame::save_show_as(int) { show_commands_.save_show_as(); }
void kvnFrame::load_old_show_list(int) { show_commands_.load_old_show_list(); }
// Serves both the edit and the create row of the old show list, which therefore end in the same
// message.
void kvnFrame::show_old_show_list_message(int) { show_commands_.show_old_show_list_message(); }

// The recent entries have consecutive ids, and the distance from the first is the zero-based
// index: first_recent_show + 3 loads entry 3. The table has rows for + 0 to + 8, so a longer list
// needs more rows as well as more ids.
void kvnFrame::load_recent_show(int id) { show_commands_.load_recent_show(id - kvn_main_menu::first_recent_show); }

void kvnFrame::exit_program(int) {
    try {
        // Whatever the close sequence throws is caught here, so it does not travel on into the
        // event handling that called the action.
        OnClose(true);
    } catch (...) {
        // What was done stays done; the frame stays as it is.
        static kvn_caught_fault_report report("kvnFrame: Exit");
        // Has to be called inside the handler, while the exception is still the current one. The
        // report object is static, so repeated faults at exit go through the same one.
        report.report_current_exception();
    }
}

void kvnFrame::go_kiosk_mode(int) {
    // Without services or without an editor the command passes silently, unlike the actions that
    // fall back to not_available.
    if (kvn_editor* editor = services_ ? services_->editor() : nullptr) editor->enter_kiosk_mode();
}

// Takes the configuration and the dialogs but no timer, whereas running and stopping the time warp
// below need the timer object.
void kvnFrame::define_time_warp(int) { kvn_dialog_timewarp::define_time_warp(this, config_, dialogs()); }

// The timer is looked up anew for each command and not stored in the frame, since the engine
// objects, this one included, are taken down at shutdown while a stored pointer would still name
// them. The id serves just for the message when there is no timer.
void kvnFrame::run_time_warp(int id) {
    if (kvn_iotimer* timer = services_ ? services_->timer_receiver() : nullptr) {
        timer->start_time_warp();
    } else {
        not_available(id);
    }
}

void kvnFrame::stop_time_warp(int id) {
    if (kvn_iotimer* timer = services_ ? services_->timer_receiver() : nullptr) {
        timer->stop_time_warp();
    } else {
        not_available(id);
    }
}

// ---- Set -------------------------------------------------------------------

kvn_set* kvnFrame::set() const { return services_ ? services_->set() : nullptr; }

// Opens a set in place of the present one, where import_set appends to it. The missing set is
// dealt with by an early return because the path is still needed from the same object after the
// opening.
void kvnFrame::load_set(int id) {
    kvn_set* current = set();
    if (!current) {
        not_available(id);
        return;
    }
    current->open_replacing();
    // Whatever the outcome: the set's file goes on top of the recent shows
    // (a set that never had a file adds nothing).
    const wxString path = current->current_file().GetFullPath();
    if (!path.empty()) show_commands_.add_recent_show(path);
}

void kvnFrame::save_set(int id) {
    if (kvn_set* current = set()) {
        current->save(true);
    } else {
        not_available(id);
    }
}

void kvnFrame::save_set_as(int id) {
    if (kvn_set* current = set()) {
        current->save_as();
    } else {
        not_available(id);
    }
}

// Also run by new_show through run_command, so it can be reached before a set exists; it then logs
// its line and the remaining clears go on.
void kvnFrame::clear_set(int id) {
    if (kvn_set* current = set()) {
        current->clear();
    } else {
        not_available(id);
    }
}

void kvnFrame::import_set(int id) {
    if (kvn_set* current = set()) {
        current->open_appending();
    } else {
        not_available(id);
    }
}

// ---- Preload, Playlist, Keystone -------------------------------------------

void kvnFrame::preload_command(int id) {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    // The cast gives null both for a part that is not there and for one of another type, so the
    // single test below covers these cases as well as a missing editor.
    auto* bank =
        editor ? dynamic_cast<kvn_preloadbank*>(editor->show_parts().get(kvn_show_part::preload_bank)) : nullptr;
    if (!bank) {
        not_available(id);
        return;
    }
    // Three menu ids end here and the id picks the work. Clearing is the final else, so an id
    // newly routed to this action without a branch of its own would empty the bank.
    if (id == kvn_main_menu::add_preload_places) {
        bank->add_places_dialog();
    } else if (id == kvn_main_menu::import_clips) {
        // Starts empty and is dropped on return; what the dialog puts into it is not used here.
        std::set<wxString> chosen_in_the_dialog;
        bank->open_media_dialog(chosen_in_the_dialog, 0);
    } else {
        bank->clear_all_places();
    }
}

void kvnFrame::insert_playlist(int id) {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    // The general part is narrowed to the playlist file type, since inserting is not among the
    // calls that open_part and its neighbours make on a kvn_filesaveable.
    auto* file = editor ? dynamic_cast<kvn_playlist_file*>(editor->show_parts().get(kvn_show_part::playlist)) : nullptr;
    if (file) {
        file->insert_playlist_file(this);
    } else {
        not_available(id);
    }
}

// Reaches the playlist through the services' own reference and not through the editor's show
// parts, so it does not ask for an editor. A reference without a target, or with one of another
// type, ends in not_available.
void kvnFrame::clear_playlist(int id) {
    auto* playlist = services_ ? dynamic_cast<kvn_playlist*>(services_->playlist().target()) : nullptr;
    if (playlist) {
        playlist->clear_all();
    } else {
        not_available(id);
    }
}

// The last step of new_show as well as a menu command of its own; without an editor or a keystone
// part it logs and changes nothing.
void kvnFrame::reset_keystone(int id) {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    auto* keystone = editor ? dynamic_cast<kvn_keystone2*>(editor->show_parts().get(kvn_show_part::keystone)) : nullptr;
    if (keystone) {
        keystone->reset_elements();
    } else {
        not_available(id);
    }
}

// Turns a menu id into the show part it concerns, so that open, save and save as need one action
// each for three kinds of part. save_playlist_as, for example, gives the playlist part. Null
// stands for no services, no editor or an id without a case, and the callers answer each of these
// with not_available. The clear and insert commands have no case here, as they need the concrete
// type.
kvn_filesaveable* kvnFrame::part_of(int id) const {
    kvn_editor* editor = services_ ? services_->editor() : nullptr;
    if (!editor) return nullptr;
    switch (id) {
        case kvn_main_menu::load_preload:
        case kvn_main_menu::save_preload:
        case kvn_main_menu::save_preload_as: return editor->show_parts().get(kvn_show_part::preload_bank);
        case kvn_main_menu::load_playlist:
        case kvn_main_menu::save_playlist:
        case kvn_main_menu::save_playlist_as:
        case kvn_main_menu::export_csv:
        case kvn_main_menu::import_csv: return editor->show_parts().get(kvn_show_part::playlist);
        case kvn_main_menu::load_keystone:
        case kvn_main_menu::save_keystone:
        case kvn_main_menu::save_keystone_as: return editor->show_parts().get(kvn_show_part::keystone);
        default: return nullptr;
    }
}

// Works on whichever part the id belongs to through the common kvn_filesaveable interface, so
// preload, playlist and keystone open the same way.
void kvnFrame::open_part(int id) {
    if (kvn_filesaveable* part = part_of(id)) {
        part->open_with_dialog(false);
    } else {
        not_available(id);
    }
}

void kvnFrame::save_part(int id) {
    if (kvn_filesaveable* part = part_of(id)) {
        part->save(true);
    } else {
        not_available(id);
    }
}

void kvnFrame::save_part_as(int id) {
    if (kvn_filesaveable* part = part_of(id)) {
        part->save_as();
    } else {
        not_available(id);
    }
}

// The playlist cannot write or read subtitles as CSV yet: with a playlist
// the command fails as a failed export or import does.
void kvnFrame::export_csv(int id) {
    if (part_of(id)) {
        KVN_ERROR("LS005: Cannot store to.csv");
    } else {
        not_available(id);
    }
}

void kvnFrame::import_csv(int id) {
    if (part_of(id)) {
        KVN_ERROR("LS004: Cannot import from.csv");
    } else {
        not_available(id);
    }
}

// ---- Capture ---------------------------------------------------------------

// The master output records; before it exists there is nothing to record.
void kvnFrame::begin_capturing(int) {
    kvn_render* output = services_ ? services_->master_output() : nullptr;
    if (!output) return;
    // The prompts live until this function returns, so the output must not hold on to them for the
    // rest of the recording.
    kvn_capture_prompts prompts(dialogs(), config_);
    output->start_recording(prompts);
}

void kvnFrame::end_capturing(int) {
    if (kvn_render* output = services_ ? services_->master_output() : nullptr) output->stop_recording();
}

// ---- Settings --------------------------------------------------------------

void kvnFrame::show_log(int) {
    // The frame can exist without an application object, in which case there is no log window to
    // show.
    if (app_) app_->show_log_window();
}

void kvnFrame::io_settings(int) {
    if (services_) services_->run_io_settings(this, dialogs());
}

void kvnFrame::javascript_console(int) {
    if (services_) services_->show_js_console(true);
}

void kvnFrame::media_settings(int) {
    // Declared ahead of the command that uses it, so it outlives the command, a temporary that is
    // gone at the end of the next statement.
    kvn_toolkit_text_style_choosers choosers;
    // The media cache is handed over as a pointer that may be null, so the dialog is run even
    // without services.
    kvn_media_settings_command(config_, dialogs(), choosers, services_ ? services_->media_cache() : nullptr).run(this);
}

void kvnFrame::windows_settings(int) {
    // GetRect is read at the moment of the call, so the dialog gets the frame's present position
    // and size.
    if (services_) services_->run_windows_settings(this, dialogs(), GetRect());
}

void kvnFrame::stability_settings(int) {
    kvn_stability_settings_command command(config_, dialogs());
    // run stands first in the condition, so the dialog is shown even without an application. The
    // vsync choice reaches the outputs only after OK; a cancelled dialog leaves them alone.
    if (command.run(this) == wxID_OK && app_) app_->apply_vsync_to_outputs();
}

void kvnFrame::rescan_effects(int) {
    if (services_) services_->rescan_effects();
}

void kvnFrame::filecache_settings(int) {
    kvn_filecache_settings_command(config_, dialogs(), services_ ? services_->media_cache() : nullptr).run(this);
}

void kvnFrame::shader_settings(int) {
    if (services_) services_->run_shader_settings(this, dialogs());
}

void kvnFrame::make_screenshot(int) {
    // The command takes the services by reference, so they must exist here, while the media and
    // file cache commands accept a null cache.
    if (services_) kvn_screenshot_command(config_, dialogs(), *services_).run(this);
}

void kvnFrame::open_config_folder(int) {
    // The folder comes as UTF-8 bytes and is converted explicitly, so that letters outside ASCII
    // survive whatever the system locale is.
    const wxString folder = wxString::FromUTF8(get_user_config_folder());
    if (!open_folder_in_explorer(folder)) KVN_ERROR("S044: Cannot open the folder " + folder);
}

// Both the fallback of actions without a target and the direct action of some table rows. The text
// is built from the menu label of the id, which is why actions pass their id along even when they
// need it for nothing else.
void kvnFrame::not_available(int id) { KVN_INFO(kvn_main_menu::label(id) + ": not available yet"); }
