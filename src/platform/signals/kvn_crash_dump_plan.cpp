/*
 * Holds the crash dump settings in a fixed buffer and atomics, so that claiming, naming and
 * waiting need neither heap nor locks. The claim count enforces the limit, while a separate index
 * numbers the file names.
 */
#include "platform/signals/kvn_crash_dump_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

bool kvn_crash_dump_plan::set_folder(const std::filesystem::path& folder) {
    const std::string& text = folder.native();
    // The copy below takes the terminator too, so a path of exactly the buffer's size is refused.
    if (text.empty() || text.size() >= sizeof(folder_)) return false;
    std::memcpy(folder_, text.c_str(), text.size() + 1);
    // Released after the copy and paired with the acquire in folder(): a reader that sees true
    // also sees the whole path.
    folder_set_.store(true, std::memory_order_release);
    return true;
}

const char* kvn_crash_dump_plan::folder() const { return folder_set_.load(std::memory_order_acquire) ? folder_ : ""; }

bool kvn_crash_dump_plan::create_folder() const {
    const char* target = folder();
    if (!*target) return false;
    // Each parent in turn, from the top; those that exist already stay as
    // they are.
    char partial[PATH_MAX];
    const std::size_t length = std::strlen(target);
    // Starting at 1 skips the leading slash: "/a/b" makes "/a", then "/a/b".
    for (std::size_t end = 1; end <= length; ++end) {
        if (end < length && target[end] != '/') continue;
        std::memcpy(partial, target, end);
        partial[end] = '\0';
        if (::mkdir(partial, 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    // EEXIST may also mean a plain file, hence this last check.
    return ::stat(target, &info) == 0 && S_ISDIR(info.st_mode);
}

bool kvn_crash_dump_plan::claim_dump() {
    const int limit = dump_limit_.load();
    int taken = dumps_claimed_.load();
    while (taken < limit) {
        // A failed exchange reloads taken, so the limit is tested again against the current count.
        if (dumps_claimed_.compare_exchange_weak(taken, taken + 1)) return true;
    }
    return false;
}

void kvn_crash_dump_plan::append_file_stem(kvn_signal_safe_text& name, std::int64_t utc_seconds) {
    const long index = next_index_.fetch_add(1);
    // Run 12 with index 0 begins "kvn_00012_0000_".
    name.append("kvn_").append_decimal(run_number_.load(), 5).append("_");
    name.append_decimal(index, 4).append("_");
    clock_.append(name, utc_seconds);
}

void kvn_crash_dump_plan::wait_for_writers(int max_milliseconds) const {
    const timespec pause{0, 10 * 1000 * 1000};
    // Counts pauses, not measured time: a maximum of 25 allows three of them.
    for (int waited = 0; writers_.load() > 0 && waited < max_milliseconds; waited += 10) nanosleep(&pause, nullptr);
}

namespace {
// Constant-initialised: a handler may be the first to reach it.
constinit kvn_crash_dump_plan process_plan;
}  // namespace

kvn_crash_dump_plan& crash_dump_plan() { return process_plan; }
