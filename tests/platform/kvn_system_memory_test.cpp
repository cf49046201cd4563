#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/kvn_system_memory.h"

namespace {

// The first lines of a /proc/meminfo, with a few lines that must not count.
constexpr std::string_view meminfo_fixture =
    "MemTotal:       16314460 kB\n"
    "MemFree:          512000 kB\n"
    "MemAvailableX:       111 kB\n"
    "MemAvailable:  \t8123456 kB\n"
    "SwapTotal:\n"
    "SwapTotal:       2097148 kB\n"
    "HugePages_Total:       0\n"
    " Cached:          999999 kB\n"
    "Cached:             4242 kB";

}  // namespace

TEST(SystemMemory, MeminfoParserTakesTheFirstWellFormedLineOfTheName) {
    struct row {
        std::string_view name;
        std::optional<std::uint64_t> kilobytes;
    };
    for (const row& r : {
             row{"MemTotal", 16314460},
             row{"MemFree", 512000},
             row{"MemAvailable", 8123456},    // not the longer name before it
             row{"SwapTotal", 2097148},       // the line without a number is passed over
             row{"HugePages_Total", 0},       // a count without unit
             row{"Cached", 4242},             // an indented line is another name; last line without newline
             row{"MemTotal:", std::nullopt},  // the colon is not part of the name
             row{"Mem", std::nullopt},
             row{"Shmem", std::nullopt},
             row{"", std::nullopt},
         }) {
        EXPECT_EQ(kvn_system_memory::parse_meminfo_kilobytes(meminfo_fixture, r.name), r.kilobytes) << r.name;
    }
    EXPECT_EQ(kvn_system_memory::parse_meminfo_kilobytes("", "MemTotal"), std::nullopt);
    EXPECT_EQ(kvn_system_memory::parse_meminfo_kilobytes("MemTotal: -5 kB\nMemTotal: 99999999999999999999999 kB\n",
                                                         "MemTotal"),
              std::nullopt);
}

TEST(SystemMemory, ThisMachineAndProcessReportTheirMemory) {
    const auto total = kvn_system_memory::meminfo_kilobytes("MemTotal");
    ASSERT_TRUE(total.has_value());
    EXPECT_GT(*total, 0u);
    EXPECT_EQ(kvn_system_memory::meminfo_kilobytes("NoSuchLine"), std::nullopt);
    EXPECT_GT(kvn_system_memory::free_bytes(), 0u);
    EXPECT_LE(kvn_system_memory::free_bytes(), *total * 1024u);
    EXPECT_GT(kvn_system_memory::resident_set_bytes(), 0);
}
