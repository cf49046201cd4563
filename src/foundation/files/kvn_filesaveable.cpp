/*
 * Gives derived classes the dialogs, the remembered file and the replace-on-success saving around
 * their own load_file and save_file. Every dialog goes through show_file_dialog, which takes the
 * answer into current_file_ and file_list_; loads then pass through load_current and saves through
 * save_replacing. ask_for_name_ decides whether save() may reuse the current file. The constructor
 * and destructor carry the last file over to the next object with the same settings name.
 */
#include "foundation/files/kvn_filesaveable.h"

#include <algorithm>
#include <string>

#include <wx/display.h>
#include <wx/filedlg.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/files/kvn_file_replacement.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// Leaves a strip of the dialog on the display, so that it can still be grabbed after a change to a
// smaller one.
constexpr int dialog_margin = 100;  // the dialog keeps this far from the display's right and bottom edge
constexpr const char* unpacked_show_part_stem = "kvn_saved";
constexpr const char* file_dialog_window_name = "filedlg";

std::string utf8(const wxString& text) { return text.utf8_string(); }

std::string lastfile_section(const wxString& settings_name) {
    return kvn_settings::filesaving_lastfile_section(utf8(settings_name));
}

wxString read_lastfile_text(kvn_config& cfg, const wxString& settings_name,
                            const kvn_settings::setting_key<std::string_view>& key) {
    return wxString::FromUTF8(cfg.get_string(lastfile_section(settings_name), key.key, key.fallback));
}

void write_lastfile_text(kvn_config& cfg, const wxString& settings_name,
                         const kvn_settings::setting_key<std::string_view>& key, const wxString& value) {
    cfg.set_string(lastfile_section(settings_name), key.key, utf8(value));
}

std::string dialog_key(const wxString& settings_name, std::string_view suffix) {
    return kvn_settings::filedialog_key(utf8(settings_name), suffix);
}

// The stored dialog position, kept at least dialog_margin pixels inside
// the primary display's right and bottom edge.
wxPoint stored_dialog_position(kvn_config& cfg, const wxString& settings_name) {
    // On a 1920 x 1080 display a stored position of (2500, 300) becomes (1820, 300). Only the
    // right and bottom are limited; small or negative values pass unchanged.
    const wxSize display = wxDisplay().GetGeometry().GetSize();
    const int x =
        cfg.get_int(kvn_settings::filedialog_section, dialog_key(settings_name, kvn_settings::filedialog_posx_suffix),
                    kvn_settings::filedialog_position_default);
    const int y =
        cfg.get_int(kvn_settings::filedialog_section, dialog_key(settings_name, kvn_settings::filedialog_posy_suffix),
                    kvn_settings::filedialog_position_default);
    return wxPoint(std::min(x, display.x - dialog_margin), std::min(y, display.y - dialog_margin));
}

// Uses the same section and key suffixes as stored_dialog_position; the two must change together.
void store_dialog_position(kvn_config& cfg, const wxString& settings_name, const wxPoint& position) {
    cfg.set_int(kvn_settings::filedialog_section, dialog_key(settings_name, kvn_settings::filedialog_posx_suffix),
                position.x);
    cfg.set_int(kvn_settings::filedialog_section, dialog_key(settings_name, kvn_settings::filedialog_posy_suffix),
                position.y);
}

// The separator at the end matters: the constructor joins the stored folder and name without
// adding one.
wxString folder_with_separator(const wxFileName& file) {
    return file.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

}  // namespace

kvn_filesaveable::kvn_filesaveable(kvn_config& config, kvn_modal_dialogs& dialogs, const wxString& settings_name,
                                   const wxString& wildcard, const wxString& message)
    : config_(config), dialogs_(dialogs), message_(message), wildcard_(wildcard), settings_name_(settings_name) {
    // Stored "/home/a/" and "b.kvs" give "/home/a/b.kvs". The file need not exist any more; save()
    // and load_from check that themselves.
    const wxString name = read_lastfile_text(config_, settings_name_, kvn_settings::filesaving_lastfilename);
    const wxString folder = read_lastfile_text(config_, settings_name_, kvn_settings::filesaving_lastdirname);
    current_file_ = wxFileName(folder + name);
}

// Stores whatever current_file_ is at the end, so a cleared one stores an empty name and folder.
kvn_filesaveable::~kvn_filesaveable() {
    write_lastfile_text(config_, settings_name_, kvn_settings::filesaving_lastfilename, current_file_.GetFullName());
    write_lastfile_text(config_, settings_name_, kvn_settings::filesaving_lastdirname,
                        folder_with_separator(current_file_));
}

// The defaults succeed without doing anything. A class that keeps this save_file writes no
// temporary file, and the commit then reports success with the target untouched.
bool kvn_filesaveable::save_file(wxFileName) { return true; }

bool kvn_filesaveable::load_file(wxFileName) { return true; }

bool kvn_filesaveable::load_file_list(wxArrayString) { return true; }

bool kvn_filesaveable::check_file(const wxFileName&) { return true; }

bool kvn_filesaveable::show_file_dialog(bool open, bool confirm_overwrite) {
    kvn_file_dialog_request request;
    request.message = message_ + " ";
    request.default_dir = current_file_.GetPath(wxPATH_GET_VOLUME);
    request.default_file = current_file_.GetFullName();
    request.wildcard = wildcard_;
    // The overwrite prompt applies to saving only; when opening, confirm_overwrite has no effect.
    request.style = open ? wxFD_OPEN : (wxFD_SAVE | (confirm_overwrite ? wxFD_OVERWRITE_PROMPT : 0));
    request.position = stored_dialog_position(config_, settings_name_);
    request.window_name = file_dialog_window_name;

    const kvn_file_dialog_answer answer = dialogs_.show_file_dialog(kvn_shell::main_frame(), request);
    // Cancelling returns before anything is stored, so the current file, the list and the position
    // stay as they were.
    if (!answer.confirmed) return false;
    store_dialog_position(config_, settings_name_, answer.position);
    current_file_ = wxFileName(answer.path);
    file_list_ = answer.paths;
    return true;
}

// With only_choose the caller gets the chosen file through current_file() and file_list(), nothing
// is loaded, and ask_for_name_ keeps its value.
bool kvn_filesaveable::open_with_dialog(bool only_choose) {
    if (!show_file_dialog(true, true)) return false;
    if (only_choose) return true;
    if (!load_current()) return false;
    ask_for_name_ = false;
    return true;
}

bool kvn_filesaveable::load_from(const wxString& path) {
    // The path is tested first, so the user sees a dialog only when no file is there. A path that
    // leads nowhere is not an error in itself; only cancelling the dialog is.
    if (wxFileName::FileExists(path)) {
        current_file_ = wxFileName(path);
        // Without this, load_file_list would get the files of an earlier dialog. The dialog branch
        // fills the list itself.
        file_list_.Clear();
        file_list_.Add(current_file_.GetFullPath());
    } else if (!show_file_dialog(true, true)) {
        return false;
    }
    if (!load_current()) return false;
    // Cleared only after the load, which needs it. The emptied name does not exist as a file, so
    // the next save() asks for one although ask_for_name_ is off.
    if (path.Contains(unpacked_show_part_stem)) current_file_.Clear();
    ask_for_name_ = false;
    return true;
}

bool kvn_filesaveable::save(bool confirm_overwrite) {
    // Either condition leads to the dialog: no load or save() has succeeded yet, or the file has
    // vanished since.
    if (ask_for_name_ || !current_file_.FileExists()) {
        if (!show_file_dialog(false, confirm_overwrite)) return false;
    }
    if (!save_replacing(current_file_)) return false;
    // Reached only after a successful write, so a first save that fails leaves the question in
    // place for the next attempt.
    ask_for_name_ = false;
    return true;
}

bool kvn_filesaveable::save_as() {
    if (!show_file_dialog(false, true)) return false;
    return save_replacing(current_file_);
}

// With the wildcard "*.kvs", "/tmp/a" is saved as "/tmp/a.kvs" and "/tmp/a.kvs" stays as it is. No
// dialog is shown.
bool kvn_filesaveable::save_to_path(const wxString& path) {
    const wxString extension = wildcard_extension();
    const wxString full_path = path.Contains(extension) ? path : path + extension;
    return save_replacing(wxFileName(full_path));
}

bool kvn_filesaveable::load_current() {
    // load_file gets the single current file; the whole list follows only if that succeeded.
    if (!load_file(current_file_)) return false;
    return load_file_list(file_list_);
}

// The path shared by every save. The replacement object must live through save_file and commit,
// since its destructor is what removes the temporary file after a failure.
bool kvn_filesaveable::save_replacing(const wxFileName& target) {
    kvn_file_replacement replacement(target);
    // Set only around save_file, which receives the temporary name and may need the final one, for
    // instance for what it writes into the file.
    saving_target_ = target;
    const bool written = save_file(replacement.temporary());
    saving_target_.Clear();
    // A failed write skips the commit, so the target keeps its old content.
    return written && replacement.commit();
}

wxString kvn_filesaveable::wildcard_extension() const {
    // The search runs from the end: "Shows (*.kvs)|*.kvs" gives ".kvs", not the text after the
    // first star.
    const int last_star = wildcard_.Find('*', true);
    return last_star == wxNOT_FOUND ? wildcard_ : wildcard_.Mid(static_cast<size_t>(last_star) + 1);
}
