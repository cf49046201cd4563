// The capture devices below the graph: the fake device list of
// KVN_V4L2_FAKE, the names drivers give, and the fake device's streaming.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/capture/kvn_capture_card_name.h"
#include "platform/capture/kvn_fake_capture_device.h"
#include "platform/capture/kvn_fake_capture_list.h"
#include "support/kvn_test_env.h"

namespace {

// Entries are split at semicolons and fields at commas, and the first three refusals must name the
// size 0, the rate 1001 and the code MJPG. The other two refusals are the entry with too few
// fields and the one with an empty name. The empty entries after the last semicolons are passed
// over without a refusal, so the count stays at five.
TEST(FakeCaptureList, ReadsEntriesAndNamesWhatItLeavesOut) {
    const kvn_fake_capture_list list = kvn_read_fake_capture_list(
        "Cam A,64,48,25,YUYV,/tmp/a.raw;Desk, left,32,16,30,NV12,/tmp/b;"
        "Wide,0,10,25,YUYV,f;Fast,10,10,1001,YUYV,f;Odd,10,10,25,MJPG,f;short,1,2;,1,1,1,YUYV,f;;");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "Cam A");
    EXPECT_EQ(list.entries[0].format, (kvn_capture_format{kvn_fourcc_yuyv, 64, 48, 25}));
    EXPECT_EQ(list.entries[0].file, "/tmp/a.raw");
    // The name holds a comma itself, so the five fields after it have to be counted from the end
    // of the entry.
    EXPECT_EQ(list.entries[1].name, "Desk, left");
    EXPECT_EQ(list.entries[1].format.fourcc, kvn_fourcc_nv12);
    ASSERT_EQ(list.refused.size(), 5u);
    EXPECT_NE(list.refused[0].find("size"), std::string::npos);
    EXPECT_NE(list.refused[1].find("rate"), std::string::npos);
    EXPECT_NE(list.refused[2].find("MJPG"), std::string::npos);
}

// Outer spaces are trimmed, and a byte that is a control character or not valid UTF-8 becomes one
// question mark. The overlong pair C0 AF therefore gives two, while the valid pair C3 BC is kept.
TEST(CaptureCardName, KeepsValidUtf8AndReplacesTheRest) {
    struct row {
        std::string bytes;
        std::size_t max;
        std::string expected;
    };
    // The literal after BC is split because b and e are hex digits and would otherwise run on into
    // the escape. The last row gives its length, since a plain literal would end at the NUL and
    // the row would not test it.
    const row rows[] = {
        {"  USB Video  ", 32, "USB Video"},
        {"Kamera \xC3\xBC"
         "ber",
         32,
         "Kamera \xC3\xBC"
         "ber"},
        {"bad \xC3 end", 32, "bad ? end"},
        {"over\xC0\xAFlong", 32, "over??long"},
        {"tab\there\x7F", 32, "tab?here?"},
        {"cut at eight bytes", 8, "cut at e"},
        {std::string("nul\0after", 9), 9, "nul"},
    };
    // The name function gets a pointer and the field's size but no length, so for rows shorter
    // than max it has to stop at the terminator that data() supplies.
    for (const row& r : rows) EXPECT_EQ(kvn_capture_card_name(r.bytes.data(), r.max), r.expected) << r.bytes;
}

// 4 x 2 is 8 pixels: YUYV takes 2 bytes each (16), NV12 takes 8 luma and 4 chroma bytes (12), and
// 32-bit BGR takes 4 each (32). An unknown code gives 0.
TEST(CaptureFormat, FrameBytesPerCode) {
    EXPECT_EQ((kvn_capture_format{kvn_fourcc_yuyv, 4, 2, 25}.frame_bytes()), 16u);
    EXPECT_EQ((kvn_capture_format{kvn_fourcc_nv12, 4, 2, 25}.frame_bytes()), 12u);
    EXPECT_EQ((kvn_capture_format{kvn_fourcc_bgr32, 4, 2, 25}.frame_bytes()), 32u);
    EXPECT_EQ((kvn_capture_format{0, 4, 2, 25}.frame_bytes()), 0u);
}

class FakeCaptureDevice : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    // Initialised from home, so it must stay declared after it.
    std::string folder = home.root().string();
    std::string write_frames(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before a device opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
};

TEST_F(FakeCaptureDevice, LoopsItsFileFrameByFrameAndStopsPromptly) {
    // Three 2 x 1 YUYV frames (4 bytes each), marked by their first byte.
    const std::string file = write_frames("loop.raw", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    kvn_fake_capture_device device({"Loop", {kvn_fourcc_yuyv, 2, 1, 200}, file});
    std::mutex lock;
    std::vector<int> seen;
    // Frames arrive while this thread polls, so both sides take the lock around seen. A start()
    // result of 0 means success.
    ASSERT_EQ(device.start([&](const std::uint8_t* data, std::size_t length) {
        EXPECT_EQ(length, 4u);
        std::lock_guard guard(lock);
        seen.push_back(data[0]);
    }),
              0);
    // A device that delivers too little fails here after ten seconds instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard guard(lock);
            if (seen.size() >= 7) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    const auto before_stop = std::chrono::steady_clock::now();
    device.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before_stop, std::chrono::seconds(2));
    EXPECT_FALSE(device.is_streaming());
    // Seven frames are two full passes and the start of a third: 1 2 3 1 2 3 1. Reading without
    // the lock relies on stop() having ended the callbacks.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(seen[i], static_cast<int>(i % 3) + 1);
}

TEST_F(FakeCaptureDevice, DropsAFrameCutShortByTheEndOfTheFile) {
    // One whole 2 x 1 frame and two bytes more.
    const std::string file = write_frames("cut.raw", {9, 0, 0, 0, 7, 7});
    kvn_fake_capture_device device({"Cut", {kvn_fourcc_yuyv, 2, 1, 500}, file});
    std::atomic<int> frames{0};
    ASSERT_EQ(device.start([&](const std::uint8_t* data, std::size_t) {
        EXPECT_EQ(data[0], 9);
        frames.fetch_add(1);
    }),
              0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each pass over the six bytes gives one frame of four and one drop for the two left over.
    // Waiting for several of both shows that the device starts again at the beginning after a
    // drop; had it joined the 7s to the next pass, the check on the first byte would fail.
    while (frames.load() < 3 || device.dropped_frames() < 2) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    device.stop();
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here. Neither
// start() nor stop() may wait for one.
TEST_F(FakeCaptureDevice, AFifoWithoutWriterStopsPromptlyAndAMissingFileDoesNotStart) {
    const std::string fifo = folder + "/feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    kvn_fake_capture_device device({"Fifo", {kvn_fourcc_yuyv, 2, 1, 25}, fifo});
    ASSERT_EQ(device.start([](const std::uint8_t*, std::size_t) {}), 0);
    const auto before_stop = std::chrono::steady_clock::now();
    device.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before_stop, std::chrono::seconds(2));

    kvn_fake_capture_device missing({"Gone", {kvn_fourcc_yuyv, 2, 1, 25}, folder + "/none"});
    // A failed start reports the errno value itself, and the device is left not streaming.
    EXPECT_EQ(missing.start([](const std::uint8_t*, std::size_t) {}), ENOENT);
    EXPECT_FALSE(missing.is_streaming());
}

}  // namespace
