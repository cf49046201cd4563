#pragma once
// The worker pool on which HAP media unpack the chunks of their textures. It
// is made on first use with the configured worker count and then kept; a
// failed creation is tried again by the next use.

#include <functional>
#include <memory>
#include <mutex>

#include "media/cache/astp_thread_pool.h"
#include "media/hap/kvn_hap_frame.h"

class kvn_config;

class kvn_hap_decode_pool {
public:
    // `worker_count` is asked once, when the pool is first needed.
    explicit kvn_hap_decode_pool(std::function<int()> worker_count);
    ~kvn_hap_decode_pool();
    kvn_hap_decode_pool(const kvn_hap_decode_pool&) = delete;
    kvn_hap_decode_pool& operator=(const kvn_hap_decode_pool&) = delete;

    // Runs `function(chunks, i)` for every i below `count` on the pool and
    // returns when all have finished. Throws std::runtime_error when the pool
    // cannot be made (a worker count below 1).
    void decode_chunks(hap_chunk_function function, void* chunks, unsigned int count);

    // The chunk callback handed to HapDecode; `info` is the pool.
    static void hap_decode_chunks_in_pool(hap_chunk_function function, void* chunks, unsigned int count, void* info);

    // The `/media/hap/` `mt_decode_threadcount` setting; by default one worker
    // fewer than the processors, at least one.
    static int configured_worker_count(kvn_config& config);

private:
    astp::ThreadPool& pool();

    std::function<int()> worker_count;
    std::mutex creation_mutex;
    std::unique_ptr<astp::ThreadPool> workers;
};
