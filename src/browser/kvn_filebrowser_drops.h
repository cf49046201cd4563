// kvn_filebrowser_drops: what a drop of the browser's selection does, by the
// kind number of the widget it was dropped on: the status field (3) deletes
// the selected files and empty folders without a question; the layer
// manager (6) and a track (12) add a Live Editor clip per path and place it
// on the active track; the Live Editor (11) adds the clips only; preload
// clips and places (15, 16), playlist cells (28), the preload bank (42),
// browser entries (56, 57) and clips (63) receive the paths; anything else
// does nothing. And what paths dropped on a folder entry do: after the
// question "Do you want to move these items?" they move into it, unless the
// folder itself is among them.
//
// Threads: the GUI thread only.
#pragma once
#include <set>
#include <string>

class kvn_filebrowser_drop_services;
class kvn_filebrowser_model;
class kvn_filebrowser_operations;

class kvn_filebrowser_drops {
public:
    enum class action { delete_selection, add_on_track, add_to_live_editor, hand_paths, nothing };

    static action action_for(int target_kind);

    kvn_filebrowser_drops(kvn_filebrowser_model& model, kvn_filebrowser_operations& operations,
                          kvn_filebrowser_drop_services& services);

    // The selection dropped on a widget of the kind; the drop's result
    // (true when the target took it).
    bool drop_selection(int target_kind);
    // Paths dropped on the folder entry at folder; always true.
    bool drop_on_folder(const std::string& folder, const std::set<std::string>& paths);

private:
    kvn_filebrowser_model& model_;
    kvn_filebrowser_operations& operations_;
    kvn_filebrowser_drop_services& services_;
};
