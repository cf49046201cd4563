/*
 * Opens a file for exclusive use and maps page-aligned windows of it into a view. Two guards
 * apply: a process-wide set of held paths, and a non-blocking flock on the descriptor. open()
 * claims the path first and gives it back if a later step fails; close() gives it back after a
 * success. map_view() then works from the size read at opening, so later growth of the file is not
 * seen.
 */
#include "platform/kvn_file_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/kvn_mapped_view.h"

namespace {

// The paths that a file_mapping of this process holds open.
struct fmap_held_paths {
    std::mutex lock;
    std::set<std::string> paths;
};

fmap_held_paths& fmap_held() {
    static fmap_held_paths held;
    return held;
}

// The key is made by text alone: from /data, "a/../b" becomes "/data/b". Symbolic links are not
// resolved, so two names of one file give two keys, and the flock then refuses the second open.
std::string fmap_key(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

}  // namespace

std::uint64_t allocation_granularity() {
    static const std::uint64_t granule = [] {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::uint64_t>(page) : std::uint64_t{4096};
    }();
    return granule;
}

file_mapping::~file_mapping() { close(); }

bool file_mapping::is_held(const std::string& path) {
    fmap_held_paths& held = fmap_held();
    std::lock_guard<std::mutex> hold(held.lock);
    return held.paths.count(fmap_key(path)) != 0;
}

bool file_mapping::open(const std::string& path, int flags, int hint) {
    // Done first, so reopening the same path does not collide with this object's own entry in the
    // set.
    close();
    const std::string key = fmap_key(path);
    {
        fmap_held_paths& held = fmap_held();
        std::lock_guard<std::mutex> hold(held.lock);
        if (!held.paths.insert(key).second) return false;
    }
    const bool writable = (flags & 1) != 0;
    const int handle = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    struct stat status {};
    // LOCK_NB makes a file locked elsewhere fail at once instead of blocking the caller.
    const bool usable = handle >= 0 && flock(handle, LOCK_EX | LOCK_NB) == 0 && fstat(handle, &status) == 0;
    if (!usable) {
        if (handle >= 0) ::close(handle);
        std::lock_guard<std::mutex> hold(fmap_held().lock);
        fmap_held().paths.erase(key);
        return false;
    }
    file_handle = handle;
    held_path = key;
    file_size = static_cast<std::uint64_t>(status.st_size);
    view_access = writable ? 2 : 4;
    hint_value = hint;
    if (hint == 1 || hint == 3) posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (hint == 2) posix_fadvise(handle, 0, 0, POSIX_FADV_RANDOM);
    return true;
}

bool file_mapping::map_view(mapped_view& view, std::uint64_t offset, std::uint64_t length) {
    if (file_handle < 0) return false;
    const std::uint64_t granule = allocation_granularity();
    offset -= offset % granule;
    if (offset >= file_size) return false;
    // Goes up to the next page multiple, and a full page further when length is one already: with
    // 4096-byte pages, 0 gives 4096 and 4096 gives 8192. The length counts from the rounded-down
    // offset. In a 10000-byte file, offset 5000 and length 4096 become offset 4096 and 8192 bytes,
    // which the next line trims to 5904.
    std::uint64_t wanted = ((length + granule) / granule) * granule;
    if (offset + wanted > file_size) wanted = file_size - offset;
    if (wanted == 0) return false;
    if (view.is_mapped() && offset == window_offset && wanted == window_length) return true;
    const int protection = view_access == 2 ? (PROT_READ | PROT_WRITE) : PROT_READ;
    // Hint 3 has the pages read in during mmap, so the cost falls here and not at first access.
    const int populate = hint_value == 3 ? MAP_POPULATE : 0;
    void* address = mmap(nullptr, static_cast<std::size_t>(wanted), protection, MAP_SHARED | populate, file_handle,
                         static_cast<off_t>(offset));
    if (address == MAP_FAILED) return false;
    if (hint_value == 1) madvise(address, static_cast<std::size_t>(wanted), MADV_SEQUENTIAL);
    if (hint_value == 2) madvise(address, static_cast<std::size_t>(wanted), MADV_RANDOM);
    view.adopt(address, wanted);
    // Recorded only after mmap succeeded, so a failed call leaves the previous window's values in
    // place.
    window_offset = offset;
    window_length = wanted;
    return true;
}

void file_mapping::close() {
    if (file_handle >= 0) {
        ::close(file_handle);
        file_handle = -1;
        // The path is given up after the descriptor is closed, so another open() in this process
        // cannot claim it while the old descriptor is still open.
        std::lock_guard<std::mutex> hold(fmap_held().lock);
        fmap_held().paths.erase(held_path);
    }
    held_path.clear();
    view_access = 0;
    window_offset = 0;
    window_length = 0;
    file_size = 0;
}
