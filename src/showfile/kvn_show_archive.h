// kvn_show_archive: the show file ("*.kvn"), one zip archive that packs the
// files of the show parts (set, preload bank, playlist, keystone mapping,
// audio analyzer, control-input mappings), each written and read by the
// part itself, and last a copy of the program's configuration file
// "config.xml". Entries are named "kvn_saved" + the part's extension,
// deflated at the default level, stamped with the local time, no folders.
//
// Saving and loading either complete or change nothing: a save whose part
// fails writes no show, a load of a damaged show is refused before the
// running show is touched. Both report with coded messages (V004, LS008,
// LS009). Part files pass through a private temporary folder of each save
// and load.
//
// The editor (the show object) calls these from its kvn_filesaveable
// operations. GUI thread only.
#pragma once
#include <functional>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

class kvn_config;
class kvn_filesaveable;
class kvn_show_model;
class kvn_undo_history;

class kvn_show_archive {
public:
    // Told the new project base path (the show's folder) once the save or
    // load goes ahead, before any part is written or read.
    using base_path_setter = std::function<void(const wxFileName& folder)>;

    // "kvn_saved" + the part's wildcard extension.
    static wxString entry_name(const kvn_filesaveable& part);

    // Writes the show into file (the file being written, beside target
    // while a replacement produces it); target is the show file the user
    // chose. Null parts are skipped. False when target holds '#' (V004,
    // nothing written, base path untouched), when a part fails to save or
    // writes no file, or when the file cannot be written (LS008). The
    // settings store is saved to its file and copied into the show.
    static bool save(const wxFileName& file, const wxFileName& target, const std::vector<kvn_filesaveable*>& parts,
                     const base_path_setter& set_base_path, kvn_config& config);

    // Loads a show: checks the whole archive first (LS009 and false,
    // nothing changed, when it is no sound show); then sets the base path,
    // empties the application's last error text, reads the show's
    // configuration into the settings store for comparison, prepares the show model (kvn_show_model; null: there
    // is none to prepare), loads every part the archive holds with
    // error pop-ups suppressed (parts it lacks stay as they are) and
    // empties the undo history given. A part that fails or throws is reported and
    // the others still load.
    static bool load(const wxFileName& show, const std::vector<kvn_filesaveable*>& parts,
                     const base_path_setter& set_base_path, kvn_show_model* model, kvn_config& config,
                     kvn_undo_history& history);
};
