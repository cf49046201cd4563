// Weak references copied, moved and dropped on four threads while the GUI
// thread deletes their widget (whose destructor releases the registry's
// strong reference). Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "kvn_widget_test_support.h"

namespace {

class WptrThreads : public kvn_test::registry_test {};

constexpr int worker_count = 4;
constexpr int rounds = 25;
constexpr std::size_t kept_copies = 16;     // each worker's ring of copies
constexpr int copies_before_release = 200;  // per worker, before the GUI thread deletes

TEST_F(WptrThreads, CopiesAndDropsOnFourThreadsWhileTheGuiThreadDeletesTheWidget) {
    for (int round = 0; round < rounds; ++round) {
        auto widget = std::make_unique<kvn_test::probe_widget>();
        const kvn_wptr<kvn_test::probe_widget> source(widget.get());
        std::array<std::atomic<int>, worker_count> live_copies{};
        std::vector<std::thread> workers;
        for (int w = 0; w < worker_count; ++w) {
            workers.emplace_back([&, w] {
                std::array<kvn_wptr<kvn_widget>, kept_copies> ring;
                std::size_t turn = 0;
                // Copies until the widget has gone, then once more.
                for (bool alive = true; alive; ++turn) {
                    kvn_wptr<kvn_widget> copy(source);  // converting copy
                    kvn_wptr<kvn_widget> again = copy;
                    alive = static_cast<bool>(again);
                    ring[turn % kept_copies] = std::move(again);  // drops the copy held there
                    if (alive) live_copies[w].fetch_add(1, std::memory_order_relaxed);
                }
                for (const auto& kept : ring) EXPECT_FALSE(kept);
            });
        }
        // Every worker is busy copying when the widget goes.
        for (const auto& made : live_copies)
            while (made.load(std::memory_order_relaxed) < copies_before_release) std::this_thread::yield();
        widget.reset();  // unregisters: every reference becomes empty
        for (auto& worker : workers) worker.join();
        EXPECT_FALSE(source);
        EXPECT_EQ(registry->widget_count(), 0u);
    }
}

}  // namespace
