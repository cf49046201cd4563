/*
 * Touches a mapped range page by page on one background thread. start ends any earlier run, resets
 * the flag and the count, then launches read_pages; stop raises the flag, which is looked at
 * before each page, and joins.
 */
#include "media/cache/kvn_cache_page_warmer.h"

#include <wx/log.h>

#include <cstdio>
#include <system_error>

#include "platform/kvn_file_mapping.h"

kvn_cache_page_warmer::~kvn_cache_page_warmer() { stop(); }

bool kvn_cache_page_warmer::start(const void* base, std::uint64_t length) {
    stop();
    if (!base || length == 0) return false;
    // Reset before the thread exists, or the flag left by an earlier stop would end the new run at
    // once.
    stopping.store(false, std::memory_order_relaxed);
    pages.store(0, std::memory_order_relaxed);
    const auto* bytes = static_cast<const volatile unsigned char*>(base);
    try {
        reader = std::thread([this, bytes, length] { read_pages(bytes, length); });
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "kvn_cache_page_warmer: no reading thread (%s): pages map in as frames read them\n",
                     error.what());
        wxLogGeneric(wxLOG_Debug, "kvn_cache_page_warmer: no reading thread (%s)", error.what());
        return false;
    }
    return true;
}

void kvn_cache_page_warmer::stop() {
    // Not joinable means never started or already joined, so repeated stops are harmless.
    if (!reader.joinable()) return;
    stopping.store(true, std::memory_order_relaxed);
    reader.join();
}

void kvn_cache_page_warmer::read_pages(const volatile unsigned char* base, std::uint64_t length) {
    const std::uint64_t page = allocation_granularity();
    unsigned char sum = 0;
    std::uint64_t read = 0;
    // A step of 4096 over 10000 bytes reads offsets 0, 4096 and 8192, so a partial last page
    // counts too.
    for (std::uint64_t at = 0; at < length; at += page) {
        if (stopping.load(std::memory_order_relaxed)) break;
        sum = static_cast<unsigned char>(sum + base[at]);
        pages.store(++read, std::memory_order_release);
    }
    // The sum only keeps the reads; it is never used.
    static_cast<void>(sum);
}
