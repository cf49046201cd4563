/*
 * Connects the editor with the application object, the status field and the composition, so that
 * the editor need not know them. Most calls are forwarded if their target exists and otherwise do
 * nothing. The make and destroy methods come in pairs that hand the editor to the composition's
 * wiring objects. editor_made() and editor_going() bracket the time in which other parts hold
 * pointers to the editor.
 */
#include "app/composition/kvn_app_editor_shell.h"

#include "app/composition/kvn_composition.h"
#include "app/kvnApp.h"

#include <wx/intl.h>
#include <wx/window.h>

#include "dialogs/kvn_dialog_kioskmode.h"
#include "dialogs/kvn_kioskmode_file.h"
#include "editor/kvn_editor.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

void kvn_app_editor_shell::set_show_name(const wxString& path) {
    if (app_) app_->set_show_name(path);
}

void kvn_app_editor_shell::mark_show_modified(bool saved) {
    if (app_) app_->mark_show_modified(saved);
}

void kvn_app_editor_shell::show_log_window() {
    if (app_) app_->show_log_window();
}

wxString kvn_app_editor_shell::last_error_text() const { return app_ ? app_->last_error_text() : wxString(); }

void kvn_app_editor_shell::show_error_box(const wxString& text) {
    if (app_) app_->show_error_box(text);
}

void kvn_app_editor_shell::clear_last_error_text() {
    if (app_) app_->clear_last_error_text();
}

void kvn_app_editor_shell::set_status_text(const wxString& text) {
    if (status_field_) status_field_->set_status_text(text);
}

// FindFocus() knows only this program's windows, so null means that the focus is in another
// program or nowhere.
bool kvn_app_editor_shell::program_has_keyboard_focus() const { return wxWindow::FindFocus() != nullptr; }

// Blocks until the dialog closes. The kiosk settings are read from their file anew each time it
// opens.
bool kvn_app_editor_shell::run_kiosk_dialog(wxWindow* parent) {
    kvn_dialog_kioskmode dialog(
        parent, dialogs_,
        [this](const std::string& command) {
            // Tested when a command arrives, not when the dialog is built. The callback captures
            // this, so the shell must outlive the dialog.
            if (composition_) composition_->simulate_program_events(command);
        },
        kvn_kioskmode_file::read(), wxID_ANY, wxGetTranslation("Kiosk Mode"));
    dialogs_.show_modal_dialog(dialog);
    // Has to be read here, while the dialog object still exists: it is a local and ends with this
    // method.
    return dialog.has_left_kiosk_mode();
}

void kvn_app_editor_shell::update_tracks_after_show_load() {
    if (composition_) composition_->tracks().update_tracks_after_show_load();
}

// Without a composition nothing is built, and destroy_set() then does nothing either, so the pair
// stays balanced. The pairs below follow the same pattern.
void kvn_app_editor_shell::make_set(kvn_editor& editor) {
    if (composition_) composition_->set_wiring().make_editor_set(editor);
}

void kvn_app_editor_shell::destroy_set(kvn_editor& editor) {
    if (composition_) composition_->set_wiring().destroy_editor_set(editor);
}

void kvn_app_editor_shell::make_keystone(kvn_editor& editor) {
    if (composition_) composition_->keystone_wiring().make_editor_keystone(editor);
}

void kvn_app_editor_shell::destroy_keystone(kvn_editor& editor) {
    if (composition_) composition_->keystone_wiring().destroy_editor_keystone(editor);
}

void kvn_app_editor_shell::make_playlist(kvn_editor& editor) {
    if (composition_) composition_->playlist_wiring().make_editor_playlist(editor);
}

void kvn_app_editor_shell::destroy_playlist(kvn_editor& editor) {
    if (composition_) composition_->playlist_wiring().destroy_editor_playlist(editor);
}

void kvn_app_editor_shell::make_preload_bank(kvn_editor& editor) {
    if (composition_) composition_->preload_wiring().make_editor_bank(editor);
}

void kvn_app_editor_shell::destroy_preload_bank(kvn_editor& editor) {
    if (composition_) composition_->preload_wiring().destroy_editor_bank(editor);
}

// Hands out raw pointers to the editor and its show parts, so editor_going() must be called before
// the editor is destroyed.
void kvn_app_editor_shell::editor_made(kvn_editor& editor) {
    editor_ = &editor;
    if (composition_) composition_->media_composition().cache_wiring().set_progress_editor(&editor);
    if (composition_) composition_->io_composition().attach_show_parts(&editor.show_parts());
}

void kvn_app_editor_shell::editor_going(kvn_editor& editor) {
    // Ignores an editor that has already been replaced. If B is made before A goes, the call for A
    // must not clear the pointers that now lead to B.
    if (editor_ != &editor) return;
    if (composition_) composition_->media_composition().cache_wiring().set_progress_editor(nullptr);
    if (composition_) composition_->io_composition().attach_show_parts(nullptr);
    editor_ = nullptr;
}

// Needs a composition but no editor, as the cache wiring handles the request itself.
void kvn_app_editor_shell::toggle_compression_suspended(kvn_cached_media& media) {
    if (composition_) composition_->media_composition().cache_wiring().toggle_suspended(media);
}
