#include "foundation/system/kvn_system_services.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "foundation/math/kvn_murmur_hash2.h"

namespace {

// "MemAvailable:" of /proc/meminfo in bytes, 0 when not there.
std::uint64_t mem_available() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024u;
    }
    return 0;
}

}  // namespace

bool is_user_admin() { return geteuid() == 0; }

std::uint64_t get_memory_status() {
    if (const std::uint64_t available = mem_available()) return available;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
}

std::uint32_t hash_string(std::string text) {
    return murmur_hash2(text.data(), static_cast<std::int32_t>(text.size()), 0);
}

std::mutex& get_shared_io_lock() {
    // Never destroyed: IO threads may still take it while the process exits.
    static std::mutex* lock = new std::mutex;
    return *lock;
}
