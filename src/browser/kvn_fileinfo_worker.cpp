/*
 * Serves file information on one background thread and hands the results back through a cache that
 * callers poll. get_fileinfo only looks up and queues, so it does not wait for a generation; run
 * takes the paths up through serve_one, which fills cache_ for a later call. lock_ guards cache_,
 * pending_, failed_ and stopping_, and is released around the calls to source_ and the file
 * access. After stop another start is possible, with the cache and the queue kept.
 */
#include "browser/kvn_fileinfo_worker.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "browser/kvn_fileinfo_generator.h"
#include "browser/kvn_fileinfo_source.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_thread_priority.h"

namespace {

// Queueing a path does not signal wake_, only stop does, so an idle thread notices a new request
// after about this long at most.
constexpr std::chrono::milliseconds idle_wait{200};

// A record whose header does not load counts as outdated, as does one whose media time differs by
// a single second either way.
bool record_is_current(const std::string& record_file) {
    kvn_fileinfo record;
    if (!record.load_header(record_file)) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(record.media_path, error)) return false;
    std::int64_t seconds = 0;
    return fileinfo_modification_seconds(record.media_path, seconds) && seconds == record.modified;
}

}  // namespace

kvn_fileinfo_worker::kvn_fileinfo_worker(kvn_fileinfo_source& source, std::string record_folder)
    : source_(source), record_folder_(std::move(record_folder)) {}

kvn_fileinfo_worker::~kvn_fileinfo_worker() { stop(); }

void kvn_fileinfo_worker::start() {
    if (thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Reset before the thread exists: after an earlier stop the flag is still true and run
        // would return without serving.
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void kvn_fileinfo_worker::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

kvn_fileinfo kvn_fileinfo_worker::get_fileinfo(const std::string& path) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = cache_.find(path);
    if (found != cache_.end()) return found->second;
    if (path == clear_request) {
        // Drops only the waiting paths; finished records and the list of paths that threw stay.
        pending_.clear();
    } else if (!path.empty() && failed_.count(path) == 0) {
        pending_.insert(path);
    }
    return kvn_fileinfo{};
}

std::size_t kvn_fileinfo_worker::pending_count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return pending_.size();
}

std::size_t kvn_fileinfo_worker::cached_count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return cache_.size();
}

void kvn_fileinfo_worker::run() {
    // The lowest priority of the toolkit's scale: the worker gives way to
    // the frame loop and the decoders.
    kvn_thread_priority::lower_calling_thread(0);
    clean_record_folder();
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_) return;
        }
        if (serve_one()) continue;
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait_for(guard, idle_wait, [this] { return stopping_; });
    }
}

void kvn_fileinfo_worker::clean_record_folder() {
    std::error_code error;
    std::vector<std::string> records;
    for (std::filesystem::directory_iterator it(record_folder_, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& file = it->path();
        const std::string name = file.filename().string();
        if (name.empty() || name[0] == '.' || file.extension() != ".thumbnail") continue;
        if (it->is_regular_file(error)) records.push_back(file.string());
    }
    // Removal waits until the listing is finished, so the folder does not change under the
    // iterator.
    for (const std::string& record : records) {
        if (record_is_current(record)) continue;
        std::error_code ignored;
        std::filesystem::remove(record, ignored);
    }
}

bool kvn_fileinfo_worker::serve_one() {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (pending_.empty()) return false;
        // The path stays in pending_ while it is generated, so callers who ask meanwhile do not
        // queue it a second time.
        path = *pending_.begin();
    }
    kvn_fileinfo record;
    bool made = false;
    bool thrown = false;
    try {
        made = source_.generate_fileinfo(record, path);
    } catch (const std::exception& fault) {
        thrown = true;
        KVN_INFO("File information of " + path + " failed: " + fault.what());
    } catch (...) {
        thrown = true;
        KVN_INFO("File information of " + path + " failed: unknown exception");
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Erasing and caching under one lock leaves no moment in which a finished path is neither
        // waiting nor cached and would be queued again. If the queue was cleared during the
        // generation, the erase finds nothing and the record is still cached.
        pending_.erase(path);
        if (made && !thrown) cache_[path] = record;
        if (thrown) failed_.insert(path);
    }
    if (made && record.valid && !record.from_disk) record.save();
    return true;
}
