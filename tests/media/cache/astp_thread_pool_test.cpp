// The worker pool: refused sizes, throwing jobs, destruction with work left,
// and a shrink that stops the newest worker.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "media/cache/astp_thread_pool.h"

namespace {

// Checks a worker pool by what its jobs leave behind: counters, flags and the ids of the threads
// that ran them. A gate holds jobs until a given number have arrived, which forces them onto
// different workers at the same time. wait returns once all pushed jobs have run, whereas
// destruction finishes only the running ones. Jobs hold references to the test's variables, so
// those must last until the jobs are done with them.
constexpr const char* astpt_size_text = "ThreadPool: Number of threads in resize or alloc must be greater than zero";

// Blocks each caller until `n` callers have arrived.
class astpt_gate {
public:
    // A gate serves one meeting: the count is never set back, so later callers pass straight
    // through. It needs n threads at once; with fewer workers than that the callers spin forever.
    explicit astpt_gate(int n) : left(n) {}
    void arrive_and_wait() {
        --left;
        while (left.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> left;
};

}  // namespace

TEST(AstpThreadPool, SizesBelowOneAreRefusedWithTheirText) {
    try {
        astp::ThreadPool pool(0);
        FAIL() << "a pool of no workers was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), astpt_size_text);
    }
    astp::ThreadPool pool(2);
    try {
        pool.resize(0);
        FAIL() << "resize(0) was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), astpt_size_text);
    }
    // The refused resize left both workers in place.
    EXPECT_EQ(pool.size(), 2);
    pool.wait();  // nothing pushed: returns at once
}

TEST(AstpThreadPool, WaitReturnsAfterEveryJobAlsoWhenSomeThrow) {
    astp::ThreadPool pool(4);
    std::atomic<int> ran{0};
    for (int i = 0; i < 1000; ++i)
        pool.push([&ran, i] {
            // Counts before throwing, so the 143 jobs whose number divides by 7 are included in
            // the 1000.
            ++ran;
            if (i % 7 == 0) throw std::runtime_error("job failed");
        });
    pool.wait();
    EXPECT_EQ(ran.load(), 1000);
    // The workers survived the throwing jobs.
    pool.push([&ran] { ++ran; });
    pool.wait();
    EXPECT_EQ(ran.load(), 1001);
}

TEST(AstpThreadPool, DestructionFinishesTheRunningJobAndDropsTheQueued) {
    std::atomic<bool> started{false}, finished{false};
    std::atomic<int> queued_ran{0};
    {
        // With a single worker, the sleeping job keeps the 100 later ones queued. The block is
        // left only after that job has started, as otherwise it could be dropped with them.
        astp::ThreadPool pool(1);
        pool.push([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        for (int i = 0; i < 100; ++i) pool.push([&queued_ran] { ++queued_ran; });
        while (!started.load()) std::this_thread::yield();
    }
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(queued_ran.load(), 0);
}

TEST(AstpThreadPool, ShrinkStopsTheNewestWorkerAndTheOthersGoOn) {
    astp::ThreadPool pool(2);
    std::mutex ids_lock;
    std::set<std::thread::id> first_ids, later_ids;
    // Neither job can finish until both have started, so two different workers must each record an
    // id.
    astpt_gate both(2);
    for (int i = 0; i < 2; ++i)
        pool.push([&] {
            both.arrive_and_wait();
            std::lock_guard lock(ids_lock);
            first_ids.insert(std::this_thread::get_id());
        });
    pool.wait();
    ASSERT_EQ(first_ids.size(), 2u);
    pool.resize(3);
    EXPECT_EQ(pool.size(), 3);
    // The third worker is the newest, so it is the one to go; the ids compared at the end show
    // which ones stayed.
    pool.resize(2);
    EXPECT_EQ(pool.size(), 2);
    pool.resize(2);  // same size: nothing changes
    for (int round = 0; round < 20; ++round) {
        // Each round needs a fresh gate, and wait must return before it goes out of scope because
        // the jobs refer to it. The twenty rounds give a wrongly kept worker many chances to show
        // its id.
        astpt_gate pair(2);
        for (int i = 0; i < 2; ++i)
            pool.push([&] {
                pair.arrive_and_wait();
                std::lock_guard lock(ids_lock);
                later_ids.insert(std::this_thread::get_id());
            });
        pool.wait();
    }
    EXPECT_EQ(later_ids, first_ids);
}

TEST(AstpThreadPool, DestructionWaitsForWorkersAShrinkStopped) {
    std::atomic<int> done{0}, started{0};
    {
        astp::ThreadPool pool(2);
        // Declared after the pool, the gate is destroyed before it. That works because started
        // reaches 2 only after both jobs have left the gate.
        astpt_gate both(2);
        for (int i = 0; i < 2; ++i)
            pool.push([&] {
                both.arrive_and_wait();
                ++started;
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                ++done;
            });
        while (started.load() != 2) std::this_thread::yield();
        // Both jobs are in their 60 ms sleep here. The destructor must wait for the stopped worker
        // as well as the kept one, or done could still be below 2.
        pool.resize(1);  // one of the busy workers is asked to stop
    }
    EXPECT_EQ(done.load(), 2);
}
