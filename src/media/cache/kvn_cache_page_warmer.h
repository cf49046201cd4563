// kvn_cache_page_warmer: reads one byte of every page of a mapped cache file
// on a thread of its own, from the first page on, so that frames unpacked
// from the file soon after loading find its pages already mapped in rather
// than paying the first touch of each page on the unpacking thread. On a
// machine whose first touch is dear (a virtual machine mapping pages in on
// demand) this overlaps that cost with the unpacking of the first frames.
//
// The bytes are only read. The range must stay mapped until stop() has
// returned; stop() and the destructor end the reading early and join the
// thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

class kvn_cache_page_warmer {
public:
    kvn_cache_page_warmer() = default;
    ~kvn_cache_page_warmer();
    kvn_cache_page_warmer(const kvn_cache_page_warmer&) = delete;
    kvn_cache_page_warmer& operator=(const kvn_cache_page_warmer&) = delete;

    // Starts reading length bytes from base (a mapping's start); a warmer
    // already running is stopped first. False when no thread could be
    // started: the pages are then mapped in as frames read them.
    bool start(const void* base, std::uint64_t length);
    // Ends the reading and joins the thread; nothing to do when idle.
    void stop();
    // Pages read so far by the current or last run.
    std::uint64_t pages_read() const { return pages.load(std::memory_order_acquire); }

private:
    void read_pages(const volatile unsigned char* base, std::uint64_t length);

    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> pages{0};
    std::thread reader;
};
