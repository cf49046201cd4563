// The decoder threads' one-count semaphore: posts before a wait merge into
// one count, a wait times out without one, and a post from another thread
// is never lost however the two threads interleave.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder_semaphore.h"

namespace {

using namespace std::chrono_literals;

TEST(DecoderSemaphore, PostsBeforeAWaitMergeIntoOneCount) {
    t_decoder_semaphore semaphore;
    EXPECT_FALSE(semaphore.try_wait()) << "no count at first";
    semaphore.post();
    semaphore.post();
    semaphore.post();
    EXPECT_TRUE(semaphore.wait_for(0ms));
    EXPECT_FALSE(semaphore.try_wait()) << "the later posts were lost";
    EXPECT_FALSE(semaphore.wait_for(10ms));
    semaphore.post();
    EXPECT_TRUE(semaphore.try_wait()) << "a post after the wait counts again";
}

// Two threads hand a turn back and forth through two semaphores: a lost
// post would leave both waiting, which the time-out turns into a failure.
TEST(DecoderSemaphore, APostFromAnotherThreadWakesTheWaiter) {
    constexpr int rounds = 20000;
    t_decoder_semaphore to_worker;
    t_decoder_semaphore to_main;
    std::atomic<int> turns{0};
    std::atomic<bool> lost{false};
    std::thread worker([&] {
        for (int round = 0; round < rounds; ++round) {
            if (!to_worker.wait_for(5s)) {
                lost = true;
                return;
            }
            ++turns;
            to_main.post();
        }
    });
    for (int round = 0; round < rounds && !lost; ++round) {
        to_worker.post();
        if (!to_main.wait_for(5s)) {
            lost = true;
            break;
        }
    }
    worker.join();
    EXPECT_FALSE(lost);
    EXPECT_EQ(turns.load(), rounds);
}

}  // namespace
