// kvn_filebrowser_operations: the file operations of the file browser on
// its model's selection, clipboard and current folder: paste (copies or
// moves with "(Copy)" names beside existing entries), delete (files and
// empty folders only), rename one entry or a numbered series from a
// template, move into a folder, and create a folder. Nothing is ever
// replaced: an operation whose destination exists (and is not the source)
// skips that path and logs it. A failing call is logged with its paths and
// the operation goes on with the next path. After each change the model
// re-reads its folder.
//
// Threads: the GUI thread only.
#pragma once
#include <string>

class kvn_filebrowser_model;

class kvn_filebrowser_operations {
public:
    // What the delete pop-up shows for the current selection.
    enum class delete_question { ask_delete, only_non_empty_folders, nothing };

    explicit kvn_filebrowser_operations(kvn_filebrowser_model& model);

    // Pastes the clipboard into target (the current folder when target is
    // no folder). A move empties the clipboard; a copy keeps it.
    void paste(const std::string& target);
    delete_question classify_selection() const;
    void delete_selection();
    // Applies a typed rename template to the selection, in its order.
    void rename_selection(const std::string& typed);
    // Moves source into folder under its own name; false when skipped.
    bool move_into(const std::string& source, const std::string& folder);
    // Creates the folder name in the current folder; false when refused.
    bool create_directory(const std::string& name);

    // The name paste gives to source in target: its own, else with
    // "(Copy)", "(Copy)1", ... before its extension.
    static std::string paste_destination(const std::string& source, const std::string& target,
                                         const std::string& copy_word);

private:
    kvn_filebrowser_model& model_;
};
