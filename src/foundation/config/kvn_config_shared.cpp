// The shared instance of the configuration store: a use count under one
// global lock. The store's own lock is never held while this one is taken.
#include <wx/log.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "foundation/config/kvn_config.h"

namespace {
std::mutex global_config_lock;
kvn_config* shared_config = nullptr;
std::uint64_t use_count = 0;
}  // namespace

kvn_config* kvn_config_acquire() {
    std::string problem;
    kvn_config* config;
    {
        std::lock_guard guard(global_config_lock);
        // A count that wrapped would drop the store under its holders.
        if (use_count == std::numeric_limits<std::uint64_t>::max())
            throw std::overflow_error("kvn_config_acquire: too many holders of the configuration store");
        if (!shared_config) {
            shared_config = new kvn_config(kvn_config::user_file_path());
            problem = shared_config->load_problem();
        }
        ++use_count;
        config = shared_config;
    }
    // Reported outside the lock: the reporter takes the store itself.
    if (!problem.empty()) wxLogWarning("%s", wxString::FromUTF8(problem));
    return config;
}

void kvn_config_release() {
    std::lock_guard guard(global_config_lock);
    if (use_count == 0) return;
    if (--use_count == 0) {
        delete shared_config;
        shared_config = nullptr;
    }
}
