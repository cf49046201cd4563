/*
 * Guards two file names with one lock, so that a check against both sees them at the same moment.
 * The setters overwrite without checking.
 */
#include "media/cache/kvn_cache_lock_names.h"

void kvn_cache_lock_names::set_write_lock_name(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock);
    write_name = path;
}

void kvn_cache_lock_names::set_read_lock_name(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock);
    read_name = path;
}

std::string kvn_cache_lock_names::write_lock_name() const {
    std::lock_guard<std::mutex> hold(lock);
    return write_name;
}

std::string kvn_cache_lock_names::read_lock_name() const {
    std::lock_guard<std::mutex> hold(lock);
    return read_name;
}

bool kvn_cache_lock_names::is_locked(const std::string& path) const {
    std::lock_guard<std::mutex> hold(lock);
    return path == write_name || path == read_name;
}

// Check and claim share one lock hold; calling is_locked and then set_read_lock_name would let
// another thread take the path in between.
bool kvn_cache_lock_names::try_take_read_lock(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock);
    if (path == write_name || path == read_name) return false;
    read_name = path;
    return true;
}
