/*
 * Ties the file browser's model, its operations and input, and the file-information worker to the
 * stored settings. Construction restores the folder, shortcuts and slider through the model and
 * then starts the worker; destruction stops the worker and writes the same three values back.
 * Folder changes come back through a callback that counts them and clears the worker's requests.
 */
#include "browser/kvn_filebrowser_core.h"

#include <wx/utils.h>

#include "browser/kvn_volume_list.h"
#include "foundation/config/kvn_config.h"

namespace {

constexpr const char* section = "/filebrowser/";

}  // namespace

kvn_filebrowser_core::kvn_filebrowser_core(kvn_config& config, const std::string& record_folder)
    : config_(config),
      filter_(config),
      generator_(filter_),
      model_([] { return kvn_volume_list::read(); },
             [this] {
                 // Uses members declared after the model, so no folder change may happen before
                 // the constructor body runs.
                 ++folder_changes_;
                 worker_.get_fileinfo(kvn_fileinfo_worker::clear_request);
             }),
      operations_(model_),
      input_(model_, operations_),
      worker_(generator_, record_folder) {
    read_directory(config_.get_string(section, "lastpath", "./Footage/"));
    load_shortcuts();
    model_.set_detail_value(config_.get_double(section, "detail_slider_value", 0.0));
    worker_.start();
}

kvn_filebrowser_core::~kvn_filebrowser_core() {
    worker_.stop();
    store_settings();
}

std::string kvn_filebrowser_core::home_folder() { return wxGetHomeDir().utf8_string(); }

void kvn_filebrowser_core::load_shortcuts() {
    for (const std::string& path : config_.get_string_array(section, "shortcuts")) model_.add_shortcut(path);
    // A list saved empty also gets these defaults at the next start.
    if (model_.shortcuts().empty()) {
        model_.add_shortcut(home_folder());
        model_.add_shortcut("");
    }
}

void kvn_filebrowser_core::store_settings() {
    config_.set_string(section, "lastpath", model_.current_path());
    config_.set_double(section, "detail_slider_value", model_.detail_value());
    config_.set_string_array(section, "shortcuts", model_.shortcuts());
}

void kvn_filebrowser_core::read_directory(const std::string& path) { model_.read_directory(path); }

void kvn_filebrowser_core::go_home(bool ctrl) {
    if (ctrl) {
        // Written at once, not at destruction, and the shown folder stays.
        config_.set_string(section, "home", model_.current_path());
        return;
    }
    const std::string stored = config_.get_string(section, "home", "");
    read_directory(stored.empty() ? home_folder() : stored);
}
