// The prefetch window of HAP clips and the queues between the GUI thread and
// the decode thread: window shapes, ordering, recycling and a decode thread
// that stalls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "media/hap/kvn_hap_frame_queues.h"
#include "media/hap/kvn_hap_prefetch_window.h"

namespace {

// The media's wrapping: nearest frame, modulo the frame count.
std::function<unsigned(float)> hapw_wrap(unsigned frame_count) {
    return [frame_count](float p) {
        const auto rounded = static_cast<long long>(std::llround(p));
        return static_cast<unsigned>(((rounded % frame_count) + frame_count) % frame_count);
    };
}

std::vector<unsigned> hapw_window(float frame, float speed, double media_ms, double output_ms, unsigned frame_count) {
    return kvn_hap_prefetch_window::frames(frame, kvn_hap_prefetch_window::step(speed, media_ms, output_ms), 3, 2.0f,
                                           hapw_wrap(frame_count));
}

kvn_hap_frame_queues::record hapw_new_record() {
    auto r = std::make_shared<t_hap_decoded_frame>();
    r->ready = std::make_shared<std::counting_semaphore<>>(0);
    return r;
}

}  // namespace

TEST(HapPrefetchWindow, WindowsFollowTheDirectionAndTheRates) {
    const double at30 = 1000.0 / 30, at60 = 1000.0 / 60;
    using v = std::vector<unsigned>;
    EXPECT_EQ(hapw_window(10, 1, at30, at30, 100), (v{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(hapw_window(10, -1, at30, at30, 100), (v{10, 9, 8, 7, 6, 5}));
    EXPECT_EQ(hapw_window(10, 1, at30, at30, 12), (v{10, 11, 0, 1, 2, 3}));
    // Fast play steps one frame at a time; a 30 fps movie at 60 fps output half.
    EXPECT_EQ(hapw_window(10, 7.5f, at30, at30, 100), (v{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(hapw_window(10, -9, at30, at30, 100), (v{10, 9, 8, 7, 6, 5}));
    const v half = hapw_window(10, 1, at30, at60, 100);
    EXPECT_EQ(half.size(), 12u);
    EXPECT_EQ(half.front(), 10u);
    EXPECT_EQ(half.back(), 16u);  // 15.5 rounds up
    // Standing still, or durations that are no numbers: at most 60 copies.
    EXPECT_EQ(hapw_window(10, 0, at30, at30, 100), v(60, 10));
    EXPECT_EQ(hapw_window(10, 1, 0.0, at30, 100), v(60, 10));
    EXPECT_EQ(hapw_window(10, 1, at30, std::nan(""), 100), v(60, 10));
    EXPECT_EQ(kvn_hap_prefetch_window::step(0.001f, at30, at30), 0.001f);
}

TEST(HapFrameQueues, NothingIsQueuedTwiceAndLeftFramesAreRecycled) {
    kvn_hap_frame_queues queues(&hapw_new_record);
    EXPECT_TRUE(queues.schedule({12, 10, 11, 10}));
    EXPECT_EQ(queues.pending_frames(), (std::vector<unsigned>{10, 11, 12}));
    EXPECT_EQ(queues.records_made(), 3u);
    // A jump: the old frames leave the queue for the spares, which serve the
    // frames of the next window.
    EXPECT_TRUE(queues.schedule({40, 41}));
    EXPECT_EQ(queues.pending_frames(), (std::vector<unsigned>{40, 41}));
    EXPECT_EQ(queues.spare_count(), 3u);
    EXPECT_EQ(queues.records_made(), 5u);
    EXPECT_TRUE(queues.schedule({40, 41, 42}));
    EXPECT_EQ(queues.records_made(), 5u);
    EXPECT_EQ(queues.spare_count(), 2u);
    EXPECT_TRUE(queues.schedule({40, 41}));
    // Decoded frames are not queued again; unwanted ones go back to the spares.
    auto r = queues.take_next();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->taken);
    EXPECT_EQ(r->frame, 40);
    EXPECT_TRUE(queues.schedule({40, 41}));
    EXPECT_EQ(queues.pending_frames(), (std::vector<unsigned>{41}));
    queues.finish(r, true);
    EXPECT_TRUE(r->decoded);
    EXPECT_TRUE(r->ready->try_acquire());
    EXPECT_FALSE(queues.schedule({40}));
    EXPECT_EQ(queues.ready_frames(), (std::vector<unsigned>{40}));
    queues.release_unused({41});
    EXPECT_TRUE(queues.ready_frames().empty());
    EXPECT_EQ(queues.spare_count(), 5u);
}

TEST(HapFrameQueues, AFailedDecodeIsNeverReadyAndGoesBackToTheSpares) {
    kvn_hap_frame_queues queues(&hapw_new_record);
    queues.schedule({5});
    auto r = queues.take_next();
    ASSERT_TRUE(r);
    queues.finish(r, false);
    EXPECT_FALSE(r->decoded);
    EXPECT_FALSE(r->ready->try_acquire());
    EXPECT_TRUE(queues.ready_frames().empty());
    EXPECT_EQ(queues.spare_count(), 1u);
    EXPECT_FALSE(queues.wait_decoded(5, std::chrono::milliseconds(5)));
}

TEST(HapFrameQueues, PlaybackMakesNoNewRecordsAfterWarmUp) {
    kvn_hap_frame_queues queues(&hapw_new_record);
    std::size_t after_warm_up = 0;
    for (unsigned frame = 0; frame < 200; ++frame) {
        const std::vector<unsigned> window =
            kvn_hap_prefetch_window::frames(float(frame), 1.0f, 3, 2.0f, hapw_wrap(50));
        queues.schedule(window);
        while (auto r = queues.take_next()) queues.finish(r, true);
        ASSERT_TRUE(queues.wait_decoded(frame % 50, std::chrono::milliseconds(0)));
        queues.release_unused({window.begin(), window.end()});
        if (frame == 10) after_warm_up = queues.records_made();
    }
    EXPECT_EQ(queues.records_made(), after_warm_up);
    EXPECT_LE(after_warm_up, 8u);
}

TEST(HapFrameQueues, TheWaitForAStalledDecodeIsBounded) {
    kvn_hap_frame_queues queues(&hapw_new_record);
    queues.schedule({7, 8});
    auto stalled = queues.take_next();  // the decode thread hangs on frame 7
    ASSERT_TRUE(stalled);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queues.wait_decoded(7, std::chrono::milliseconds(4)));
    EXPECT_FALSE(queues.wait_decoded(8, std::chrono::milliseconds(4)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A frame finished while the GUI waits is taken at once.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queues.finish(stalled, true);
    });
    EXPECT_TRUE(queues.wait_decoded(7, std::chrono::seconds(10)));
    late.join();
}
