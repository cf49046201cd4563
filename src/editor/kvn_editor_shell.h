// kvn_editor_shell: what the editor and the status field ask of the program
// around them: the show's name and modified mark in the main frame's title,
// the modal dialogs and the undo history, the log window and the error box with the errors logged since a show load
// began, the status field's text, the remote-sync master and the keyboard
// focus it shows, the kiosk dialog, the tracks after a show load, and the
// set, which is made with the editor and destroyed with it. The
// composition implements it and hands it to the editor and the status
// field as it makes them; each tells the shell when it is made and when it
// goes.
//
// GUI thread only.
#pragma once
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

class kvn_cached_media;
class kvn_editor;
class kvn_linksunten;
class kvn_modal_dialogs;
class kvn_undo_history;

class kvn_editor_shell {
public:
    virtual ~kvn_editor_shell() = default;

    // The modal dialogs the editor's file questions are asked with, and the
    // undo history a show load empties.
    virtual kvn_modal_dialogs& modal_dialogs() = 0;
    virtual kvn_undo_history& undo_history() = 0;
    // The main frame's title: the show's name, and whether it is saved.
    virtual void set_show_name(const wxString& path) = 0;
    virtual void mark_show_modified(bool saved) = 0;

    // The log window, shown by a click on the status field.
    virtual void show_log_window() = 0;
    // The text of the last error logged since errors were last forgotten
    // (empty: none), the error box, and forgetting them.
    virtual wxString last_error_text() const = 0;
    virtual void show_error_box(const wxString& text) = 0;
    virtual void clear_last_error_text() = 0;

    // The status field's text (nothing while there is no status field).
    virtual void set_status_text(const wxString& text) = 0;
    // The status field attached to the shell, and its end.
    virtual void status_field_made(kvn_linksunten& field) = 0;
    virtual void status_field_going(kvn_linksunten& field) = 0;

    // The address of the master whose time signal the program follows
    // (empty text: none), and whether a window of the program has the
    // keyboard focus; the status field shows both.
    virtual wxString master_address() const = 0;
    virtual bool program_has_keyboard_focus() const = 0;

    // The editor attached to the shell (made with it), and its end.
    virtual void editor_made(kvn_editor& editor) = 0;
    virtual void editor_going(kvn_editor& editor) = 0;
    // Shows the kiosk dialog modally (parent: the main frame) and answers
    // whether the operator left kiosk mode.
    virtual bool run_kiosk_dialog(wxWindow* parent) = 0;

    // The tracks follow a show that has loaded.
    virtual void update_tracks_after_show_load() = 0;

    // The editor's set: made as the editor is made, destroyed as it goes.
    virtual void make_set(kvn_editor& editor) = 0;
    virtual void destroy_set(kvn_editor& editor) = 0;
    // The editor's keystone editor: made after the set, destroyed before
    // it. Default: none.
    virtual void make_keystone(kvn_editor& /*editor*/) {}
    virtual void destroy_keystone(kvn_editor& /*editor*/) {}

    // The editor's preload bank: made as the editor is made, destroyed as
    // it goes. Default: no bank.
    virtual void make_preload_bank(kvn_editor& /*editor*/) {}
    virtual void destroy_preload_bank(kvn_editor& /*editor*/) {}

    // The editor's playlist: made as the editor is made, destroyed as it
    // goes. Default: no playlist.
    virtual void make_playlist(kvn_editor& /*editor*/) {}
    virtual void destroy_playlist(kvn_editor& /*editor*/) {}
    // Flips the media's suspended flag in the compression thread's work
    // (the Capture tab's row buttons). Default: nothing.
    virtual void toggle_compression_suspended(kvn_cached_media& /*media*/) {}
};
