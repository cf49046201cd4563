/*
 * Spreads the chunks of one texture over worker threads and blocks the caller until they are done.
 * HapDecode calls the static callback with the pool as its info pointer; that leads to
 * decode_chunks, which fetches the workers through pool() and pushes one job for each chunk.
 */
#include "media/hap/kvn_hap_decode_pool.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "foundation/config/kvn_config.h"

kvn_hap_decode_pool::kvn_hap_decode_pool(std::function<int()> worker_count) : worker_count(std::move(worker_count)) {}

kvn_hap_decode_pool::~kvn_hap_decode_pool() = default;

astp::ThreadPool& kvn_hap_decode_pool::pool() {
    // The lock covers only the creation. The reference may be used after it is released because
    // the workers, once made, are not replaced.
    std::lock_guard lock(creation_mutex);
    if (!workers) workers = std::make_unique<astp::ThreadPool>(worker_count());
    return *workers;
}

void kvn_hap_decode_pool::decode_chunks(hap_chunk_function function, void* chunks, unsigned int count) {
    astp::ThreadPool& workers_now = pool();
    try {
        for (unsigned int i = 0; i < count; ++i) workers_now.push([function, chunks, i] { function(chunks, i); });
    } catch (const std::exception&) {
        // The chunk table dies when the frame reader returns: let the queued
        // chunks finish first, then fail the decode.
        workers_now.wait();
        throw;
    }
    workers_now.wait();
}

void kvn_hap_decode_pool::hap_decode_chunks_in_pool(hap_chunk_function function, void* chunks, unsigned int count,
                                                    void* info) {
    static_cast<kvn_hap_decode_pool*>(info)->decode_chunks(function, chunks, count);
}

int kvn_hap_decode_pool::configured_worker_count(kvn_config& config) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown: 0 - 1 gives -1, which max lifts
    // to 1. Eight processors give 7.
    const int fallback = std::max(1, processors - 1);
    return config.get_int("/media/hap/", "mt_decode_threadcount", fallback);
}
