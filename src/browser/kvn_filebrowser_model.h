// kvn_filebrowser_model: what the file browser panel shows and keeps, apart
// from drawing: the current path, the listed paths in display order, the
// entries (the parent link first in a folder view), the history of folders
// left with its index, the keyboard cursor, the selection with its anchor,
// the clipboard with its mode, the shortcuts, the scroll position per folder
// and the detail slider's value.
//
// The current path is "" for the drive view (the volume list), else a
// folder. A typed path that names no folder empties the list and keeps the
// last folder as the current path. Paths are UTF-8 with '/' separators.
//
// Threads: the GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

struct kvn_filebrowser_modifiers {
    bool ctrl = false;
    bool shift = false;
};

class kvn_filebrowser_model {
public:
    static constexpr std::size_t most_shortcuts = 100;

    struct entry {
        std::string path;
        bool folder = false;
        bool parent = false;
    };

    // volumes: the places of the drive view; folder_change: called at the
    // start of every folder change (the owner empties the worker's queue).
    explicit kvn_filebrowser_model(std::function<std::vector<std::string>()> volumes,
                                   std::function<void()> folder_change = {});

    // Shows a folder, or the drive view for "". The scroll position is
    // remembered for the path left and becomes the one remembered for the
    // path shown (0 for a path not seen before), which is returned.
    double read_directory(std::string path);
    // The list's scroll position (0 top .. 1 bottom) as the view shows it.
    void set_scroll(double position) { scroll_ = position; }
    double scroll() const { return scroll_; }
    void refresh() { read_directory(current_path_); }
    void go_up();
    bool go_back();
    bool go_forward();

    const std::string& current_path() const { return current_path_; }
    const std::vector<std::string>& path_list() const { return path_list_; }
    const std::vector<entry>& entries() const { return entries_; }
    // True when entries()[0] is the parent link.
    bool has_parent_entry() const { return entries_.size() > path_list_.size(); }
    const std::vector<std::string>& history() const { return history_; }
    std::uint32_t history_index() const { return history_index_; }

    // Selection as a click with the given keys held.
    void select(const std::string& path, kvn_filebrowser_modifiers keys);
    void select_all();
    bool is_selected(const std::string& path) const { return selection_.count(path) != 0; }
    const std::set<std::string>& selection() const { return selection_; }
    const std::string& anchor() const { return anchor_; }

    std::int32_t cursor() const { return cursor_; }
    void set_cursor(std::int32_t index) { cursor_ = index; }
    // The entry under the keyboard cursor, or null.
    const entry* cursor_entry() const;

    void copy_selection();
    void cut_selection();
    void clear_clipboard() { clipboard_.clear(); }
    const std::set<std::string>& clipboard() const { return clipboard_; }
    bool clipboard_copies() const { return clipboard_copy_; }

    bool add_shortcut(const std::string& path);
    void remove_shortcut(const std::string& path);
    void set_shortcut(std::size_t index, const std::string& path);
    const std::vector<std::string>& shortcuts() const { return shortcuts_; }

    // The detail slider's value 0..1 (clamped) and the level 0..2 it gives.
    void set_detail_value(double value);
    double detail_value() const { return detail_value_; }
    int detail_level() const;

private:
    void remember_history(const std::string& path);
    void list_drives();
    void list_folder(const std::string& path);

    std::function<std::vector<std::string>()> volumes_;
    std::function<void()> folder_change_;
    std::string current_path_;
    std::vector<std::string> history_;
    std::uint32_t history_index_ = 0;
    std::int32_t cursor_ = 0;
    std::string anchor_;
    std::set<std::string> selection_;
    std::set<std::string> clipboard_;
    bool clipboard_copy_ = true;
    std::vector<std::string> path_list_;
    std::vector<entry> entries_;
    std::vector<std::string> shortcuts_;
    std::map<std::string, double> scroll_positions_;
    double scroll_ = 0.0;
    double detail_value_ = 0.0;
};

// True for a non-empty path naming an existing folder.
bool filebrowser_is_folder(const std::string& path);
// The folder part of a path: everything before the last '/', "/" for a
// path directly below the root, "" for "/" itself and for a path without '/'.
std::string filebrowser_folder_part(const std::string& path);
// The last component of a path.
std::string filebrowser_file_name(const std::string& path);
// The last component without its extension (what follows its last '.'; a
// name whose only '.' leads, such as ".hidden", has none).
std::string filebrowser_name_part(const std::string& path);
