#include "support/kvn_scratch_config.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

namespace kvn_test {

namespace {

std::filesystem::path make_scratch_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvn-config-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("scratch_config: cannot make a temporary folder");
    return pattern;
}

}  // namespace

scratch_config::scratch_config()
    : folder_(make_scratch_folder()), store_(std::make_unique<kvn_config>(folder_ / "config.xml")) {}

scratch_config::~scratch_config() {
    store_.reset();
    std::error_code ignored;  // a folder already gone is no fault of the test
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kvn_test
