// The page warmer of mapped cache files: it reads every page of a range
// once, and stopping it (or destroying it) while it reads returns only once
// its thread no longer touches the range, so the range may be unmapped.
#include "media/cache/kvn_cache_page_warmer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <thread>

#include "platform/kvn_file_mapping.h"

namespace {

// An anonymous read-only range of `length` bytes, unmapped on destruction.
class cpw_range {
public:
    explicit cpw_range(std::uint64_t bytes) : length(bytes) {
        base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~cpw_range() {
        if (base != MAP_FAILED) munmap(base, length);
    }
    cpw_range(const cpw_range&) = delete;
    cpw_range& operator=(const cpw_range&) = delete;
    void* base;
    std::uint64_t length;
};

// The warmer's count once it reached `pages` or five seconds passed.
std::uint64_t cpw_pages_after_reading(const kvn_cache_page_warmer& warmer, std::uint64_t pages) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (warmer.pages_read() < pages && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return warmer.pages_read();
}

}  // namespace

TEST(CachePageWarmer, ReadsEveryPageOfTheRangeOnceAndCanStartAgain) {
    const std::uint64_t page = allocation_granularity();
    for (const std::uint64_t length : {std::uint64_t{1}, page, 3 * page + 1, 64 * page}) {
        const cpw_range range(length);
        ASSERT_NE(range.base, MAP_FAILED);
        kvn_cache_page_warmer warmer;
        const std::uint64_t pages = (length + page - 1) / page;
        ASSERT_TRUE(warmer.start(range.base, length));
        EXPECT_EQ(cpw_pages_after_reading(warmer, pages), pages) << length << " bytes";
        // A second start reads the range again from its first page.
        ASSERT_TRUE(warmer.start(range.base, length));
        EXPECT_EQ(cpw_pages_after_reading(warmer, pages), pages) << length << " bytes, again";
        warmer.stop();
        EXPECT_EQ(warmer.pages_read(), pages) << length << " bytes, stopped";
    }
    kvn_cache_page_warmer idle;
    EXPECT_FALSE(idle.start(nullptr, 4096));
    EXPECT_FALSE(idle.start(&idle, 0));
    idle.stop();
    EXPECT_EQ(idle.pages_read(), 0u);
}

// 4 GiB of untouched pages take far longer to read than the stop takes to
// arrive: the reading ends early, and the range is unmapped right after
// (a warmer still reading would fault on it).
TEST(CachePageWarmer, StoppingOrDestroyingEndsTheReadingBeforeTheRangeGoes) {
    const std::uint64_t length = std::uint64_t{4} << 30;
    const std::uint64_t pages = length / allocation_granularity();
    {
        const cpw_range range(length);
        ASSERT_NE(range.base, MAP_FAILED);
        kvn_cache_page_warmer warmer;
        ASSERT_TRUE(warmer.start(range.base, length));
        warmer.stop();
        EXPECT_LT(warmer.pages_read(), pages);
    }
    for (int round = 0; round < 3; ++round) {
        const cpw_range range(length);
        ASSERT_NE(range.base, MAP_FAILED);
        kvn_cache_page_warmer warmer;
        ASSERT_TRUE(warmer.start(range.base, length));
    }
}
