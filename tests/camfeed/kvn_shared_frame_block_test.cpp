// The frame block between processes: who makes it and with what size, what
// an opener trusts of another process's header, whose block is refused, and
// the lock when its holder dies or keeps it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/kvn_shared_frame_buffer.h"
#include "support/kvn_test_child_process.h"

namespace {

using kvn_test::child_process;

// Drives SharedFrameBuffer from more than one process and checks the result both through the class
// and behind its back, in the files under /dev/shm. Child processes open, fill, lock or abandon a
// block and report each stage by a signal; the test process opens the same name and compares what
// it gets. The name is made once in the test process and handed to the children, because getpid
// would differ there. Each test declares its block_test_scope before its buffers and children, so
// it is destroyed last and removes the block after they are gone.
std::string block_test_name(const char* what) { return "kvn_test_block_" + std::to_string(getpid()) + "_" + what; }

// Removes the block and its lock before and after a test.
struct block_test_scope {
    explicit block_test_scope(std::string n) : name(std::move(n)) { SharedFrameBuffer::Remove(name); }
    ~block_test_scope() { SharedFrameBuffer::Remove(name); }
    std::string name;
};

// Reads a header field without opening the block through the class or taking its lock, so it works
// while another process holds the lock. The answer is -1 when the block is missing or ends before
// the eight bytes.
std::int64_t block_test_read_le64(const std::string& name, std::size_t offset) {
    const int fd = shm_open(("/" + name).c_str(), O_RDONLY, 0);
    if (fd < 0) return -1;
    std::uint8_t bytes[8] = {};
    const bool read_all = pread(fd, bytes, 8, static_cast<off_t>(offset)) == 8;
    close(fd);
    std::int64_t value = 0;
    // The highest byte goes in first, so byte 0 ends up lowest: 00 08 followed by six zeros gives
    // 8 * 256 = 2048.
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return read_all ? value : -1;
}

off_t block_test_file_size(const std::string& name) {
    struct stat info {};
    // On Linux a shared memory object appears as a file in /dev/shm, so its size can be read
    // without mapping it. -1 means there is none.
    return stat(("/dev/shm/" + name).c_str(), &info) == 0 ? info.st_size : -1;
}

// A block written without the protocol: header P, total size, and while
// in_use a shared flock held by the returned descriptor (-1 when not kept).
int block_test_raw_block(const std::string& name, std::int64_t header, std::int64_t total, bool in_use) {
    const int fd = shm_open(("/" + name).c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0 || ftruncate(fd, total) != 0) return -1;
    std::uint8_t bytes[8];
    // The header is made unsigned before shifting, so a negative one gives its plain two's
    // complement bytes: -5 is stored as FB and seven FF.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(header) >> (8 * i));
    if (pwrite(fd, bytes, 8, 0) != 8) return -1;
    const std::uint8_t mark = 0x5A;
    // The mark goes into the first payload byte, to show later whether an old frame survived. A
    // block that is no longer than its header has no such byte and gets no mark.
    if (total > SharedFrameBuffer::header_size && pwrite(fd, &mark, 1, SharedFrameBuffer::header_size) != 1) return -1;
    if (!in_use) {
        close(fd);
        return -1;
    }
    // The shared flock is what makes the block count as in use, and it lasts until the caller
    // closes the descriptor.
    flock(fd, LOCK_SH);
    return fd;
}

// A child that opens the block with payload bytes, fills it with fill,
// says so, and keeps it open until told to go on.
std::unique_ptr<child_process> block_test_user(const std::string& name, std::int64_t payload, std::uint8_t fill) {
    return std::make_unique<child_process>([name, payload, fill](const child_process::channel& parent) {
        SharedFrameBuffer block;
        if (!block.Open(name, payload, 2000)) return 10;
        std::uint8_t* data = block.Lock();
        if (!data) return 11;
        // The fill covers the size the block really has, which is not the requested one when
        // another process made it first.
        std::memset(data, fill, static_cast<std::size_t>(block.PayloadSize()));
        block.Unlock();
        parent.signal();
        parent.wait();
        return 0;
    });
}

// The last three fields are what the opener must find. The name becomes part of both the block's
// name and the test's, so it may hold only letters, digits and underscores.
struct block_case {
    const char* name;
    std::int64_t creator_payload;  // the other process's size (0: none)
    std::int64_t opener_payload;
    bool existed;
    std::int64_t payload;
    bool sees_creator_frame;
};

class SharedFrameBlockCases : public ::testing::TestWithParam<block_case> {};

TEST_P(SharedFrameBlockCases, TheCreatorsSizeWinsAndItsFrameStays) {
    const block_case& c = GetParam();
    block_test_scope scope(block_test_name(c.name));
    std::unique_ptr<child_process> creator;
    if (c.creator_payload > 0) {
        creator = block_test_user(scope.name, c.creator_payload, 0xC7);
        // The signal fixes the order: the child has made and filled the block before this process
        // opens it, so the child is the creator.
        ASSERT_TRUE(creator->wait_signal());
    }
    SharedFrameBuffer block;
    ASSERT_TRUE(block.Open(scope.name, c.opener_payload, 2000));
    EXPECT_EQ(block.Existed(), c.existed);
    EXPECT_EQ(block.PayloadSize(), c.payload);
    EXPECT_EQ(block_test_read_le64(scope.name, 0), c.payload);
    // For larger_creator this is 1024 + 8192 = 9216 bytes, although the opener asked for 4096.
    EXPECT_EQ(block_test_file_size(scope.name), SharedFrameBuffer::header_size + c.payload)
        << "a block in use is never resized";
    const std::uint8_t* data = block.Lock();
    ASSERT_NE(data, nullptr);
    // 0xC7 is the child's fill; a block made by the opener itself starts out as zeros.
    const std::uint8_t expected = c.sees_creator_frame ? 0xC7 : 0x00;
    EXPECT_EQ(data[0], expected);
    // Touching the last byte shows that the mapping covers the whole payload, index 8191 for
    // larger_creator and not just 4095.
    EXPECT_EQ(data[c.payload - 1], expected);
    block.Unlock();
    if (creator) {
        creator->go_on();
        EXPECT_EQ(creator->finish(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SharedFrameBlockCases,
                         ::testing::Values(block_case{"opener_first", 0, 4096, false, 4096, false},
                                           block_case{"larger_creator", 8192, 4096, true, 8192, true},
                                           block_case{"smaller_creator", 1024, 4096, true, 1024, true}),
                         [](const ::testing::TestParamInfo<block_case>& info) { return std::string(info.param.name); });

TEST(SharedFrameBlock, AReaderFirstMakesTheBlockAndAWriterAfterItAdoptsItsSize) {
    block_test_scope scope(block_test_name("reader_first"));
    SharedFrameBuffer reader;
    ASSERT_TRUE(reader.Open(scope.name, 2048, 2000));
    EXPECT_FALSE(reader.Existed());
    child_process writer([&scope](const child_process::channel& parent) {
        SharedFrameBuffer block;
        if (!block.Open(scope.name, 999'999, 2000)) return 10;
        // The writer asks for 999,999 bytes and must be given the reader's 2048; writing by the
        // requested size would run past the end.
        if (!block.Existed() || block.PayloadSize() != 2048) return 11;
        std::uint8_t* data = block.Lock();
        if (!data) return 12;
        for (int i = 0; i < 2048; ++i) data[i] = static_cast<std::uint8_t>(i);
        block.Unlock();
        return 0;
    });
    // Waiting for the child to end makes sure the pattern is complete. The reader has kept the
    // block open meanwhile, so it outlives the writer.
    EXPECT_EQ(writer.finish(), 0);
    const std::uint8_t* data = reader.Lock();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[255], 255);
    EXPECT_EQ(data[2047], 2047 % 256);
    reader.Unlock();
}

// header and total describe the block made by hand, and in_use says whether a lock is kept on it.
// The rest is what Open must answer; payload and existed are not looked at when opens is false.
struct header_case {
    const char* name;
    std::int64_t header;
    std::int64_t total;
    bool in_use;
    bool opens;
    std::int64_t payload;
    bool existed;
};

class SharedFrameBlockHeaders : public ::testing::TestWithParam<header_case> {};

TEST_P(SharedFrameBlockHeaders, AnotherProcesssHeaderIsTrustedOnlyAsFarAsTheBlockReaches) {
    const header_case& c = GetParam();
    block_test_scope scope(block_test_name(c.name));
    const int holder = block_test_raw_block(scope.name, c.header, c.total, c.in_use);
    SharedFrameBuffer block;
    // The 512 bytes asked for here count only when the block is made new, as in the stale case.
    EXPECT_EQ(block.Open(scope.name, 512, 1000), c.opens);
    if (c.opens) {
        EXPECT_EQ(block.PayloadSize(), c.payload);
        EXPECT_EQ(block.Existed(), c.existed);
        const std::uint8_t* data = block.Lock();
        ASSERT_NE(data, nullptr);
        // A stale block is made new: its old frame is gone.
        EXPECT_EQ(data[0], c.existed ? 0x5A : 0x00);
        block.Unlock();
    }
    // The descriptor is kept until now because closing it earlier would end the shared lock and
    // turn a block in use into a stale one.
    if (holder >= 0) close(holder);
}

// The header takes 1024 bytes, so a total of 1024 + 64 leaves 64 for the payload. lying_large
// claims 2 to the power of 40 and is cut down to those 64. Zero and negative sizes are refused,
// and so is header_only, whose claim of 100 has no bytes behind it. Nobody uses the stale block,
// so its header is ignored and it becomes a new block of the requested 512.
INSTANTIATE_TEST_SUITE_P(
    Table, SharedFrameBlockHeaders,
    ::testing::Values(header_case{"lying_large", std::int64_t{1} << 40, 1024 + 64, true, true, 64, true},
                      header_case{"lying_zero", 0, 1024 + 64, true, false, 0, true},
                      header_case{"lying_negative", -5, 1024 + 64, true, false, 0, true},
                      header_case{"header_only", 100, 1024, true, false, 0, true},
                      header_case{"stale", 999'999, 1024 + 64, false, true, 512, false}),
    [](const ::testing::TestParamInfo<header_case>& info) { return std::string(info.param.name); });

TEST(SharedFrameBlock, BlockAndLockArePrivateToTheirUserAndNamedWithALeadingSlash) {
    block_test_scope scope(block_test_name("private"));
    SharedFrameBuffer block;
    ASSERT_TRUE(block.Open(scope.name, 64, 1000));
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm/" + scope.name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The C library keeps a named semaphore as a file with the prefix "sem.", so the lock is the
    // semaphore "/<name>.mutex". The mask leaves the permission bits alone, without the file type.
    ASSERT_EQ(stat(("/dev/shm/sem." + scope.name + ".mutex").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SharedFrameBlock, AnotherUsersBlockIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "making another user's block needs root";
    block_test_scope scope(block_test_name("other_user"));
    child_process stranger([&scope](const child_process::channel& parent) {
        // The group is changed first, while the process is still root. The block made afterwards
        // belongs to user 65534.
        if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
        SharedFrameBuffer block;
        if (!block.Open(scope.name, 64, 1000)) return 11;
        parent.signal();
        parent.wait();
        return 0;
    });
    ASSERT_TRUE(stranger.wait_signal());
    SharedFrameBuffer block;
    // The mode 0600 does not normally keep root out, so the refusal cannot come from the
    // permission bits. The child still has the block open, so it is not a stale one either.
    EXPECT_FALSE(block.Open(scope.name, 64, 1000));
    EXPECT_FALSE(block.IsOpen());
    stranger.go_on();
    EXPECT_EQ(stranger.finish(), 0);
}

TEST(SharedFrameBlock, AHolderKilledInsideTheLockStallsNoOneBeyondOneWait) {
    block_test_scope scope(block_test_name("killed_holder"));
    SharedFrameBuffer block;
    ASSERT_TRUE(block.Open(scope.name, 64, 3000));
    child_process holder([&scope](const child_process::channel& parent) {
        SharedFrameBuffer mine;
        // The lock is taken and never given back: the child is killed while it waits for the test.
        if (!mine.Open(scope.name, 64, 3000) || !mine.Lock()) return 10;
        parent.signal();
        parent.wait();
        return 0;
    });
    ASSERT_TRUE(holder.wait_signal());
    EXPECT_EQ(block_test_read_le64(scope.name, SharedFrameBuffer::holder_offset), holder.pid());
    holder.kill_now();

    const auto start = std::chrono::steady_clock::now();
    // The first wait meets a holder that no longer lives, clears its mark and fails, so that the
    // caller learns of the interruption. Only the following call takes the lock.
    EXPECT_EQ(block.Lock(), nullptr) << "the abandoned wait fails";
    EXPECT_EQ(block_test_read_le64(scope.name, SharedFrameBuffer::holder_offset), 0) << "the dead holder is cleared";
    ASSERT_NE(block.Lock(), nullptr) << "the next wait gets the lock";
    // Both calls together stay below the 3000 ms given to Open, so the dead holder is noticed
    // before the first wait has run its full time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000)) << "within one wait";
    EXPECT_EQ(block_test_read_le64(scope.name, SharedFrameBuffer::holder_offset), getpid());
    block.Unlock();
    EXPECT_EQ(block_test_read_le64(scope.name, SharedFrameBuffer::holder_offset), 0);
}

TEST(SharedFrameBlock, ALiveHolderPastTheTimeOutFailsTheWaitAndKeepsItsLock) {
    block_test_scope scope(block_test_name("live_holder"));
    SharedFrameBuffer block;
    // The time-out belongs to each opener: this one gives up after 200 ms, while the child's own
    // 3000 ms play no part in it.
    ASSERT_TRUE(block.Open(scope.name, 64, 200));
    child_process holder([&scope](const child_process::channel& parent) {
        SharedFrameBuffer mine;
        if (!mine.Open(scope.name, 64, 3000) || !mine.Lock()) return 10;
        parent.signal();
        parent.wait();
        // The lock is released while the child lives on until the next go_on, so the later success
        // comes from the release and not from a dead holder being cleared.
        mine.Unlock();
        parent.signal();
        parent.wait();
        return 0;
    });
    ASSERT_TRUE(holder.wait_signal());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(block.Lock(), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_FALSE(block.Held());
    // The holder's process id must still stand there: a wait that times out may not take the lock
    // from a living process.
    EXPECT_EQ(block_test_read_le64(scope.name, SharedFrameBuffer::holder_offset), holder.pid());
    holder.go_on();
    ASSERT_TRUE(holder.wait_signal());
    EXPECT_NE(block.Lock(), nullptr) << "the released lock is free again";
    block.Unlock();
    holder.go_on();
    EXPECT_EQ(holder.finish(), 0);
}

TEST(SharedFrameBlock, OpenRefusesBadArgumentsAndASecondOpen) {
    block_test_scope scope(block_test_name("arguments"));
    SharedFrameBuffer block;
    // Refused in turn are an empty name, one with a slash, one longer than the 255 characters a
    // Linux file name may have, and sizes of zero and below. None of them may leave the object
    // half open, since the same object is opened properly afterwards.
    EXPECT_FALSE(block.Open("", 64, 100));
    EXPECT_FALSE(block.Open("a/b", 64, 100));
    EXPECT_FALSE(block.Open(std::string(300, 'x'), 64, 100));
    EXPECT_FALSE(block.Open(scope.name, 0, 100));
    EXPECT_FALSE(block.Open(scope.name, -1, 100));
    EXPECT_EQ(block.Lock(), nullptr) << "closed";
    ASSERT_TRUE(block.Open(scope.name, 64, 100));
    EXPECT_FALSE(block.Open(scope.name, 64, 100));
    EXPECT_NE(block.Lock(), nullptr);
    // Locking twice does not wait for itself, and a single Close is enough to give the lock back.
    EXPECT_NE(block.Lock(), nullptr) << "a held lock is returned again";
    block.Close();
    EXPECT_FALSE(block.IsOpen());
    EXPECT_EQ(block.PayloadSize(), 0);
    EXPECT_TRUE(block.Open(scope.name, 64, 100)) << "the lock was released by Close";
    // Had Close kept the lock, this call would find it taken and return null.
    EXPECT_NE(block.Lock(), nullptr);
    block.Unlock();
}

}  // namespace
