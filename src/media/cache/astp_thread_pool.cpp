#include "media/cache/astp_thread_pool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace astp {

ThreadPool::ThreadPool(int n) : error_handler([](std::exception_ptr) {}) { resize(n); }

ThreadPool::~ThreadPool() {
    if (running.exchange(false)) wakeup.notify(true);
    std::vector<worker_slot> all;
    {
        std::lock_guard lock(threads_mutex);
        all = std::move(workers);
        for (worker_slot& slot : stopped_workers) all.push_back(std::move(slot));
        stopped_workers.clear();
    }
    for (worker_slot& slot : all)
        if (slot.thread.joinable()) slot.thread.join();
}

void ThreadPool::push(job j) {
    ++pending_jobs;
    std::lock_guard lock(queue_mutex);
    jobs.push_back(std::move(j));
    if (idle_hint) wakeup.notify(false);
}

void ThreadPool::wait() {
    if (!running.load()) return;
    while (pending_jobs.load() != 0)
        if (sleep_time_ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(sleep_time_ns));
}

void ThreadPool::resize(int n) {
    if (!running.load()) return;
    if (n < 1) throw std::runtime_error("ThreadPool: Number of threads in resize or alloc must be greater than zero");
    // A thread that cannot start (or no memory for it) leaves by an
    // exception, which lets the next resize run.
    std::scoped_lock resizing(resize_guard);
    const int current = thread_count.load();
    const int d = std::abs(n - current);
    for (int i = 0; i < d; ++i) {
        std::lock_guard lock(threads_mutex);
        if (n > current) {
            worker_slot slot;
            slot.sleeper = std::make_unique<std::counting_semaphore<>>(0);
            slot.thread = std::thread(&ThreadPool::worker_loop, this, slot.sleeper.get());
            workers.push_back(std::move(slot));
            ++thread_count;
        } else if (!workers.empty()) {
            ++threads_to_stop;
            stop_ids.push_back(workers.back().thread.get_id());
            stopped_workers.push_back(std::move(workers.back()));
            workers.pop_back();
            --thread_count;
        }
    }
    wakeup.notify(false);
}

bool ThreadPool::asked_to_stop() {
    if (threads_to_stop.load() == 0) return false;
    std::lock_guard lock(threads_mutex);
    return std::find(stop_ids.begin(), stop_ids.end(), std::this_thread::get_id()) != stop_ids.end();
}

bool ThreadPool::take_job_or_register(job& out, std::counting_semaphore<>& sleeper, bool& registered) {
    std::lock_guard lock(queue_mutex);
    registered = false;
    // Asked again under the queue lock: a shrink that came after the loop's
    // own look but before this job was pushed must still keep this worker
    // from taking it.
    if (asked_to_stop()) return false;
    if (!jobs.empty()) {
        out = std::move(jobs.front());
        jobs.pop_front();
        idle_hint = false;
        return true;
    }
    idle_hint = true;
    registered = wakeup.register_sleeper(sleeper);
    return false;
}

void ThreadPool::run_job(job& j) {
    try {
        j();
    } catch (...) {  // NOLINT: every failure of a job is handed to the error handler
        // A job's failure goes to the pool's error handler; the worker goes on.
        std::lock_guard lock(error_mutex);
        error_handler(std::current_exception());
    }
    --pending_jobs;
}

void ThreadPool::worker_loop(std::counting_semaphore<>* sleeper) {
    while (running.load()) {
        if (asked_to_stop()) break;
        job j;
        bool registered = false;
        if (take_job_or_register(j, *sleeper, registered)) {
            run_job(j);
            continue;
        }
        // A stop asked for before the registration would have found no one
        // to wake: look again before sleeping.
        if (registered && !asked_to_stop() && running.load()) sleeper->acquire();
    }
    --threads_to_stop;
}

}  // namespace astp
