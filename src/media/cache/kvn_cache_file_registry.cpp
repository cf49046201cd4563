/*
 * Keeps the ownership of attached files and the byte totals of their media in step by changing
 * both under one lock. Files to be destroyed move into locals declared outside the locked block,
 * so they die after unlocking. This order is required because a file's destructor calls release,
 * which takes the same non-recursive lock and then finds no entry left for that file.
 */
#include "media/cache/kvn_cache_file_registry.h"

#include <utility>
#include <vector>

#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_memcachefile.h"
#include "media/hap/kvn_heap_frame_set.h"

// Empties the maps while they and the lock still exist, because the dying files call back into
// release.
kvn_cache_file_registry::~kvn_cache_file_registry() { delete_all_cache_files(); }

// The size is read afresh at each call, so it must stay the same between attaching (sign 1) and
// detaching (sign -1), or the total drifts. Without a media or a heap frame set nothing is
// counted.
void kvn_cache_file_registry::count(const kvn_memcachefile& file, std::int64_t sign) {
    kvn_cached_media* media = file.get_media();
    if (!media) return;
    if (kvn_heap_frame_set* set = media->get_heap_frame_set()) set->add_bytes(sign * file.get_file_size());
}

void kvn_cache_file_registry::adopt(std::unique_ptr<kvn_memcachefile> file) {
    if (!file) return;
    std::unique_ptr<kvn_memcachefile> replaced;
    {
        std::lock_guard<std::mutex> hold(lock);
        std::unique_ptr<kvn_memcachefile>& slot = files[file->get_media()][file->first_frame()];
        // Adopting a file twice: the slot already owns it, so the argument lets go, leaving one
        // owner and one count.
        if (slot.get() == file.get()) {
            (void)file.release();
            return;
        }
        // Counted before the move below, which leaves the slot empty.
        if (slot) count(*slot, -1);
        replaced = std::move(slot);
        count(*file, 1);
        slot = std::move(file);
    }
    // The replaced file empties only the frames still pointing at it.
    replaced.reset();
}

void kvn_cache_file_registry::release(const kvn_memcachefile* file) {
    std::lock_guard<std::mutex> hold(lock);
    auto media_files = files.find(file->get_media());
    if (media_files == files.end()) return;
    auto entry = media_files->second.find(file->first_frame());
    // The pointer is compared because a replaced file also arrives here from its destructor; it
    // must neither evict its successor nor be subtracted twice.
    if (entry == media_files->second.end() || entry->second.get() != file) return;
    count(*file, -1);
    (void)entry->second.release();
    // The entry holds null by now, so erasing it does not destroy the file.
    media_files->second.erase(entry);
}

void kvn_cache_file_registry::delete_cache_file(const kvn_cached_media* media, std::int32_t first_frame) {
    std::unique_ptr<kvn_memcachefile> doomed;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto media_files = files.find(media);
        if (media_files == files.end()) return;
        auto entry = media_files->second.find(first_frame);
        if (entry == media_files->second.end()) return;
        count(*entry->second, -1);
        doomed = std::move(entry->second);
        media_files->second.erase(entry);
    }
}

void kvn_cache_file_registry::delete_media_files(const kvn_cached_media* media) {
    std::vector<std::unique_ptr<kvn_memcachefile>> doomed;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto media_files = files.find(media);
        if (media_files == files.end()) return;
        for (auto& [first, file] : media_files->second) {
            count(*file, -1);
            doomed.push_back(std::move(file));
        }
        media_files->second.clear();
    }
}

void kvn_cache_file_registry::delete_all_cache_files() {
    std::vector<std::unique_ptr<kvn_memcachefile>> doomed;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (auto& [media, media_files] : files) {
            for (auto& [first, file] : media_files) {
                count(*file, -1);
                doomed.push_back(std::move(file));
            }
            media_files.clear();
        }
    }
}

bool kvn_cache_file_registry::has_file(const kvn_cached_media* media, std::int32_t first_frame) const {
    std::lock_guard<std::mutex> hold(lock);
    auto media_files = files.find(media);
    return media_files != files.end() && media_files->second.count(first_frame) != 0;
}

std::size_t kvn_cache_file_registry::file_count() const {
    std::lock_guard<std::mutex> hold(lock);
    std::size_t total = 0;
    // Media whose maps were emptied add 0: maps of 3, 0 and 2 files give 5.
    for (const auto& [media, media_files] : files) total += media_files.size();
    return total;
}
