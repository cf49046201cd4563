// Heap cache: reuse by page size, expiry by engine time, the shutting-down
// clean-up, double frees, 64-bit time stamps and concurrent use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/system/kvn_heapmanager.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_env.h"

namespace {

class HeapCache : public ::testing::Test {
protected:
    kvn_heapmanager heap;

    void SetUp() override {
        kvn_shell::set_shutting_down(false);
        kvn_shell::set_engine_time(1000);
    }
    void TearDown() override {
        // Free whatever the test left waiting.
        kvn_shell::set_shutting_down(true);
        kvn_shell::set_engine_time(kvn_shell::engine_time() + 1);
        heap.cleanup(0);
        kvn_shell::set_shutting_down(false);
    }

    // Blocks of the given sizes, allocated and returned in this order.
    std::vector<void*> free_blocks(std::initializer_list<std::size_t> sizes) {
        std::vector<void*> blocks;
        for (std::size_t size : sizes) blocks.push_back(heap.cachemalloc(size));
        for (void* block : blocks) heap.cachefree(block);
        return blocks;
    }
};

TEST_F(HeapCache, BlocksAreWholePagesAlignedTo64Bytes) {
    struct size_case {
        std::size_t request, block;
    };
    for (auto [request, block_size] : {size_case{4096, 4096}, size_case{4097, 8192}, size_case{3000, 4096},
                                       size_case{1, 4096}, size_case{0, 4096}}) {
        void* block = heap.cachemalloc(request);
        ASSERT_NE(block, nullptr) << request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << request;
        std::memset(block, 0xAB, block_size);  // the whole rounded size is usable
        heap.cachefree(block);
        // A waiting block is taken only by a request within its page size...
        EXPECT_EQ(heap.cachemalloc(block_size), block) << request;
        heap.cachefree(block);
        // ... not by a larger one.
        void* larger = heap.cachemalloc(block_size + 1);
        EXPECT_NE(larger, block) << request;
        heap.cachefree(larger);
        heap.cachemalloc(block_size);  // keep it out of the next case
    }
}

TEST_F(HeapCache, RequestTakesTheSmallestWaitingBlockUpToTwiceItsSize) {
    void* b8192 = free_blocks({8192})[0];
    EXPECT_EQ(heap.cachemalloc(3000), b8192);  // 4096 rounded; 8192 is at most twice that

    heap.cachefree(b8192);
    heap.cachemalloc(8192);
    void* b12288 = free_blocks({12288})[0];
    void* fresh = heap.cachemalloc(3000);
    EXPECT_NE(fresh, b12288);
    EXPECT_EQ(heap.free_block_count(), 1u);  // the 12288 block stays free
    EXPECT_EQ(heap.cachemalloc(12288), b12288);
}

TEST_F(HeapCache, SearchStopsAtTheFirstNonEmptyListAboveTheRequest) {
    // An emptied 8192 list, then one 16384 block: more than twice 4096.
    void* b8192 = free_blocks({8192})[0];
    EXPECT_EQ(heap.cachemalloc(8192), b8192);
    void* b16384 = free_blocks({16384})[0];
    EXPECT_NE(heap.cachemalloc(4096), b16384);
    EXPECT_EQ(heap.free_block_count(), 1u);
}

TEST_F(HeapCache, BlocksAreTakenLastReturnedFirst) {
    const std::vector<void*> blocks = free_blocks({4096, 4096, 4096});
    EXPECT_EQ(heap.cachemalloc(4096), blocks[2]);
    EXPECT_EQ(heap.cachemalloc(4096), blocks[1]);
    EXPECT_EQ(heap.cachemalloc(4096), blocks[0]);
}

TEST_F(HeapCache, FreeingNothingDoesNothing) {
    heap.cachefree(nullptr);
    EXPECT_EQ(heap.free_block_count(), 0u);
}

TEST_F(HeapCache, SecondFreeOfABlockIsIgnored) {
    void* block = heap.cachemalloc(4096);
    heap.cachefree(block);
    heap.cachefree(block);
    EXPECT_EQ(heap.free_block_count(), 1u);
    EXPECT_EQ(heap.cachemalloc(4096), block);
    EXPECT_NE(heap.cachemalloc(4096), block);  // not handed out a second time
}

TEST_F(HeapCache, InefficientRequestsAreLoggedAtDebugLevel) {
    kvn_test::log_recorder log;
    struct waste_case {
        std::size_t request;
        bool logged;
    };
    for (auto [request, logged] :
         {waste_case{100, true}, waste_case{819, true}, waste_case{820, false}, waste_case{4096, false}}) {
        log.clear();
        heap.cachefree(heap.cachemalloc(request));
        const auto texts = log.texts(wxLOG_Debug);
        if (logged) {
            EXPECT_EQ(texts, std::vector<std::string>{"kvn_heapmanager::cachemalloc - inefficient malloc of " +
                                                      std::to_string(request)});
        } else {
            EXPECT_TRUE(texts.empty()) << request;
        }
    }
}

TEST_F(HeapCache, WastefulSizes) {
    EXPECT_TRUE(is_wasteful_heap_size(100));    // 4096 / 100 = 40
    EXPECT_TRUE(is_wasteful_heap_size(819));    // 5
    EXPECT_FALSE(is_wasteful_heap_size(820));   // 4
    EXPECT_FALSE(is_wasteful_heap_size(1000));  // 4
    EXPECT_FALSE(is_wasteful_heap_size(4097));  // 8192 / 4097 = 1
}

TEST_F(HeapCache, BlockExpiresByTheTimeItWasHandedOut) {
    kvn_shell::set_engine_time(10000);
    void* block = heap.cachemalloc(4096);
    kvn_shell::set_engine_time(20000);
    heap.cachefree(block);  // returning it does not renew it
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 0u);
}

TEST_F(HeapCache, RecentBlocksAndBlocksInUseSurviveCleanup) {
    kvn_shell::set_engine_time(10000);
    void* waiting = heap.cachemalloc(4096);
    void* in_use = heap.cachemalloc(8192);
    heap.cachefree(waiting);
    kvn_shell::set_engine_time(13000);
    heap.cleanup(3000);  // handed out exactly 3000 ms ago: not yet expired
    EXPECT_EQ(heap.free_block_count(), 1u);

    kvn_shell::set_shutting_down(true);
    kvn_shell::set_engine_time(20000);
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 0u);
    std::memset(in_use, 0, 8192);  // still ours
    heap.cachefree(in_use);
    EXPECT_EQ(heap.cachemalloc(8192), in_use);
}

TEST_F(HeapCache, OneCleanupFreesOnlyTheFirstExpiredBlock) {
    const std::vector<void*> blocks = free_blocks({8192, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096});
    kvn_shell::set_engine_time(10000);
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 9u);
    // The first in increasing size, front of its list, is the one gone.
    EXPECT_EQ(heap.cachemalloc(8192), blocks[0]);
    for (std::size_t i = 9; i >= 2; --i) EXPECT_EQ(heap.cachemalloc(4096), blocks[i]) << i;
}

TEST_F(HeapCache, WhileShuttingDownOneCleanupFreesEveryExpiredBlock) {
    free_blocks({8192, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096});
    kvn_shell::set_engine_time(10000);
    kvn_shell::set_shutting_down(true);
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 0u);
}

TEST_F(HeapCache, TimeStampsDoNotWrapAfter24Days) {
    const double two_31 = 2147483648.0;
    kvn_shell::set_engine_time(two_31 - 1000);
    void* old_block = heap.cachemalloc(4096);
    kvn_shell::set_engine_time(two_31 + 4000);
    void* new_block = heap.cachemalloc(8192);
    heap.cachefree(old_block);
    heap.cachefree(new_block);
    kvn_shell::set_engine_time(two_31 + 5000);
    kvn_shell::set_shutting_down(true);
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 1u);
    EXPECT_EQ(heap.cachemalloc(8192), new_block);

    // Far beyond 2^32 ms the same holds.
    kvn_shell::set_engine_time(4.0 * two_31 + 500);
    heap.cachefree(new_block);
    kvn_shell::set_engine_time(4.0 * two_31 + 5000);
    heap.cleanup(3000);
    EXPECT_EQ(heap.free_block_count(), 0u);
}

TEST_F(HeapCache, ConcurrentUsersNeverShareABlock) {
    constexpr int thread_count = 4;
    constexpr int rounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> faults(thread_count, 0);
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([this, t, &faults] {
            for (int i = 0; i < rounds; ++i) {
                const std::size_t size = 4096 * (1 + (i + t) % 3);
                auto* block = static_cast<unsigned char*>(heap.cachemalloc(size));
                std::memset(block, t + 1, size);
                std::this_thread::yield();
                if (std::count(block, block + size, static_cast<unsigned char>(t + 1)) != static_cast<long>(size)) {
                    ++faults[t];
                }
                heap.cachefree(block);
                if (i % 10 == 0) heap.cleanup(-1);  // every waiting block has expired
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(faults, std::vector<int>(thread_count, 0));
}

TEST(SharedHeapCache, LastReleaseDestroysTheSharedInstance) {
    kvn_shell::set_shutting_down(false);
    kvn_heapmanager* first = kvn_heapmanager_acquire();
    EXPECT_EQ(kvn_heapmanager_acquire(), first);
    kvn_heapmanager_release();
    void* block = heap_cachemalloc(4096);
    heap_cachefree(block);
    EXPECT_EQ(first->free_block_count(), 1u);  // still alive: one user left
    EXPECT_EQ(heap_cachemalloc(4096), block);
    heap_cachefree(block);
    kvn_shell::set_shutting_down(true);
    kvn_shell::set_engine_time(kvn_shell::engine_time() + 1);
    kvn_heapmanager_release();  // the last user: the cache frees its free blocks
    kvn_shell::set_shutting_down(false);
    kvn_heapmanager_release();  // no user left: nothing happens

    kvn_heapmanager* second = kvn_heapmanager_acquire();
    EXPECT_EQ(second->free_block_count(), 0u);
    kvn_heapmanager_release();
}

// A block outlives the shared instance that handed it out (a frame kept by
// its media while nothing else holds the cache): given back to the next
// instance it is freed, not kept as a block of unknown size; the instance
// that goes frees its waiting blocks whatever their age. The sanitized
// run's leak check sees either fault.
TEST(SharedHeapCache, BlocksOutlivingTheirInstanceAreFreedWhenGivenBack) {
    kvn_shell::set_shutting_down(false);
    void* kept = heap_cachemalloc(8192);  // the instance goes with this call
    void* waiting = heap_cachemalloc(4096);
    heap_cachefree(waiting);  // waits in an instance that goes at once
    kvn_heapmanager* later = kvn_heapmanager_acquire();
    later->cachefree(kept);
    EXPECT_EQ(later->free_block_count(), 0u) << "a block of unknown size is not kept for reuse";
    kvn_heapmanager_release();
}

}  // namespace
