#include "kvn_mt_work_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace kvn_mt {

namespace {

// How long a worker watches for the next call before it sleeps, and how long
// a caller watches for its last items before it sleeps: long enough to span
// the gap between frames decoded back to back, short enough that a quiet
// pool soon costs nothing.
constexpr std::chrono::microseconds worker_watch{1000};
constexpr std::chrono::microseconds caller_watch{2000};

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls ready() until it holds or `limit` has passed; answers the last
// answer of ready(). Gives the core away now and then, so a watcher never
// holds up a thread that has work.
template <typename Ready>
bool watch_for(const Ready& ready, std::chrono::microseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (unsigned polls = 1;; ++polls) {
        if (ready()) {
            return true;
        }
        if (polls % 64 != 0) {
            cpu_relax();
            continue;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return ready();
        }
        std::this_thread::yield();
    }
}

}  // namespace

// One run() call. The caller keeps it alive until every item is done;
// workers that joined hold it as long as they look at it, so a worker that
// wakes late finds the counter exhausted instead of a destroyed call.
struct work_pool::call {
    const item_body* body = nullptr;  // called only while items remain
    int count = 0;
    int open_seats = 0;  // workers that may still join; guarded by the pool's mutex
    int joined = 0;      // guarded by the pool's mutex
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex finished_mutex;
    std::condition_variable finished_cv;
    bool finished = false;  // guarded by finished_mutex
};

work_pool::~work_pool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void work_pool::run(int count, int team, const item_body& body) {
    const int helpers = std::min(team, count) - 1;
    if (helpers <= 0) {
        for (int item = 0; item < count; ++item) {
            body(item, 0);
        }
        return;
    }
    const auto c = std::make_shared<call>();
    c->body = &body;
    c->count = count;
    c->open_seats = helpers;
    int sleepers_to_wake = 0;
    {
        const std::lock_guard lock(mutex_);
        start_workers(static_cast<std::size_t>(helpers));
        waiting_.push_back(c);
        open_calls_.fetch_add(1, std::memory_order_release);
        // A watching worker takes the call under this mutex before it could
        // sleep, so only the seats the watchers leave need a wake-up (a
        // system call each, and a worker more kept busy watching).
        sleepers_to_wake = helpers - watching_.load(std::memory_order_relaxed);
    }
    for (int i = 0; i < sleepers_to_wake; ++i) {
        wake_.notify_one();
    }
    take_items(*c, 0);
    {
        const std::lock_guard lock(mutex_);
        open_calls_.fetch_sub(static_cast<int>(std::erase(waiting_, c)), std::memory_order_relaxed);
    }
    // What is left are items that workers are busy with. Once every item is
    // done the workers no longer touch the caller's body.
    if (watch_for([&] { return c->done.load(std::memory_order_acquire) == c->count; }, caller_watch)) {
        return;
    }
    std::unique_lock lock(c->finished_mutex);
    c->finished_cv.wait(lock, [&] { return c->finished; });
}

void work_pool::run_ranges(std::int64_t total, std::int64_t grain, int team, const range_body& body) {
    if (total <= 0) {
        return;
    }
    grain = std::max<std::int64_t>(grain, 1);
    const std::int64_t runs = (total + grain - 1) / grain;
    run(static_cast<int>(runs), team, [&](int item, int) {
        const std::int64_t begin = item * grain;
        body(begin, std::min(begin + grain, total));
    });
}

// Call with mutex_ held.
void work_pool::start_workers(std::size_t count) {
    while (workers_.size() < count) {
        try {
            workers_.emplace_back(&work_pool::worker_loop, this);
        } catch (const std::system_error& e) {
            // The calls still finish: the caller and the workers there are
            // take every item.
            std::fprintf(stderr, "kvn_mt_utils_x64: worker thread %zu not started: %s\n", workers_.size() + 1,
                         e.what());
            return;
        }
    }
}

void work_pool::worker_loop() {
    for (;;) {
        std::shared_ptr<call> c;
        int participant = 0;
        watching_.fetch_add(1, std::memory_order_relaxed);
        watch_for([&] { return open_calls_.load(std::memory_order_acquire) > 0; }, worker_watch);
        {
            std::unique_lock lock(mutex_);
            watching_.fetch_sub(1, std::memory_order_relaxed);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            c = waiting_.front();
            participant = ++c->joined;
            if (--c->open_seats == 0) {
                waiting_.pop_front();
                open_calls_.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        take_items(*c, participant);
    }
}

void work_pool::take_items(call& c, int participant) {
    for (;;) {
        const int item = c.next.fetch_add(1, std::memory_order_relaxed);
        if (item >= c.count) {
            return;
        }
        (*c.body)(item, participant);
        // Counted per item: a thread that loses its core after an item holds
        // nothing back.
        if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == c.count) {
            {
                const std::lock_guard lock(c.finished_mutex);
                c.finished = true;
            }
            c.finished_cv.notify_all();
        }
    }
}

}  // namespace kvn_mt
