// A settings store of a test's own.
#pragma once
#include <filesystem>
#include <memory>

#include "foundation/config/kvn_config.h"

namespace kvn_test {

// A settings store on a config.xml of its own in a fresh temporary folder,
// which goes with the object. Tests make one and hand it to the objects they
// test, as the program's composition hands its store down.
class scratch_config {
public:
    scratch_config();
    ~scratch_config();
    scratch_config(const scratch_config&) = delete;
    scratch_config& operator=(const scratch_config&) = delete;

    kvn_config& store() { return *store_; }
    kvn_config& operator*() { return *store_; }
    kvn_config* operator->() { return store_.get(); }
    const std::filesystem::path& file() const { return store_->file_path(); }

private:
    std::filesystem::path folder_;
    std::unique_ptr<kvn_config> store_;
};

}  // namespace kvn_test
