/*
 * Both changes switch the folder first and reset the remembered one second, so the next look finds
 * the new folder.
 */
#include "support/kvn_test_working_folder.h"

#include "foundation/files/kvn_app_folders.h"

namespace kvn_test {

scoped_cwd::scoped_cwd(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
    reset_working_dir_path();
}

scoped_cwd::~scoped_cwd() {
    std::filesystem::current_path(previous_);
    reset_working_dir_path();
}

}  // namespace kvn_test
