#include "foundation/system/kvn_heapmanager.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>

#include <wx/log.h>

#include "foundation/system/kvn_shell_state.h"

namespace {

// Larger requests cannot be rounded up to whole pages.
constexpr std::size_t largest_request = std::numeric_limits<std::size_t>::max() - kvn_heapmanager::page_size;

std::size_t round_to_pages(std::size_t size) {
    const std::size_t pages = (size + kvn_heapmanager::page_size - 1) / kvn_heapmanager::page_size;
    return pages == 0 ? kvn_heapmanager::page_size : pages * kvn_heapmanager::page_size;
}

bool debug_log_enabled() { return wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT); }

void log_debug(const wxString& text) {
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, "kvn_heapmanager", wxLOG_COMPONENT).Log("%s", text);
}

// Numbers the logged allocation failures, from 1.
std::atomic<long> logged_failures{0};

void* allocation_failed() {
    if (debug_log_enabled()) log_debug(wxString::Format("malloc fail %ld", ++logged_failures));
    return nullptr;
}

// The shared instance and its use count. The state is never destroyed, so
// buffers given back by other objects' destructors at exit still find it.
struct shared_heap {
    std::mutex lock;
    std::unique_ptr<kvn_heapmanager> instance;
    std::uint32_t users = 0;
};

shared_heap& shared_heap_state() {
    static shared_heap* state = new shared_heap;
    return *state;
}

}  // namespace

kvn_heapmanager::~kvn_heapmanager() {
    // Nobody can take a waiting block from a cache that goes: all of them
    // go back to the system, whatever their age.
    for (auto& [size, blocks] : free_lists_) {
        for (void* block : blocks) {
            if (size > 0) std::free(block);
        }
    }
}

void* kvn_heapmanager::cachemalloc(std::size_t size) {
    if (size > largest_request) return allocation_failed();
    const std::size_t rounded = round_to_pages(size);
    if (size > 0 && rounded / size >= 5 && debug_log_enabled()) {
        log_debug(wxString::Format("kvn_heapmanager::cachemalloc - inefficient malloc of %lu",
                                   static_cast<unsigned long>(size)));
    }
    std::lock_guard guard(lock_);
    if (void* block = take_free_block(rounded)) return block;
    return allocate_block(rounded);
}

void* kvn_heapmanager::take_free_block(std::size_t rounded) {
    // Empty lists are removed, so the first list at or above the rounded
    // size is the first that holds a block.
    const auto list = free_lists_.lower_bound(rounded);
    // Sizes are whole pages, so halving is exact (and cannot overflow).
    if (list == free_lists_.end() || list->first / 2 > rounded) return nullptr;
    void* block = list->second.back();
    list->second.pop_back();
    if (list->second.empty()) free_lists_.erase(list);
    block_record& record = blocks_.at(block);
    record.waiting = false;
    record.last_use = kvn_shell::engine_time_ms();
    return block;
}

void* kvn_heapmanager::allocate_block(std::size_t rounded) {
    void* block = std::aligned_alloc(block_alignment, rounded);
    if (!block) return allocation_failed();
    blocks_[block] = block_record{rounded, kvn_shell::engine_time_ms(), false};
    return block;
}

void kvn_heapmanager::cachefree(void* block) {
    if (!block) return;
    std::lock_guard guard(lock_);
    const auto known = blocks_.find(block);
    if (known == blocks_.end()) {
        // A block an earlier shared instance handed out before it went:
        // its size is unknown here, so it goes back to the system.
        std::free(block);
        return;
    }
    block_record& record = known->second;
    if (record.waiting) return;  // freed twice: it must not be handed out twice
    record.waiting = true;
    free_lists_[record.size].push_back(block);
}

void kvn_heapmanager::cleanup(std::int32_t age_ms) {
    std::lock_guard guard(lock_);
    const std::int64_t threshold = kvn_shell::engine_time_ms() - age_ms;
    const bool free_all = kvn_shell::is_shutting_down();
    for (auto list = free_lists_.begin(); list != free_lists_.end();) {
        auto& blocks = list->second;
        for (std::size_t i = 0; i < blocks.size();) {
            if (blocks_.at(blocks[i]).last_use >= threshold) {
                ++i;
                continue;
            }
            release_block(blocks, i);
            if (!free_all) {
                if (blocks.empty()) free_lists_.erase(list);
                return;
            }
        }
        list = blocks.empty() ? free_lists_.erase(list) : std::next(list);
    }
}

void kvn_heapmanager::release_block(std::vector<void*>& list, std::size_t index) {
    void* block = list[index];
    const auto record = blocks_.find(block);
    if (record->second.size > 0) std::free(block);
    blocks_.erase(record);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t kvn_heapmanager::free_block_count() const {
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    for (const auto& [size, blocks] : free_lists_) count += blocks.size();
    return count;
}

kvn_heapmanager* kvn_heapmanager_acquire() {
    shared_heap& state = shared_heap_state();
    std::lock_guard guard(state.lock);
    if (!state.instance) state.instance = std::make_unique<kvn_heapmanager>();
    ++state.users;
    return state.instance.get();
}

void kvn_heapmanager_release() {
    shared_heap& state = shared_heap_state();
    std::lock_guard guard(state.lock);
    if (state.users == 0) return;
    if (--state.users == 0) state.instance.reset();
}

void* heap_cachemalloc(std::size_t size) {
    void* block = kvn_heapmanager_acquire()->cachemalloc(size);
    kvn_heapmanager_release();
    return block;
}

void heap_cachefree(void* block) {
    kvn_heapmanager_acquire()->cachefree(block);
    kvn_heapmanager_release();
}

bool is_wasteful_heap_size(std::int32_t size) {
    if (size <= 0) return true;
    const auto bytes = static_cast<std::size_t>(size);
    return round_to_pages(bytes) / bytes > 4;
}
