// The camfeed program: a writer process shows a pattern in the camera's
// block and the program's raw frames, read by ffmpeg, give its pixels
// upright; an ended stream says why; a signal ends it cleanly; a loopback
// device shows the pattern where there is one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "kvn_camfeed_fixture.h"
#include "support/kvn_test_child_process.h"

namespace {

using namespace kvn_camfeed_test;
namespace fs = std::filesystem;

// Runs the built camfeed program against a block that a child process opens and, in most tests,
// fills. The fixture stores a picture size of 8 by 4 in the user's settings, so one raw frame is 8
// * 4 * 4 = 128 bytes. A test waits for the child's signal before it starts the program, then
// judges the output file, the exit status or the text on stderr. Tests that must act while the
// program runs fork and exec it themselves to have its process id; the others go through the shell
// and wait for it to finish.
constexpr int stream_width = 8;
constexpr int stream_height = 4;

// The pattern's colour at (x, y), y counted from the top of the picture.
std::array<std::uint8_t, 3> stream_pattern_rgb(int x, int y) {
    // The largest values, 30 * 7 = 210 and 60 * 3 = 180, still fit a byte, so a larger picture
    // needs smaller factors. Blue is set in the top row alone, which makes a flipped picture easy
    // to tell: (0, 0) gives 0, 0, 255 and (0, 3) gives 0, 180, 0.
    return {static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(60 * y),
            static_cast<std::uint8_t>(y == 0 ? 255 : 0)};
}

// status is the raw result of std::system, a wait status: it may be compared with 0 directly, but
// an exit code has to be taken out with WEXITSTATUS.
struct stream_run {
    int status = -1;
    std::string err;
};

class CamfeedStream : public camfeed_test {
protected:
    void SetUp() override {
        camfeed_test::SetUp();
        store_settings("width=" + std::to_string(stream_width) + "\nheight=" + std::to_string(stream_height) + "\n");
    }

    // A writer process that keeps the pattern in the block (bottom row
    // first) until told to go on.
    std::unique_ptr<kvn_test::child_process> show_pattern() {
        // The function runs in the child and its return value becomes the exit code, so 10 and 11
        // tell which step failed.
        auto writer = std::make_unique<kvn_test::child_process>([](const kvn_test::child_process::channel& parent) {
            SharedFrameBuffer block;
            if (!block.Open(block_name(), stream_width * stream_height * 4, 2000)) return 10;
            std::uint8_t* data = block.Lock();
            if (!data) return 11;
            for (int row = 0; row < stream_height; ++row) {
                // Row 0 in memory is the bottom of the picture: row 0 holds y = 3 and row 3 holds
                // y = 0.
                const int y = stream_height - 1 - row;
                for (int x = 0; x < stream_width; ++x) {
                    const auto rgb = stream_pattern_rgb(x, y);
                    std::uint8_t* p = data + (row * stream_width + x) * 4;
                    // The bytes lie as blue, green, red and a full fourth byte, the order ffmpeg
                    // is told as bgra. For x = 1, y = 2 the row is 1, the offset (1 * 8 + 1) * 4 =
                    // 36 and the bytes are 0, 120, 30, 255.
                    p[0] = rgb[2];
                    p[1] = rgb[1];
                    p[2] = rgb[0];
                    p[3] = 255;
                }
            }
            // The lock is released before the signal, so the program never waits for this writer.
            // The block object stays open during the wait, which keeps the block in use; one that
            // nobody uses would be made new by the next opener and lose the pattern.
            block.Unlock();
            parent.signal();
            parent.wait();
            return 0;
        });
        return writer;
    }

    stream_run run_shell(const std::string& command) {
        const fs::path err = home_.root() / "stderr.txt";
        stream_run run;
        // For a pipeline the shell reports the status of the last command, and the redirection
        // added at the end belongs to that command too. rgb_through_ffmpeg therefore sees ffmpeg's
        // status and messages.
        run.status = std::system((command + " 2>" + err.string()).c_str());
        run.err = kvn_test::read_file(err);
        return run;
    }

    // RGB of the picture from `camfeed --frames N --out -` through ffmpeg.
    std::string rgb_through_ffmpeg(int frames) {
        const fs::path out = home_.root() / "frame.rgb";
        // The raw frames come bottom row first, so vflip turns them upright. ffmpeg writes one
        // picture however many frames are sent, 8 * 4 * 3 = 96 bytes.
        const std::string command = std::string(KVN_CAMFEED_PATH) + " --frames " + std::to_string(frames) +
                                    " --out - | ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgra -s " +
                                    std::to_string(stream_width) + "x" + std::to_string(stream_height) +
                                    " -i - -vf vflip -frames:v 1 -f rawvideo -pix_fmt rgb24 " + out.string();
        const stream_run run = run_shell(command);
        EXPECT_EQ(run.status, 0) << run.err;
        return kvn_test::read_file(out);
    }
};

TEST_F(CamfeedStream, RawFramesThroughFfmpegGiveThePatternUpright) {
    const auto writer = show_pattern();
    ASSERT_TRUE(writer->wait_signal());
    const std::string rgb = rgb_through_ffmpeg(3);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(stream_width * stream_height * 3));
    for (int y = 0; y < stream_height; ++y) {
        for (int x = 0; x < stream_width; ++x) {
            const auto want = stream_pattern_rgb(x, y);
            for (int c = 0; c < 3; ++c) {
                // The cast is needed because char may be signed, and 210 would then read as -46.
                // For x = 2, y = 1 the red byte is at (1 * 8 + 2) * 3 = 30 and must be 60.
                EXPECT_EQ(static_cast<std::uint8_t>(rgb[static_cast<std::size_t>((y * stream_width + x) * 3 + c)]),
                          want[static_cast<std::size_t>(c)])
                    << "x " << x << " y " << y << " channel " << c;
            }
        }
    }
    writer->go_on();
    EXPECT_EQ(writer->finish(), 0);
}

TEST_F(CamfeedStream, FramesComeWholeAndPacedAtTheirRate) {
    const auto writer = show_pattern();
    ASSERT_TRUE(writer->wait_signal());
    const fs::path out = home_.root() / "frames.raw";
    // The time includes the start of the program, so it can only prove a lower bound.
    const auto start = std::chrono::steady_clock::now();
    const stream_run run = run_shell(std::string(KVN_CAMFEED_PATH) + " --frames 4 --out " + out.string());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::file_size(out), 4u * stream_width * stream_height * 4);
    // Sample times 0, 1/30, 2/30 and 3/30 s: the last one is not early.
    EXPECT_GE(took, std::chrono::milliseconds(99));
    writer->go_on();
}

TEST_F(CamfeedStream, AnEndedStreamSaysWhyAndFails) {
    // A writer that, once frames flow, dies holding the lock: the stream's
    // next wait is abandoned and the stream ends.
    kvn_test::child_process holder([](const kvn_test::child_process::channel& parent) {
        SharedFrameBuffer block;
        if (!block.Open(block_name(), stream_width * stream_height * 4, 2000)) return 10;
        // The first signal means the block is open but unlocked, so frames can flow. The lock is
        // taken only after the test has seen output.
        parent.signal();
        parent.wait();
        if (!block.Lock()) return 11;
        parent.signal();
        parent.wait();
        return 0;
    });
    ASSERT_TRUE(holder.wait_signal());
    const fs::path out = home_.root() / "ended.raw";
    const fs::path err = home_.root() / "ended.txt";
    const pid_t camfeed = fork();
    if (camfeed == 0) {
        const int to = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(to, STDERR_FILENO);
        // Without --frames the stream has no end of its own, so it can stop only because something
        // ends it.
        execl(KVN_CAMFEED_PATH, "camfeed", "--out", out.c_str(), static_cast<char*>(nullptr));
        // _exit leaves without running the exit handlers copied from the test process, and 127
        // cannot be mistaken for the program's own 1.
        _exit(127);
    }
    ASSERT_GT(camfeed, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Bytes in the file prove that the stream was running; without this wait the test could meet a
    // failure at start instead. The deadline keeps a program that writes nothing from hanging the
    // test.
    while ((!fs::exists(out) || fs::file_size(out) == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    holder.go_on();
    // The second signal says the lock is held. Killing the child earlier could leave the lock
    // free, and the stream would go on.
    ASSERT_TRUE(holder.wait_signal());
    holder.kill_now();
    int status = 0;
    ASSERT_EQ(waitpid(camfeed, &status, 0), camfeed);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = kvn_test::read_file(err);
    EXPECT_NE(said.find("camfeed: the stream ended: no frame from KVN's virtual camera within 5000 ms (0x80004005)"),
              std::string::npos)
        << said;
}

TEST_F(CamfeedStream, BadCommandLinesAreRefusedWithTheUsage) {
    // In turn: a count of zero, a count that is no number, an option without its value, an unknown
    // option, two outputs at once, and an install mixed with an output.
    for (const char* arguments :
         {"--frames 0 --out -", "--frames x --out -", "--out", "--bogus", "--out a --device b", "--install --out a"}) {
        const stream_run run = run_shell(std::string(KVN_CAMFEED_PATH) + " " + arguments);
        ASSERT_TRUE(WIFEXITED(run.status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(run.status), 2) << arguments;
        EXPECT_NE(run.err.find("usage: camfeed"), std::string::npos) << arguments;
    }
}

TEST_F(CamfeedStream, ASignalEndsAnEndlessStreamCleanly) {
    const auto writer = show_pattern();
    ASSERT_TRUE(writer->wait_signal());
    const fs::path out = home_.root() / "endless.raw";
    const pid_t camfeed = fork();
    if (camfeed == 0) {
        execl(KVN_CAMFEED_PATH, "camfeed", "--out", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(camfeed, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!fs::exists(out) || fs::file_size(out) == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(camfeed, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(camfeed, &status, 0), camfeed);
    // A process killed by the signal's default action would not count as exited, so this shows
    // that the program handled SIGTERM and returned by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A frame cut short would leave a remainder: three whole frames are 384 bytes and give 0,
    // while 400 bytes would give 16.
    EXPECT_EQ(fs::file_size(out) % (stream_width * stream_height * 4), 0u) << "whole frames only";
    writer->go_on();
}

// The first video device that a loopback module made, or "".
std::string stream_loopback_device() {
    for (int n = 0; n < 64; ++n) {
        const fs::path name = "/sys/class/video4linux/video" + std::to_string(n) + "/name";
        std::ifstream in(name);
        // A number without a device leaves the stream unopened and the text empty, so the search
        // simply goes on to the next.
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (text.find("Kovanta_01") != std::string::npos || text.find("Dummy video device") != std::string::npos)
            return "/dev/video" + std::to_string(n);
    }
    return "";
}

TEST_F(CamfeedStream, ALoopbackDeviceShowsThePatternUpright) {
    const std::string device = stream_loopback_device();
    if (device.empty()) GTEST_SKIP() << "no video loopback device (load v4l2loopback with exclusive_caps=1)";
    const auto writer = show_pattern();
    ASSERT_TRUE(writer->wait_signal());
    const pid_t camfeed = fork();
    if (camfeed == 0) {
        execl(KVN_CAMFEED_PATH, "camfeed", "--device", device.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const fs::path out = home_.root() / "device.rgb";
    // The program feeds the device while ffmpeg reads it, and the time limit ends an ffmpeg that
    // gets no picture. There is no vflip here, since the device itself must deliver the top row
    // first.
    const stream_run run = run_shell("timeout 20 ffmpeg -loglevel error -y -f v4l2 -i " + device +
                                     " -frames:v 1 -f rawvideo -pix_fmt rgb24 " + out.string());
    // The program is stopped before the assertions, because a failed one returns from the test and
    // would leave it running.
    kill(camfeed, SIGTERM);
    waitpid(camfeed, nullptr, 0);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string rgb = kvn_test::read_file(out);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(stream_width * stream_height * 3));
    const auto top = stream_pattern_rgb(0, 0);
    // Byte 2 is the blue of the first pixel: 255 in the top row, 0 if the picture were upside
    // down.
    EXPECT_EQ(static_cast<std::uint8_t>(rgb[2]), top[2]) << "the top row comes first";
    writer->go_on();
}

}  // namespace
