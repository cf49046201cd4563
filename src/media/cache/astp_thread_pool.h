#pragma once
// A pool of worker threads taking jobs from one first-in-first-out queue.
// Users push jobs, then wait until no pushed job is unfinished (of any user).
// The destructor discards jobs that have not started and joins every worker,
// also those a shrinking resize asked to stop.

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "media/cache/astp_wakeup_event.h"

namespace astp {

class ThreadPool {
public:
    using job = std::function<void()>;
    using error_handler_type = std::function<void(std::exception_ptr)>;

    // Throws std::runtime_error when n is below 1.
    explicit ThreadPool(int n);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void push(job j);
    // Returns once no pushed job is queued or running.
    void wait();
    // Grows or shrinks the workers to n; the newest workers stop first, after
    // their current job. Throws std::runtime_error when n is below 1.
    void resize(int n);

    int size() const { return thread_count.load(); }

private:
    struct worker_slot {
        std::thread thread;
        std::unique_ptr<std::counting_semaphore<>> sleeper;
    };

    void worker_loop(std::counting_semaphore<>* sleeper);
    bool asked_to_stop();
    // Takes the front job, or registers `sleeper` on the wake-up event when the
    // queue is empty (under the queue lock, so no push is missed).
    bool take_job_or_register(job& out, std::counting_semaphore<>& sleeper, bool& registered);
    void run_job(job& j);

    std::mutex queue_mutex;
    std::mutex threads_mutex;
    std::mutex resize_guard;
    int sleep_time_ns = 1000;
    std::atomic<bool> running{true};
    std::vector<worker_slot> workers;
    // Workers asked to stop by a shrink; joined by the destructor.
    std::vector<worker_slot> stopped_workers;
    std::deque<job> jobs;
    std::atomic<int> thread_count{0};
    std::atomic<int> threads_to_stop{0};
    std::vector<std::thread::id> stop_ids;
    std::atomic<int> pending_jobs{0};
    error_handler_type error_handler;
    std::mutex error_mutex;
    WakeupEvent wakeup;
    bool idle_hint = true;
};

}  // namespace astp
