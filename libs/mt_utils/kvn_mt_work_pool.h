// Worker threads that help a calling thread through a number of independent
// work items. The caller works too, and items are handed out one at a time
// from a shared counter to whichever thread asks next: a worker that gets no
// core takes nothing and holds nobody up, so a call is never slower than the
// caller working alone. A worker that runs out of work watches for the next
// call for a short while (yielding its core to anyone who wants it) and then
// sleeps on a condition variable; the caller waits for the last items the
// same way. Frames decoded back to back thus find their helpers awake, and
// a quiet pool costs nothing. Workers are started when a call first needs
// them and joined when the pool is destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn_mt {

class work_pool {
public:
    // body(item, participant): participant 0 is the calling thread, the
    // workers that join a call are numbered 1, 2, ... in joining order, never
    // reaching the call's team size (per-participant scratch space needs no
    // more slots than that).
    using item_body = std::function<void(int item, int participant)>;
    // body(begin, end) for a run of consecutive indexes.
    using range_body = std::function<void(std::int64_t begin, std::int64_t end)>;

    work_pool() = default;
    ~work_pool();
    work_pool(const work_pool&) = delete;
    work_pool& operator=(const work_pool&) = delete;

    // Runs body for the items 0 ... count - 1 on the calling thread and at
    // most team - 1 workers, and returns once every item is done. body must
    // not throw. Calls from several threads may overlap.
    void run(int count, int team, const item_body& body);

    // Runs body over 0 ... total - 1 in runs of `grain` indexes (the last
    // one shorter), as run() does with items.
    void run_ranges(std::int64_t total, std::int64_t grain, int team, const range_body& body);

private:
    struct call;

    void start_workers(std::size_t count);
    void worker_loop();
    static void take_items(call& c, int participant);

    std::mutex mutex_;
    std::condition_variable wake_;
    // Calls in waiting_, readable without the mutex by workers that watch.
    std::atomic<int> open_calls_{0};
    // Workers watching for the next call: they join one without being woken.
    // Lowered under mutex_ by a worker that stops watching.
    std::atomic<int> watching_{0};
    std::deque<std::shared_ptr<call>> waiting_;  // calls still open to workers
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace kvn_mt
