// A cache of large memory blocks (frame and image buffers, unpacked frames,
// recording and mapping buffers) that are kept for reuse instead of being
// given back to the system.
//
// Blocks come in whole 4096-byte pages, aligned to 64 bytes. A returned
// block waits in the free list of its size; a later request takes it again
// when it is the smallest waiting block at least as large as the request
// rounded to pages, and at most twice that rounded size. Blocks
// that have waited too long are freed by cleanup(), which the media cache
// calls periodically.
//
// Threads: the media cache's compression and loader threads, the decoder
// threads, the recorder thread and the GUI thread call cachemalloc and
// cachefree concurrently; every member operation holds the instance lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

class kvn_heapmanager {
public:
    static constexpr std::size_t page_size = 4096;
    static constexpr std::size_t block_alignment = 64;

    kvn_heapmanager() = default;
    // Frees every waiting block. Blocks still handed out stay with their
    // users; given back to a later instance, they are freed there.
    ~kvn_heapmanager();
    kvn_heapmanager(const kvn_heapmanager&) = delete;
    kvn_heapmanager& operator=(const kvn_heapmanager&) = delete;

    // A block of at least size bytes, or nullptr when the system has no
    // memory. A request of 0 bytes is served like a request of one byte.
    void* cachemalloc(std::size_t size);

    // Returns a block for reuse. nullptr is ignored, and so is a block that
    // is already waiting in a free list (a second free of the same block).
    // A block this instance does not know (one an earlier shared instance
    // handed out) is freed at once.
    void cachefree(void* block);

    // Frees free blocks last handed out more than age_ms milliseconds of
    // engine time ago: one block per call, or all of them while the program
    // is shutting down.
    void cleanup(std::int32_t age_ms);

    // Blocks waiting in the free lists (diagnostics).
    std::size_t free_block_count() const;

private:
    struct block_record {
        std::size_t size = 0;       // bytes of the block, whole pages
        std::int64_t last_use = 0;  // engine time (ms) it was last handed out
        bool waiting = false;       // in a free list
    };

    void* take_free_block(std::size_t rounded);
    void* allocate_block(std::size_t rounded);
    // Frees the block at position index of the list of that size.
    void release_block(std::vector<void*>& list, std::size_t index);

    mutable std::mutex lock_;
    std::map<std::size_t, std::vector<void*>> free_lists_;  // by block size; taken from the back
    std::unordered_map<void*, block_record> blocks_;        // every block the cache knows
};

// The process-wide instance: acquire creates it on first use and counts the
// users; the last release destroys it. Both may be called from any thread.
kvn_heapmanager* kvn_heapmanager_acquire();
void kvn_heapmanager_release();

// cachemalloc / cachefree on the shared instance, holding it for the call.
// heap_cachefree is also the deleter of shared buffers from heap_cachemalloc.
void* heap_cachemalloc(std::size_t size);
void heap_cachefree(void* block);

// True when size, rounded up to whole pages, is more than four times size
// (and for sizes of 0 or less): such buffers are better taken from the
// system allocator.
bool is_wasteful_heap_size(std::int32_t size);
