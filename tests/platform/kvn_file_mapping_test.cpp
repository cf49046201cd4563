// file_mapping and mapped_view: whole-file and windowed views, the
// exclusive hold of an open file, and failures that map nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kvn_file_mapping.h"
#include "platform/kvn_mapped_view.h"
#include "platform/kvn_thread_priority.h"

namespace {

// Byte i holds i % 251, so a byte read through a view tells whether the offset is right; as 251 is
// prime, the pattern does not line up with power-of-two granules. The stream closes on return, so
// the content is written out before the caller maps it.
std::string fmap_test_file(std::size_t size) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kvn_fmap_" + std::to_string(::getpid()) + "_" + std::to_string(size));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i % 251));
    return path.string();
}

}  // namespace

TEST(FileMapping, ViewsMapWholeFilesAndWindowsOfGranules) {
    const std::uint64_t granule = allocation_granularity();
    ASSERT_GT(granule, 0u);
    // The 100 extra bytes leave a partial granule at the end. With a granule of 4096 the size is
    // 12388, and the last byte, at 12387, holds 88.
    const std::size_t size = static_cast<std::size_t>(granule * 3 + 100);
    const std::string path = fmap_test_file(size);
    // Sequential reading, and views whose pages are mapped in as they are made.
    for (const int hint : {1, 3}) {
        SCOPED_TRACE("hint " + std::to_string(hint));
        file_mapping mapping;
        ASSERT_TRUE(mapping.open(path, 0, hint));
        EXPECT_EQ(mapping.get_view_access(), 4);
        EXPECT_EQ(mapping.get_file_size(), size);
        mapped_view whole;
        ASSERT_TRUE(mapping.map_view(whole, 0, size));
        EXPECT_EQ(whole.get_length(), size);
        EXPECT_EQ(static_cast<const unsigned char*>(whole.get_base())[size - 1], (size - 1) % 251);

        mapped_view window;
        // With a granule of 4096 the window starts at 8192, where the byte is 160, and 10 + 4096
        // is cut to 4096.
        ASSERT_TRUE(mapping.map_view(window, granule * 2, 10));
        EXPECT_EQ(window.get_length(), granule) << "10 bytes and a granule, cut to whole granules";
        EXPECT_EQ(static_cast<const unsigned char*>(window.get_base())[0], (granule * 2) % 251);
        EXPECT_FALSE(mapping.map_view(window, size + granule, 10)) << "past the end";
        window.unmap();
        EXPECT_FALSE(window.is_mapped());
    }
    std::filesystem::remove(path);
}

TEST(FileMapping, AnOpenFileIsHeldUntilClosed) {
    const std::string path = fmap_test_file(64);
    file_mapping first;
    ASSERT_TRUE(first.open(path, 0, 0));
    EXPECT_TRUE(file_mapping::is_held(path));
    file_mapping second;
    // The hold also works between two objects of one process. The refused object stays usable and
    // opens the file once the first has closed it.
    EXPECT_FALSE(second.open(path, 0, 0));
    first.close();
    EXPECT_FALSE(file_mapping::is_held(path));
    // Mode 1 gives view access 2, where mode 0 gave 4 above.
    EXPECT_TRUE(second.open(path, 1, 2));
    EXPECT_EQ(second.get_view_access(), 2);
    second.close();
    file_mapping missing;
    EXPECT_FALSE(missing.open(path + ".none", 0, 0));
    EXPECT_FALSE(file_mapping::is_held(path + ".none"));
    std::filesystem::remove(path);
}

TEST(ThreadPriority, LowPrioritiesRaiseTheCallingThreadsNiceValueOnly) {
    // Linux keeps a nice value for each thread, and an ordinary user cannot lower it again, so a
    // thread of its own takes the change. Priority 60 leaves the value alone; 10 raises it to 15
    // at least, and a thread already at 19 stays there.
    std::thread([] {
        const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        EXPECT_TRUE(kvn_thread_priority::lower_calling_thread(60));
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), before);
        EXPECT_TRUE(kvn_thread_priority::lower_calling_thread(10));
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), std::max(before, 15));
    }).join();
}
