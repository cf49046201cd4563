/*
 * Checks the text a crash handler builds without printf or strftime, by comparing it with what
 * those library calls give. The helpers produce the expected text on one side and the class's own
 * text on the other. The later tests build on the earlier ones: a file stem joins a padded run
 * number, a running index and a time stamp, all appended to a kvn_signal_safe_text. The last two
 * tests cover the dump limit shared between threads and the folder that receives the dumps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/kvn_local_time_stamp.h"
#include "platform/signals/kvn_crash_dump_plan.h"
#include "platform/signals/kvn_signal_safe_text.h"
#include "support/kvn_test_env.h"

namespace {

// The format must take the width first and the value second, as "%0*ld" does, although the
// parameters here stand the other way round.
std::string printf_text(const char* format, long value, int width) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, width, value);
    return buffer;
}

// gmtime_r leaves the machine's time zone out, so the result matches a clock whose offset is 0.
std::string strftime_utc(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d-%H%M%S", &tm);
    return buffer;
}

// Returns a std::string because the text buffer ends with this call.
std::string stamp(const kvn_local_time_stamp& clock, std::int64_t utc) {
    kvn_signal_safe_text text;
    clock.append(text, utc);
    return text.c_str();
}

// 2024-03-01 20:30:15 UTC.
constexpr std::int64_t march_first_2024 = 1709325015;

}  // namespace

// The width is a minimum that counts the sign: -1 at width 5 gives "-0001", while 123456 at width
// 5 keeps its six digits. LONG_MIN is included because its positive value does not fit in a long.
TEST(SignalSafeText, DecimalsPadLikePrintf) {
    const struct {
        long value;
        int width;
    } cases[] = {{42, 5}, {123456, 5}, {0, 4}, {7, 0}, {-1, 5}, {-123, 2}, {LONG_MIN, 0}, {LONG_MAX, 25}};
    for (const auto& c : cases) {
        kvn_signal_safe_text text;
        text.append_decimal(c.value, c.width);
        EXPECT_EQ(text.c_str(), printf_text("%0*ld", c.value, c.width)) << c.value << " width " << c.width;
    }
    kvn_signal_safe_text hex;
    // The second argument counts digits without the "0x": 0x1f at 4 gives "0x001F". Without it,
    // zero still gets one digit.
    hex.append_hex(0xC0000005u, 8).append(" ").append_hex(0x1f, 4).append(" ").append_hex(0);
    EXPECT_STREQ(hex.c_str(), "0xC0000005 0x001F 0x0");
}

TEST(SignalSafeText, CutsAtCapacityAndSaysSo) {
    kvn_signal_safe_text text;
    // Two characters short of full, so "bcd" fits only as "bc". The size then equals capacity,
    // which means the terminating zero is not part of that count.
    const std::string long_text(kvn_signal_safe_text::capacity - 2, 'a');
    text.append(long_text.c_str());
    EXPECT_FALSE(text.truncated());
    text.append("bcd");
    EXPECT_TRUE(text.truncated());
    EXPECT_EQ(text.size(), kvn_signal_safe_text::capacity);
    EXPECT_EQ(std::string(text.c_str()), long_text + "bc");
}

TEST(LocalTimeStamp, MatchesStrftimeAcrossTheCalendar) {
    kvn_local_time_stamp clock;
    clock.set_utc_offset(0);
    // For -1, a division by 86400 that rounds towards zero would land on 1970-01-01; the day has
    // to be rounded down.
    const std::int64_t times[] = {0,
                                  -1,          // 1969-12-31 23:59:59
                                  951782400,   // 2000-02-29
                                  951868799,   // 2000-02-29 23:59:59
                                  946684799,   // 1999-12-31 23:59:59
                                  1709251199,  // 2024-02-29 23:59:59
                                  march_first_2024,
                                  4107542400,     // 2100-03-01 (no leap day before it)
                                  253402300799};  // 9999-12-31 23:59:59
    for (const std::int64_t t : times) EXPECT_EQ(stamp(clock, t), strftime_utc(static_cast<std::time_t>(t))) << t;
    // 3600 - 18000 is -14400, four hours before the epoch, hence 20:00 on the previous day.
    clock.set_utc_offset(-5 * 3600);
    EXPECT_EQ(stamp(clock, 3600), "1969-12-31-200000");
    clock.set_utc_offset(3600 + 1800);
    EXPECT_EQ(stamp(clock, march_first_2024), "2024-03-01-220015");
}

TEST(LocalTimeStamp, RefreshTakesTheZoneOffset) {
    // The value is copied before setenv, which may change or free the string that getenv points
    // to. The pointer itself is later only compared with null, to tell an unset TZ from an empty
    // one.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // POSIX counts offsets west of UTC as positive, so -9:30 is 34200 seconds east. 20:30:15 then
    // becomes 06:00:15 on the next day.
    setenv("TZ", "<+0930>-9:30", 1);
    tzset();
    kvn_local_time_stamp clock;
    clock.refresh();
    EXPECT_EQ(clock.utc_offset(), 9 * 3600 + 1800);
    EXPECT_EQ(stamp(clock, march_first_2024), "2024-03-02-060015");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(CrashDumpPlan, NamesCarryRunIndexAndTime) {
    kvn_crash_dump_plan plan;
    plan.clock().set_utc_offset(0);
    const struct {
        long run;
        const char* first;
        const char* second;
    } cases[] = {
        {42, "kvn_00042_0000_2024-03-01-203015", "kvn_00042_0001_2024-03-01-203015"},
        {123456, "kvn_123456_0002_2024-03-01-203015", "kvn_123456_0003_2024-03-01-203015"},
        {-1, "kvn_-0001_0004_2024-03-01-203015", "kvn_-0001_0005_2024-03-01-203015"},
    };
    // Two faults in the same second still get different names.
    for (const auto& c : cases) {
        // A new run number does not restart the index: the three runs take 0 and 1, 2 and 3, then
        // 4 and 5.
        plan.set_run_number(c.run);
        kvn_signal_safe_text first, second;
        plan.append_file_stem(first, march_first_2024);
        plan.append_file_stem(second, march_first_2024);
        EXPECT_STREQ(first.c_str(), c.first);
        EXPECT_STREQ(second.c_str(), c.second);
    }
    EXPECT_STREQ(kvn_crash_dump_plan::extension, "dmp");
}

TEST(CrashDumpPlan, LimitHoldsUnderConcurrentClaims) {
    for (const int limit : {-2, 0, 1, 5}) {
        kvn_crash_dump_plan plan;
        plan.set_dump_limit(limit);
        std::atomic<int> granted{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&] {
                // 1600 claims compete for at most five dumps, and a negative limit grants none,
                // like 0.
                for (int i = 0; i < 200; ++i) granted += plan.claim_dump() ? 1 : 0;
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(granted.load(), std::max(limit, 0)) << "limit " << limit;
    }
}

TEST(CrashDumpPlan, FolderIsCreatedPrivate) {
    kvn_test::temp_home home;
    kvn_crash_dump_plan plan;
    EXPECT_STREQ(plan.folder(), "");
    EXPECT_FALSE(plan.create_folder());
    const auto folder = home.root() / "a/b/minidumps";
    ASSERT_TRUE(plan.set_folder(folder));
    ASSERT_TRUE(plan.create_folder());
    // The parents made on the way must be private too, not just the last folder.
    for (const auto& f : {home.root() / "a", home.root() / "a/b", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(f.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << f;
    }
    EXPECT_TRUE(plan.create_folder());
    // A path of PATH_MAX characters leaves no room for its terminating zero. The refusal must
    // leave the earlier folder in place.
    EXPECT_FALSE(plan.set_folder(std::string(PATH_MAX, 'x')));
    EXPECT_EQ(std::string(plan.folder()), folder.string());
    // A regular file stands where a parent folder is needed. set_folder still accepts the path, so
    // the failure shows only in create_folder.
    kvn_test::write_file(home.root() / "file", "x");
    ASSERT_TRUE(plan.set_folder(home.root() / "file/minidumps"));
    EXPECT_FALSE(plan.create_folder());
}
