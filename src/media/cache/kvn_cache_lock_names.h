// kvn_cache_lock_names: the two names that keep readers of frame cache
// files away from files in use: write_lock_name, the file the compression
// thread is writing, and read_lock_name, the file a reader is opening.
//
// Threads: any; one lock guards both names.
#pragma once
#include <mutex>
#include <string>

class kvn_cache_lock_names {
public:
    void set_write_lock_name(const std::string& path);
    void set_read_lock_name(const std::string& path);
    std::string write_lock_name() const;
    std::string read_lock_name() const;
    // True when path is the file being written or being opened.
    bool is_locked(const std::string& path) const;
    // Takes path as read_lock_name when it is neither: true when taken.
    bool try_take_read_lock(const std::string& path);

private:
    mutable std::mutex lock;
    std::string write_name;
    std::string read_name;
};
