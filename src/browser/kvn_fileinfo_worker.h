// kvn_fileinfo_worker: the file browser's background thread and its
// in-memory cache of file information. Callers ask get_fileinfo for a path
// while they draw: a finished record comes back at once as a copy, any other
// path is queued (once, however many ask) and an empty record comes back.
// The thread serves the queue one path at a time in ascending order of the
// UTF-8 paths, stores each success in the cache and writes records that did
// not come from disk to their record files. A failed path is asked of the
// source again when asked for again (the source answers its own failures at
// once); a path whose generation threw is not queued again in this run.
//
// At each start, before serving, the thread (at the lowest priority) deletes
// the record files of the cache folder whose media file has gone or changed.
//
// Threads: get_fileinfo from any thread (the GUI, the CITP server); the
// source runs on the worker thread only. One lock guards the cache and the
// queue; it is never held during generation or disk access.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "browser/kvn_fileinfo.h"

class kvn_fileinfo_source;

class kvn_fileinfo_worker {
public:
    // The request text that empties the queue instead of naming a file.
    static constexpr const char* clear_request = "clear_fileinfo_request";

    // record_folder: the folder of the record files that the start-up
    // clean-up checks (get_fileinfo_cache_folder() in the program).
    kvn_fileinfo_worker(kvn_fileinfo_source& source, std::string record_folder);
    // Stops and joins the thread (at most one generation or one idle wait).
    ~kvn_fileinfo_worker();
    kvn_fileinfo_worker(const kvn_fileinfo_worker&) = delete;
    kvn_fileinfo_worker& operator=(const kvn_fileinfo_worker&) = delete;

    // Starts the thread (once).
    void start();
    // Asks the thread to stop and waits for it.
    void stop();

    kvn_fileinfo get_fileinfo(const std::string& path);

    // Paths waiting to be served, and records served, for inspection.
    std::size_t pending_count() const;
    std::size_t cached_count() const;

private:
    void run();
    void clean_record_folder();
    bool serve_one();

    kvn_fileinfo_source& source_;
    std::string record_folder_;
    mutable std::mutex lock_;
    std::map<std::string, kvn_fileinfo> cache_;
    std::set<std::string> pending_;
    std::set<std::string> failed_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
