/*
 * Answers small process-wide queries through the platform helpers and the hash function, and hands
 * out one shared mutex.
 */
#include "foundation/system/kvn_system_services.h"

#include "foundation/math/kvn_murmur_hash2.h"
#include "platform/kvn_process_identity.h"
#include "platform/kvn_system_memory.h"

bool is_user_admin() { return kvn_process_identity::is_superuser(); }

std::uint64_t get_memory_status() {
    const auto available = kvn_system_memory::meminfo_kilobytes("MemAvailable");
    // The figure is in kilobytes, hence the factor 1024; a missing or zero figure falls through to
    // the free-memory query.
    if (available && *available != 0) return *available * 1024u;
    return kvn_system_memory::free_bytes();
}

std::uint32_t hash_string(std::string text) {
    return murmur_hash2(text.data(), static_cast<std::int32_t>(text.size()), 0);
}

// The static is initialised once even if several threads make the first call together.
std::mutex& get_shared_io_lock() {
    // Never destroyed: IO threads may still take it while the process exits.
    static std::mutex* lock = new std::mutex;
    return *lock;
}
