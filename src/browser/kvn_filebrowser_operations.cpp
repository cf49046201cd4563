/*
 * Carries out the browser's changes on disk, taking the paths from the model's selection or
 * clipboard. Renames and moves go through rename_logged, which refuses an existing destination,
 * and paste first looks for a free name. Paste, delete, rename and folder creation end with a
 * model refresh, which clears the selection; move_into leaves that to its caller.
 */
#include "browser/kvn_filebrowser_operations.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/intl.h>

#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_rename_template.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_rename_no_replace.h"

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as occupying its name.
    return fs::exists(fs::symlink_status(path, error));
}

bool is_empty_folder(const std::string& path) {
    std::error_code error;
    // A folder whose contents cannot be read counts as not empty, so it is not deleted.
    return fs::is_directory(path, error) && fs::is_empty(path, error) && !error;
}

// The name and the extension of a path's last component; a leading dot
// starts no extension.
void split_name(const std::string& path, std::string& name, std::string& extension) {
    // "a.tar.gz" splits into "a.tar" and "gz", without the dot.
    const std::string file = filebrowser_file_name(path);
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        name = file;
        extension.clear();
    } else {
        name = file.substr(0, dot);
        extension = file.substr(dot + 1);
    }
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool rename_logged(const std::string& from, const std::string& to) {
    // Renaming to the same path is a success with nothing to do; without this test it would meet
    // itself as an existing destination.
    if (from == to) return true;
    if (rename_no_replace(from, to)) return true;
    // errno tells why the rename failed, so it has to be read before another call can change it.
    if (errno == EEXIST) {
        KVN_INFO("File browser: " + to + " exists; " + from + " was not renamed");
    } else {
        KVN_INFO("File browser: cannot rename " + from + " to " + to + ": " + std::strerror(errno));
    }
    return false;
}

}  // namespace

kvn_filebrowser_operations::kvn_filebrowser_operations(kvn_filebrowser_model& model) : model_(model) {}

std::string kvn_filebrowser_operations::paste_destination(const std::string& source, const std::string& target,
                                                          const std::string& copy_word) {
    std::string name;
    std::string extension;
    split_name(source, name, extension);
    const std::string dot_extension = extension.empty() ? "" : "." + extension;
    std::string candidate = joined(target, name + dot_extension);
    // With "(Copy)" as the word and a.txt taken, the tries are a(Copy).txt, then a(Copy)1.txt,
    // a(Copy)2.txt. The first try has no number because counter is still 0.
    for (unsigned counter = 0; exists(candidate); ++counter)
        candidate = joined(target, name + copy_word + (counter > 0 ? std::to_string(counter) : "") + dot_extension);
    return candidate;
}

void kvn_filebrowser_operations::paste(const std::string& target) {
    // In the drive view the current path is "", so without a valid target the folder test in the
    // loop skips every source.
    const std::string folder = filebrowser_is_folder(target) ? target : model_.current_path();
    const std::string copy_word = wxGetTranslation("(Copy)").utf8_string();
    const std::vector<std::string> sources(model_.clipboard().begin(), model_.clipboard().end());
    for (const std::string& source : sources) {
        if (!filebrowser_is_folder(folder) || !exists(source)) continue;
        const std::string destination = paste_destination(source, folder, copy_word);
        if (model_.clipboard_copies()) {
            std::error_code error;
            // A name that was free a moment ago may be taken by now; copy_options::none then
            // reports an error and does not overwrite.
            fs::copy_file(source, destination, fs::copy_options::none, error);
            if (error) KVN_INFO("File browser: cannot copy " + source + " to " + destination + ": " + error.message());
        } else {
            rename_logged(source, destination);
        }
    }
    if (!model_.clipboard_copies()) model_.clear_clipboard();
    model_.refresh();
}

kvn_filebrowser_operations::delete_question kvn_filebrowser_operations::classify_selection() const {
    bool deletable = false;
    bool non_empty = false;
    for (const std::string& path : model_.selection()) {
        std::error_code error;
        if (fs::is_directory(path, error) && !is_empty_folder(path)) {
            non_empty = true;
        } else {
            deletable = true;
        }
    }
    // One deletable path is enough to ask: a file selected with a non-empty folder gives
    // ask_delete, and delete_selection later passes over the folder.
    if (deletable) return delete_question::ask_delete;
    return non_empty ? delete_question::only_non_empty_folders : delete_question::nothing;
}

void kvn_filebrowser_operations::delete_selection() {
    const std::vector<std::string> paths(model_.selection().begin(), model_.selection().end());
    for (const std::string& path : paths) {
        std::error_code error;
        // The status is that of the link itself, so a link to a folder is removed as a link and
        // the folder it points to stays.
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::is_regular_file(status) || fs::is_symlink(status) || is_empty_folder(path)) {
            fs::remove(path, error);
            if (error) KVN_INFO("File browser: cannot delete " + path + ": " + error.message());
        }
    }
    model_.refresh();
}

void kvn_filebrowser_operations::rename_selection(const std::string& typed) {
    // The selection is a std::set, so a series is numbered in byte order, not display order:
    // "B.txt" comes before "a.txt", although the list shows them the other way round.
    const std::vector<std::string> paths(model_.selection().begin(), model_.selection().end());
    const kvn_rename_template names(typed, paths.size());
    const std::string folder = model_.current_path();
    // In the drive view there is no folder to rename in, so the loop does not run.
    for (std::size_t i = 0; i < paths.size() && !folder.empty(); ++i) {
        std::string name;
        std::string extension;
        split_name(paths[i], name, extension);
        const std::string new_name = names.file_name_at(i, extension);
        // A name that is not plain ends the whole series, while a rename that fails below only
        // skips its own path.
        if (!is_plain_file_name(new_name) || !is_plain_file_name(names.name_at(i))) {
            KVN_INFO("File browser: the name \"" + new_name + "\" is not a plain file name; nothing renamed");
            break;
        }
        rename_logged(paths[i], joined(folder, new_name));
    }
    model_.refresh();
}

bool kvn_filebrowser_operations::move_into(const std::string& source, const std::string& folder) {
    if (!filebrowser_is_folder(folder)) return false;
    // When source already lies directly in folder, both paths are equal and rename_logged returns
    // true without touching the disk.
    const std::string destination = joined(folder, filebrowser_file_name(source));
    return rename_logged(source, destination);
}

bool kvn_filebrowser_operations::create_directory(const std::string& name) {
    if (name.empty()) return false;
    // The drive view is refused too, since it has no folder to create in.
    if (!is_plain_file_name(name) || model_.current_path().empty()) {
        KVN_INFO("File browser: the folder name \"" + name + "\" is not a plain file name");
        return false;
    }
    const std::string folder = joined(model_.current_path(), name);
    std::error_code error;
    // create_directory returns false without setting error when the folder is already there, which
    // is how the message tells the two cases apart.
    const bool made = fs::create_directory(folder, error);
    if (!made) KVN_INFO("File browser: cannot create " + folder + (error ? ": " + error.message() : ": it exists"));
    model_.refresh();
    return made;
}
