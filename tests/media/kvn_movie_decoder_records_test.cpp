// Queued records of the unpacker: a record that gets no data says so in the
// debug log (and is never queued); small and large records (the latter
// from the heap manager) hold writable data that goes back where it came
// from, also after a move.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/system/kvn_heapmanager.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_unpacker.h"
#include "support/kvn_test_env.h"

namespace {

TEST(MovieDecoderRecords, EmptyRecordFailsWithADebugLine) {
    ASSERT_TRUE(kvn_test::require_gui());
    const wxLogLevel previous = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    kvn_test::log_recorder recorder;
    t_unpacked_frame record;
    EXPECT_FALSE(record.init(0));
    EXPECT_EQ(record.data, nullptr);
    wxLog::SetLogLevel(previous);
    const std::vector<std::string> lines = recorder.texts(wxLOG_Debug);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("t_unpacked_frame::init fail ", 0), 0u) << lines[0];
}

TEST(MovieDecoderRecords, SmallAndCachedRecordsHoldTheirSizeAndMoveWithoutCopies) {
    // As the unpacker does: the heap manager lives while its blocks are out.
    kvn_heapmanager_acquire();
    for (std::uint64_t size :
         {std::uint64_t{4}, std::uint64_t{1536}, t_unpacked_frame::cached_size, std::uint64_t{65536}}) {
        t_unpacked_frame record;
        ASSERT_TRUE(record.init(size)) << size;
        std::memset(record.data, 0x5a, size);
        const std::uint8_t* data = record.data;
        t_unpacked_frame moved(std::move(record));
        EXPECT_EQ(moved.data, data);
        EXPECT_EQ(moved.size, size);
        EXPECT_EQ(record.data, nullptr);
        t_unpacked_frame assigned;
        ASSERT_TRUE(assigned.init(16));
        assigned = std::move(moved);  // frees its own 16 bytes
        EXPECT_EQ(assigned.data, data);
        EXPECT_EQ(assigned.data[size - 1], 0x5a);
    }
    // The cache frees the blocks it keeps when the program shuts down.
    kvn_shell::set_shutting_down(true);
    kvn_shell::set_engine_time(kvn_shell::engine_time() + 1);
    kvn_heapmanager_release();
    kvn_shell::set_shutting_down(false);
}

}  // namespace
