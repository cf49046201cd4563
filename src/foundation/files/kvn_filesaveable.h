// kvn_filesaveable: the base of every object that owns a file of its own
// (show, preload bank, set, playlist, keystone file ...). It asks the user
// for a file through one file dialog, remembers per object the last file and
// folder across runs, and loads and saves through three virtual operations
// that the derived class implements. The file dialog goes through the
// modal dialogs its owner hands it (kvn_modal_dialogs.h), the settings
// below go to the store its owner hands it.
//
// Settings (kvn_settings_paths.h): "/filesaving/lastfile/" + settings name
// holds lastfilename and lastdirname, read at construction and written at
// destruction; "filedialogproperties" holds the dialog position under the
// settings name + "posx" / "posy", written whenever the user confirms.
//
// Saving never leaves a half-written file: save_file writes a temporary
// file beside the target (same folder and extension), which replaces the
// target only when save_file succeeds.
//
// GUI thread only.
#pragma once
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

class kvn_config;
class kvn_modal_dialogs;

class kvn_filesaveable {
public:
    // The message is shown in the UI language (callers pass it translated).
    // The store and the dialogs must outlive the object.
    kvn_filesaveable(kvn_config& config, kvn_modal_dialogs& dialogs, const wxString& settings_name,
                     const wxString& wildcard, const wxString& message);
    virtual ~kvn_filesaveable();
    kvn_filesaveable(const kvn_filesaveable&) = delete;
    kvn_filesaveable& operator=(const kvn_filesaveable&) = delete;

    // All return true on success and false when the user cancelled or a
    // virtual operation failed.

    // Asks for a file to open; unless only_choose, loads it.
    bool open_with_dialog(bool only_choose);
    // Loads an existing file, or asks for one when nothing exists at path.
    // A file unpacked out of a show ("kvn_saved" in its path) is not kept
    // as the current file.
    bool load_from(const wxString& path);
    // Saves to the current file; asks for a name first on the first save of
    // the object's life or when the current file does not exist.
    bool save(bool confirm_overwrite);
    // Asks for a name, then saves there.
    bool save_as();
    // Saves to path, with the wildcard's extension appended when the path
    // lacks it; the current file stays as it is.
    bool save_to_path(const wxString& path);
    // Shows the file dialog; on confirmation takes the chosen file.
    bool show_file_dialog(bool open, bool confirm_overwrite);

    // Whether the file at file would load: it is read, nothing changes, and
    // a file that would not load is reported as the load would report it.
    // A show checks every part's file this way before it changes any part.
    // The base cannot tell and answers true.
    virtual bool check_file(const wxFileName& file);

    // A show load has ended and emptied the undo history: the object lets
    // go of what it kept only so that undo could bring it back (earlier
    // states, objects taken out of it). Called for every part of the show,
    // loaded or not. The base keeps nothing of the kind.
    virtual void show_load_finished() {}

    const wxFileName& current_file() const { return current_file_; }
    // The extension save_to_path appends: the wildcard after its last '*'
    // (the whole wildcard when it has none), "*.kvs" -> ".kvs".
    wxString wildcard_extension() const;
    const wxArrayString& file_list() const { return file_list_; }

protected:
    // Writes the object's file at file: a temporary name beside the final
    // file, which is saving_target() during the call. Return false on
    // failure (reporting it to the user is the derived class's task).
    virtual bool save_file(wxFileName file);
    // Reads the object's file.
    virtual bool load_file(wxFileName file);
    // Called after load_file with the chosen path(s).
    virtual bool load_file_list(wxArrayString files);

    // The file a save is producing, while save_file runs.
    const wxFileName& saving_target() const { return saving_target_; }

private:
    bool load_current();
    bool save_replacing(const wxFileName& target);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    wxFileName current_file_;
    wxArrayString file_list_;
    wxString message_;
    wxString wildcard_;
    wxString settings_name_;
    bool ask_for_name_ = true;
    wxFileName saving_target_;
};
