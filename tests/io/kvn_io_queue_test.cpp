// The receiver's event queues: the flood rule, the order of a frame's pass,
// posts from inside the IO map and from several threads at once.
#include <atomic>
#include <thread>

#include "kvn_io_test_fixture.h"

namespace {

using namespace kvn_io_test;

// Checks how a receiver queues events per key pair and applies at most one per pair in each frame.
// post_event() forwards an event to the recording services and puts it in a bounded queue; frame()
// sets the engine clock and runs the pass that moves queued events to get_last_value() and the
// applied list. The flood tests need that hand-driven clock, because the limit of one log line a
// second follows engine time. The last two tests add real threads, which post or ask while the
// main thread works.
class IoQueue : public io_test {
protected:
    std::vector<std::string> flood_notes() const {
        std::vector<std::string> notes;
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.rfind("IO012:", 0) == 0) notes.push_back(text);
        return notes;
    }
};

TEST_F(IoQueue, ElevenPostsKeepTheTenNewestAndTheOldestAppliesFirst) {
    load_lines({mapline(1, 1, "", 1)});
    // A post counts as a flood as soon as an earlier event still waits, not only when the queue is
    // full: the second post finds one event, hence "queued: 1" below.
    for (int i = 0; i <= 10; ++i) receiver->post_event(1, 1, event(static_cast<float>(i)));
    // One flood line a second: the first, the other nine counted.
    EXPECT_EQ(flood_notes(), std::vector<std::string>{"IO012: Event flooding - queued: 1"});
    std::vector<float> applied;
    for (int frame_number = 0; frame_number < 12; ++frame_number) {
        frame(frame_number * 10.0);
        applied.push_back(receiver->get_last_value(1, 1));
    }
    // The fixture sets maxqueue to 10, so the eleventh post pushes out value 0. Ten frames apply 1
    // to 10; the last two find the queue empty and the last value stays 10.
    EXPECT_EQ(applied, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
    // Every post is forwarded, dropped or not.
    EXPECT_EQ(services.forwarded.size(), 11u);
    EXPECT_EQ(services.forwarded.front(), "test 1/1 value 0 raw 0 mode 1 source 5");
}

TEST_F(IoQueue, FloodLinesComeAtMostOnceASecondAndCountTheRest) {
    load_lines({mapline(1, 1, "", 1)});
    for (int i = 0; i < 50000; ++i) receiver->post_event(1, 1, event(0.5f));
    ASSERT_EQ(flood_notes().size(), 1u);
    // Still 1 ms short of a second after the line logged at 0 ms. The frame takes one event, so
    // the next post finds nine and counts as a flood without a line.
    frame(999.0);
    receiver->post_event(1, 1, event(0.5f));
    EXPECT_EQ(flood_notes().size(), 1u) << "within the second";
    frame(1000.0);
    receiver->post_event(1, 1, event(0.5f));
    // Falls in the second that the line just logged has opened, so it adds no third line.
    receiver->post_event(1, 1, event(0.5f));
    const std::vector<std::string> notes = flood_notes();
    ASSERT_EQ(notes.size(), 2u);
    // 49,998 floods of the first second and the one at 999 ms; the frames
    // between took one event of the queue each.
    EXPECT_EQ(notes.back(), "IO012: Event flooding - queued: 9 (49999 more floods since the last line)");
}

TEST_F(IoQueue, AQueueBoundBelowOneCountsAsOne) {
    // The receiver holds a reference to the receivers, so it goes first; both are rebuilt after
    // the setting has changed.
    receiver.reset();
    receivers.reset();
    config_store->set_int("/io/base/", "maxqueue", 0);
    receivers = std::make_unique<kvn_io_receivers>(services, *config_store);
    receiver = std::make_unique<test_receiver>(*receivers);
    EXPECT_EQ(receivers->maxqueue(), 1);
    receiver->post_event(1, 1, event(0.1f));
    receiver->post_event(1, 1, event(0.2f));
    // With room for one event the second post replaced the first, so a single frame already gives
    // 0.2.
    frame(0);
    EXPECT_FLOAT_EQ(receiver->get_last_value(1, 1), 0.2f);
}

TEST_F(IoQueue, KeyPairsOfOneFrameApplyInAscendingOrderOncePerFrame) {
    load_lines({mapline(2, 1, "", 1), mapline(1, 5, "", 1), mapline(1, 3, "", 1)});
    receiver->post_event(2, 1, event(0.1f));
    receiver->post_event(1, 5, event(0.2f));
    receiver->post_event(1, 3, event(0.3f));
    receiver->post_event(1, 3, event(0.4f));
    frame(0);
    using rec = test_receiver::record;
    // The order is by keyA, then keyB, whatever the order of the lines or posts. The second event
    // of (1, 3) waits for the next frame.
    EXPECT_EQ(receiver->applied, (std::vector<rec>{{1, 3, 0.3f}, {1, 5, 0.2f}, {2, 1, 0.1f}}));
    frame(10);
    EXPECT_EQ(receiver->applied.back(), (rec{1, 3, 0.4f}));
}

TEST_F(IoQueue, APostFromInsideTheMapIsServedInThisPassOnlyWhenItsKeysComeLater) {
    load_lines({mapline(1, 1, "", 1), mapline(0, 1, "", 1), mapline(5, 5, "", 1)});
    // Called through log_input() in the middle of the pass. The test for value 1 on key 1 keeps
    // the events posted here from posting again.
    receiver->on_input = [this](const kvn_io_event& e, const kvn_iomapline& line) {
        if (line.keyA == 1 && e.value == 1.0f) {
            receiver->post_event(5, 5, event(0.5f));  // later: this pass
            receiver->post_event(0, 1, event(0.7f));  // earlier: next frame
        }
    };
    receiver->post_event(1, 1, event(1.0f));
    frame(0);
    EXPECT_FLOAT_EQ(receiver->get_last_value(5, 5), 0.5f);
    EXPECT_FLOAT_EQ(receiver->get_last_value(0, 1), 0.0f);  // lines, no event yet
    frame(10);
    EXPECT_FLOAT_EQ(receiver->get_last_value(0, 1), 0.7f);
}

TEST_F(IoQueue, FourThreadsPostWhileFramesRun) {
    // One key pair per thread, so the events of a pair stay in the order its thread posted them.
    load_lines({mapline(0, 0, "", 1), mapline(1, 0, "", 1), mapline(2, 0, "", 1), mapline(3, 0, "", 1)});
    constexpr int posts = 2000;
    std::atomic<int> running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &running] {
            for (int i = 1; i <= posts; ++i) receiver->post_event(t, 0, event(static_cast<float>(i)));
            --running;
        });
    }
    double ms = 0;
    while (running > 0) frame(ms += 10);
    for (std::thread& thread : threads) thread.join();
    // Posting has ended and a queue holds ten events at most, so twelve frames empty each of them.
    // The newest event survives a flood, which makes 2000 the last value of each pair.
    for (int i = 0; i < 12; ++i) frame(ms += 10);
    for (int t = 0; t < 4; ++t) EXPECT_FLOAT_EQ(receiver->get_last_value(t, 0), static_cast<float>(posts));
    EXPECT_EQ(services.forwarded.size(), 4u * posts);
}

TEST_F(IoQueue, SixteenBitPairsAnswerOtherThreadsWhileLinesReload) {
    TiXmlElement fine = mapline(0, 1, "/kvn/test/coarse", 11);
    load_lines({fine, mapline(0, 9, "/kvn/test/plain", 1)});
    EXPECT_TRUE(receiver->is_16bit_channel(0, 1));
    EXPECT_TRUE(receiver->is_16bit_fine_channel(0, 2));
    EXPECT_FALSE(receiver->is_16bit_channel(0, 9));
    EXPECT_TRUE(receiver->is_key_mapped(0, 2));  // the fine half of (0, 1)
    EXPECT_FALSE(receiver->is_key_mapped(0, 3));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!stop) {
            // Either answer is right mid-reload, but (0, 9) never is 16 bit.
            if (receiver->is_16bit_channel(0, 9)) ++wrong;
            receiver->is_16bit_fine_channel(0, 2);
        }
    });
    // Reloads on the main thread while the reader asks, so the answers have to hold up against
    // lines being replaced.
    for (int i = 0; i < 200; ++i) receiver->load_mapping_lines();
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(receiver->is_16bit_channel(0, 1));
}

}  // namespace
