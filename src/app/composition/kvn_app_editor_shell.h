// kvn_app_editor_shell: the program's answers to the editor and the status
// field (kvn_editor_shell): the title, the log window and the last error
// text are the application's, the status text goes to the status field
// attached to it, the set and the tracks are their wirings'; the keyboard
// focus and the kiosk dialog are the toolkit's; no remote-sync master is
// followed yet; the Capture tab's clicks go to the compression thread. Until an application is attached the
// application's calls do nothing and there is no error text.
//
// GUI thread only.
#pragma once
#include "editor/kvn_editor_shell.h"
#include "editor/kvn_linksunten.h"

class kvnApp;
class kvn_modal_dialogs;
class kvn_composition;
class kvn_undo_history;

class kvn_app_editor_shell : public kvn_editor_shell {
public:
    // The program's modal dialogs and undo history, and the composition
    // whose set and tracks answer (null: none); all outlive the shell.
    kvn_app_editor_shell(kvn_modal_dialogs& dialogs, kvn_undo_history& undo_history,
                         kvn_composition* composition = nullptr)
        : dialogs_(dialogs), undo_history_(undo_history), composition_(composition) {}

    // The application (null: none); it outlives this object.
    void attach(kvnApp* app) { app_ = app; }

    // The program's modal dialogs, as handed over.
    kvn_modal_dialogs& modal_dialogs() override { return dialogs_; }
    // The program's undo history, as handed over.
    kvn_undo_history& undo_history() override { return undo_history_; }
    void set_show_name(const wxString& path) override;
    void mark_show_modified(bool saved) override;
    void show_log_window() override;
    wxString last_error_text() const override;
    void show_error_box(const wxString& text) override;
    void clear_last_error_text() override;
    void set_status_text(const wxString& text) override;
    void status_field_made(kvn_linksunten& field) override { status_field_ = &field; }
    void status_field_going(kvn_linksunten& field) override {
        if (status_field_ == &field) status_field_ = nullptr;
    }
    wxString master_address() const override { return {}; }
    bool program_has_keyboard_focus() const override;
    // The editor also gets the compression thread's progress while it lives.
    void editor_made(kvn_editor& editor) override;
    void editor_going(kvn_editor& editor) override;
    // The editor attached, null while there is none.
    kvn_editor* editor() const { return editor_; }
    bool run_kiosk_dialog(wxWindow* parent) override;
    void update_tracks_after_show_load() override;
    void make_set(kvn_editor& editor) override;
    void destroy_set(kvn_editor& editor) override;
    void make_keystone(kvn_editor& editor) override;
    void destroy_keystone(kvn_editor& editor) override;
    void make_preload_bank(kvn_editor& editor) override;
    void destroy_preload_bank(kvn_editor& editor) override;
    void make_playlist(kvn_editor& editor) override;
    void destroy_playlist(kvn_editor& editor) override;
    void toggle_compression_suspended(kvn_cached_media& media) override;

private:
    kvn_modal_dialogs& dialogs_;
    kvn_undo_history& undo_history_;
    kvn_composition* composition_;
    kvnApp* app_ = nullptr;
    kvn_linksunten* status_field_ = nullptr;
    kvn_editor* editor_ = nullptr;
};
