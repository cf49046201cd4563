// kvn_filebrowser_core: the file browser's state and services without its
// drawing: the model, its file operations and input, the hidden-file
// filter, the file-information generator and its worker thread, and the
// settings of /filebrowser/. Construction shows `lastpath` ("./Footage/"),
// loads the shortcuts (the home folder and the drive view when there are
// none), sets the detail slider from `detail_slider_value` and starts the
// worker. Destruction joins the worker first, then writes `lastpath`,
// `detail_slider_value` and `shortcuts` back to the store: the owner
// destroys the core before the store is saved.
//
// Threads: the GUI thread, apart from get_fileinfo (any thread).
#pragma once
#include <memory>
#include <string>

#include "browser/kvn_filebrowser_input.h"
#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowser_operations.h"
#include "browser/kvn_fileinfo_generator.h"
#include "browser/kvn_fileinfo_worker.h"
#include "browser/kvn_hidden_file_filter.h"

class kvn_config;

class kvn_filebrowser_core {
public:
    // config outlives the core. record_folder: the folder of the record
    // files (get_fileinfo_cache_folder() in the program).
    kvn_filebrowser_core(kvn_config& config, const std::string& record_folder);
    ~kvn_filebrowser_core();
    kvn_filebrowser_core(const kvn_filebrowser_core&) = delete;
    kvn_filebrowser_core& operator=(const kvn_filebrowser_core&) = delete;

    kvn_fileinfo get_fileinfo(const std::string& path) { return worker_.get_fileinfo(path); }
    bool is_hidden_file(const std::string& path) const { return filter_.is_hidden_file(path); }

    // The home button: the stored home, else the user's home folder; with
    // Ctrl held the current path becomes the stored home.
    void go_home(bool ctrl);
    // Shows a folder; every folder change empties the worker's queue.
    void read_directory(const std::string& path);

    kvn_filebrowser_model& model() { return model_; }
    kvn_filebrowser_operations& operations() { return operations_; }
    kvn_filebrowser_input& input() { return input_; }
    kvn_fileinfo_worker& worker() { return worker_; }

    static std::string home_folder();
    // Counts the folder changes (the drawing forgets its entries' records).
    unsigned folder_changes() const { return folder_changes_; }

private:
    void load_shortcuts();
    void store_settings();

    kvn_config& config_;
    kvn_hidden_file_filter filter_;
    kvn_fileinfo_generator generator_;
    kvn_filebrowser_model model_;
    kvn_filebrowser_operations operations_;
    kvn_filebrowser_input input_;
    kvn_fileinfo_worker worker_;
    unsigned folder_changes_ = 0;
};
