#include "support/kvn_scratch_config.h"

#include <unistd.h>

#include <stdexcept>
#include <string>

#include "foundation/report/kvn_report.h"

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
    unbind_report_settings(*store_);  // a test that bound the reporter to it need not remember
    store_.reset();
    std::error_code ignored;  // a folder already gone is no fault of the test
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kvn_test
