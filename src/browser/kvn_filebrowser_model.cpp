/*
 * Keeps the browser's state and rebuilds the listing from disk at each folder change. Going up,
 * back or forward and refreshing all pass through read_directory, which updates the history and
 * scroll positions, resets the selection, anchor and cursor, and then fills the lists through
 * list_drives or list_folder. In a folder view entries_ has the parent link ahead of the paths in
 * path_list_, so indices into the two differ by one there. The clipboard, shortcuts and detail
 * value survive a folder change.
 */
#include "browser/kvn_filebrowser_model.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "foundation/report/kvn_report.h"

namespace {

namespace fs = std::filesystem;

std::string lower_case(const std::string& text) {
    std::string out = text;
    // The cast matters because tolower is undefined for negative values other than EOF, and UTF-8
    // bytes above 127 are negative where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool filebrowser_is_folder(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as no folder.
    // Links are followed, so a link to a folder is one.
    return !path.empty() && fs::is_directory(path, error);
}

std::string filebrowser_folder_part(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return {};
    // "/home/a" gives "/home" and "/home" gives "/".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string filebrowser_file_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string filebrowser_name_part(const std::string& path) {
    const std::string name = filebrowser_file_name(path);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

kvn_filebrowser_model::kvn_filebrowser_model(std::function<std::vector<std::string>()> volumes,
                                             std::function<void()> folder_change)
    : volumes_(std::move(volumes)), folder_change_(std::move(folder_change)) {}

// Must run while current_path_ still names the folder being left. Going from "/a" to "/b" to "/c"
// leaves "/a", "/b" with index 2; go_back then sets index 1 and reads "/b", which is found here,
// so nothing is added.
void kvn_filebrowser_model::remember_history(const std::string& path) {
    const auto found = std::find(history_.begin(), history_.end(), path);
    if (found != history_.end()) {
        history_index_ = static_cast<std::uint32_t>(found - history_.begin());
        return;
    }
    // Leaving the drive view and refreshing the same folder record nothing.
    if (current_path_.empty() || current_path_ == path) return;
    // A new destination after going back drops the entries from the index on before the folder
    // left is appended.
    if (history_index_ < history_.size()) history_.erase(history_.begin() + history_index_, history_.end());
    history_.push_back(current_path_);
    history_index_ = static_cast<std::uint32_t>(history_.size());
}

// The path is taken by value because callers pass references to current_path_ or to elements of
// history_ and entries_, which change during the call.
double kvn_filebrowser_model::read_directory(std::string path) {
    remember_history(path);
    entries_.clear();
    // Saved before the lookup below: on a refresh both use the same key, so the position is kept.
    scroll_positions_[current_path_] = scroll_;
    scroll_ = scroll_positions_[path];
    // The callback runs with the entries already emptied but current_path_ still naming the old
    // folder.
    if (folder_change_) folder_change_();
    anchor_.clear();
    selection_.clear();
    path_list_.clear();
    cursor_ = 0;
    if (path.empty()) {
        current_path_.clear();
        list_drives();
    } else if (filebrowser_is_folder(path)) {
        // "/home/" becomes "/home", while the root "/" stays as it is.
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        current_path_ = path;
        list_folder(path);
    }
    return scroll_;
}

void kvn_filebrowser_model::list_drives() {
    for (const std::string& place : volumes_()) {
        path_list_.push_back(place);
        entries_.push_back(entry{place, true, false});
    }
}

void kvn_filebrowser_model::list_folder(const std::string& path) {
    // Added before the folder is opened, so one that cannot be read still offers a way out. For
    // "/" the link's path is "", the drive view.
    entries_.push_back(entry{filebrowser_folder_part(path), true, true});
    std::error_code error;
    fs::directory_iterator listing(path, error);
    if (error) {
        KVN_ERROR("The filebrowser cannot open the directory (Wrong permissions?)\n\n" + path);
        return;
    }
    const std::string prefix = path == "/" ? "/" : path + "/";
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // increment reports a failure through error where ++ would throw; the names read so far are
    // still listed.
    for (fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) break;
        const std::string name = listing->path().filename().string();
        std::error_code kind_error;
        // Names with a leading dot are left out for files only; such folders are listed.
        if (listing->is_directory(kind_error)) {
            folders.push_back(prefix + name);
        } else if (!name.empty() && name[0] != '.') {
            files.push_back(prefix + name);
        }
    }
    path_list_ = folders;
    path_list_.insert(path_list_.end(), files.begin(), files.end());
    // Folders and files are mixed by name without regard to case. Being stable, the sort keeps
    // folders first only between equal keys, such as a folder "A" and a file "a".
    std::stable_sort(path_list_.begin(), path_list_.end(),
                     [](const std::string& a, const std::string& b) { return lower_case(a) < lower_case(b); });
    for (const std::string& listed : path_list_)
        entries_.push_back(entry{listed, filebrowser_is_folder(listed), false});
}

void kvn_filebrowser_model::go_up() {
    if (current_path_.find('/') == std::string::npos || current_path_ == "/") {
        read_directory("");
    } else if (filebrowser_is_folder(current_path_)) {
        read_directory(filebrowser_folder_part(current_path_));
    }
}

bool kvn_filebrowser_model::go_back() {
    if (history_.empty() || history_index_ == 0) return false;
    --history_index_;
    // The path is already in history_, so remember_history only sets the index and adds no entry.
    read_directory(history_[history_index_]);
    return true;
}

bool kvn_filebrowser_model::go_forward() {
    if (history_index_ + 1 >= history_.size()) return false;
    ++history_index_;
    read_directory(history_[history_index_]);
    return true;
}

// Ctrl toggles one path and takes precedence over Shift. Shift selects the range between the
// anchor and the path, and the anchor moves on every call: in a list a, b, c, d, a click on b and
// Shift on d select b to d, and Shift on a then selects a to d.
void kvn_filebrowser_model::select(const std::string& path, kvn_filebrowser_modifiers keys) {
    if (keys.ctrl) {
        if (!selection_.erase(path)) selection_.insert(path);
    } else if (!keys.shift) {
        selection_ = {path};
    } else if (!anchor_.empty()) {
        const auto from = std::find(path_list_.begin(), path_list_.end(), path);
        const auto to = std::find(path_list_.begin(), path_list_.end(), anchor_);
        // If either end is not in the list, the selection stays as it was.
        if (from != path_list_.end() && to != path_list_.end()) {
            selection_.clear();
            // The path may lie before or after the anchor; the + 1 includes the later end in the
            // half-open range.
            selection_.insert(std::min(from, to), std::max(from, to) + 1);
        }
    }
    anchor_ = path;
}

void kvn_filebrowser_model::select_all() { selection_ = std::set<std::string>(path_list_.begin(), path_list_.end()); }

const kvn_filebrowser_model::entry* kvn_filebrowser_model::cursor_entry() const {
    // set_cursor stores its index unchecked, so the range is tested here. The pointer returned is
    // valid only until the entries are rebuilt.
    if (cursor_ < 0 || static_cast<std::size_t>(cursor_) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(cursor_)];
}

void kvn_filebrowser_model::copy_selection() {
    clipboard_ = selection_;
    clipboard_copy_ = true;
}

void kvn_filebrowser_model::cut_selection() {
    clipboard_ = selection_;
    clipboard_copy_ = false;
}

bool kvn_filebrowser_model::add_shortcut(const std::string& path) {
    if (shortcuts_.size() >= most_shortcuts) return false;
    if (std::find(shortcuts_.begin(), shortcuts_.end(), path) != shortcuts_.end()) return false;
    shortcuts_.push_back(path);
    return true;
}

void kvn_filebrowser_model::remove_shortcut(const std::string& path) {
    shortcuts_.erase(std::remove(shortcuts_.begin(), shortcuts_.end(), path), shortcuts_.end());
}

void kvn_filebrowser_model::set_shortcut(std::size_t index, const std::string& path) {
    if (index < shortcuts_.size()) shortcuts_[index] = path;
}

void kvn_filebrowser_model::set_detail_value(double value) { detail_value_ = std::clamp(value, 0.0, 1.0); }

int kvn_filebrowser_model::detail_level() const {
    const double scaled = 3.0 * detail_value_;
    // The limits are strict thirds: 0.3 scales to 0.9 and gives 0, 0.5 to 1.5 and gives 1, 0.7 to
    // 2.1 and gives 2.
    return scaled > 2.0 ? 2 : scaled > 1.0 ? 1 : 0;
}
