// The AVI recorder: what a recording writes (ffprobe and ffmpeg read the
// files back), the hand-over between the GUI thread and the writer thread,
// and the capture commands of the master output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "platform/kvn_registry_config.h"
#include "render/kvn_master_output_fixture.h"
#include "render/kvn_recording_prompts.h"
#include "render/kvn_render_avirecorder.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;
using kvn_ffmpeg_test::run_program;
using namespace std::chrono_literals;

// These tests make recordings through kvn_render_avirecorder and check them twice: by the
// recorder's own counters and by reading the closed file with ffprobe or ffmpeg. A recording runs
// in a fixed order: start asks fake_prompts for a codec, feed hands over frames built by
// camera_frame, and stop drains the writer thread and closes the file, which has to happen before
// probe reads it. The AviRecorder fixture drives the recorder directly. MasterOutputRecording goes
// through kvn_render instead, where the camera size comes from the stored configuration and the
// file name from a prompt.
struct fake_prompts : kvn_recording_prompts {
    void show_message(const std::string& text) override { messages.push_back(text); }
    // The proposal is noted before the answer is given, so attempts that end without a file name
    // leave their proposal in the list too.
    std::optional<std::string> ask_file(const std::string& proposed) override {
        proposals.push_back(proposed);
        return answer;
    }
    // An unset codec plays the user cancelling the dialog; start then returns 1.
    std::optional<avi_codec> choose_compression() override { return codec; }
    std::vector<std::string> messages;
    std::vector<std::string> proposals;
    // Unset at first, so ask_file yields no file name until a test assigns one.
    std::optional<std::string> answer;
    // Uncompressed is the default because the byte-exact checks need it: packet sizes and decoded
    // pixels can be compared with the fed values directly. Tests that need a slow writer switch to
    // FFV1.
    std::optional<avi_codec> codec = avi_codec::uncompressed;
};

// A frame as the camera hands it: 4-byte pixels (B, G, R, A), bottom row
// first; the pixel x of the row y from the top has B = x * 5, G = y * 9,
// R = value.
std::vector<std::uint8_t> camera_frame(int width, int height, std::uint8_t value) {
    // The cast comes first, so the whole product is computed as size_t and not as int.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Flips the picture vertically: with height 4, the top row y = 0 lands in memory row 3 and
        // y = 3 in memory row 0.
        std::uint8_t* row = frame.data() + static_cast<std::size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // The cast wraps at 256, so a comparison with plain x * 5 holds only up to x = 51
            // (255), and one with y * 9 up to y = 28 (252). Keep frames that are compared pixel by
            // pixel within that size.
            row[x * 4 + 0] = static_cast<std::uint8_t>(x * 5);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y * 9);
            row[x * 4 + 2] = value;
            // The fourth byte does not reach the uncompressed file, which holds three bytes per
            // pixel. A value other than 0 or 255 makes it easy to spot if it slips into a colour.
            row[x * 4 + 3] = 0x77;
        }
    }
    return frame;
}

std::string probe(const std::string& file, const char* entries) {
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is the number of frames
    // really read and not a number taken from the header. The output format leaves bare key=value
    // lines, which the tests compare as whole strings.
    std::string text = run_program({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", entries, "-of", "default=nw=1", file},
                                   true);
    return text;
}

// Feeds in real time until the recorder wrote count frames (or 10 s pass).
bool feed_until_written(kvn_render_avirecorder& recorder, const std::vector<std::uint8_t>& frame, int width, int height,
                        int count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // A failed write ends the loop as well, and the result is then true: false means only that the
    // time ran out. Callers therefore still check the counters or the file.
    while (recorder.written_frames() < count && !recorder.write_failed()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The last argument true makes feed wait for the writer thread, for at most the time given
        // to the recorder, so the writer sets the pace of this loop.
        recorder.feed(frame.data(), frame.size(), width, height, true);
    }
    return true;
}

// GoogleTest builds a new fixture for each test, so file names and prompt answers do not carry
// over. The recorder is a local of the test body and is therefore destroyed before home and
// prompts.
class AviRecorder : public ::testing::Test {
protected:
    void SetUp() override { reset_error_session(); }
    std::string path(const std::string& name) const { return (home.root() / name).string(); }
    kvn_test::temp_home home;
    fake_prompts prompts;
};

// Width 21 gives rows of 63 bytes, which is no multiple of four. A mistake in the padding would
// shift each row against the one before, and a missing flip would show in the green values, which
// differ by row.
TEST_F(AviRecorder, OddWidthFramesAreWrittenAsPaddedBottomUpRows) {
    kvn_render_avirecorder recorder(200ms);
    const int width = 21;
    const int height = 4;
    // start has three kinds of result: 0 when recording, 1 when the user cancelled, and a negative
    // value when it was refused or failed. The missing extension is added to the name.
    ASSERT_EQ(recorder.start(path("odd"), width, height, 25, prompts), 0);
    EXPECT_EQ(recorder.file_name(), path("odd.avi"));
    const std::vector<std::uint8_t> frame = camera_frame(width, height, 200);
    ASSERT_TRUE(feed_until_written(recorder, frame, width, height, 3));
    // Stopping comes before the probe for two reasons: the file is closed, and written_frames no
    // longer changes, so it can be compared with the count in the file.
    recorder.stop();
    EXPECT_EQ(
        probe(path("odd.avi"), "stream=width,height,r_frame_rate,nb_read_frames"),
        "width=21\nheight=4\nr_frame_rate=25/1\nnb_read_frames=" + std::to_string(recorder.written_frames()) + "\n");
    // Rows of 63 bytes padded to 64: each packet holds height x 64 bytes.
    EXPECT_EQ(probe(path("odd.avi"), "packet=size").substr(0, 9), "size=256\n");
    // Raw bgr24 output has its top row first and no padding, so one frame is 21 * 4 * 3 = 252
    // bytes and the pixel (x, y) starts at (y * width + x) * 3.
    const std::string decoded = run_program(
        {"ffmpeg", "-v", "error", "-i", path("odd.avi"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"},
        true);
    // This has to be an ASSERT: the loops below index into decoded and would read past its end if
    // ffmpeg returned less.
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(width * height * 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* pixel = reinterpret_cast<const std::uint8_t*>(decoded.data()) + (y * width + x) * 3;
            ASSERT_EQ(pixel[0], x * 5) << x << "," << y;
            ASSERT_EQ(pixel[1], y * 9) << x << "," << y;
            ASSERT_EQ(pixel[2], 200) << x << "," << y;
        }
    }
}

TEST_F(AviRecorder, OnlyFramesOfTheSizeReadAtStartAreHandedOver) {
    kvn_render_avirecorder recorder(200ms);
    // Not recording: nothing is taken.
    const std::vector<std::uint8_t> small = camera_frame(16, 8, 1);
    EXPECT_FALSE(recorder.feed(small.data(), small.size(), 16, 8, false));
    // The camera was 320 x 240 when it opened; the size read at start is 16 x 8.
    ASSERT_EQ(recorder.start(path("sized.avi"), 16, 8, 30, prompts), 0);
    const std::vector<std::uint8_t> large = camera_frame(320, 240, 2);
    EXPECT_FALSE(recorder.feed(large.data(), large.size(), 320, 240, false));
    // The dimensions match but the buffer is one byte short of 16 * 8 * 4 = 512, so the byte count
    // must be checked on its own.
    EXPECT_FALSE(recorder.feed(small.data(), small.size() - 1, 16, 8, false));
    // The two mismatched frames count as lost. The frame offered before the start does not, or the
    // count would be 3.
    EXPECT_EQ(recorder.lost_frames(), 2);
    EXPECT_TRUE(recorder.feed(small.data(), small.size(), 16, 8, false));
    ASSERT_TRUE(feed_until_written(recorder, small, 16, 8, 2));
    recorder.stop();
    EXPECT_FALSE(recorder.feed(small.data(), small.size(), 16, 8, false));
    EXPECT_EQ(probe(path("sized.avi"), "stream=width,height"), "width=16\nheight=8\n");
}

TEST_F(AviRecorder, SizesOutsideTheRangeAreRefusedWithTheirMessage) {
    kvn_master_output_test::log_capture log;
    kvn_render_avirecorder recorder(200ms);
    // A zero width, a negative height, a width one above the limit and a height far above it: each
    // pair has one valid side, so both sides must be checked.
    const std::pair<int, int> sizes[] = {{0, 240}, {320, -5}, {4097, 16}, {16, 100000}};
    for (const auto& [width, height] : sizes) {
        EXPECT_LT(recorder.start(path("refused.avi"), width, height, 30, prompts), 0);
        // The reset between the refusals goes with the count below, which expects one message for
        // each of the four sizes.
        reset_error_session();
    }
    EXPECT_EQ(log.count("ME041: The virtual camera size"), 4);
    // A refused size must leave no empty file behind.
    EXPECT_FALSE(fs::exists(path("refused.avi")));
    // Both limits belong to the range: 4096 is accepted as a width and 1 as a height. It also
    // shows that a recorder can start after refusals.
    EXPECT_EQ(recorder.start(path("edge.avi"), 4096, 1, 30, prompts), 0);
    recorder.stop();
}

TEST_F(AviRecorder, CancelAndFailedOpensStartNothing) {
    kvn_master_output_test::log_capture log;
    kvn_render_avirecorder recorder(200ms);
    // An unset codec is a cancel, which is not an error: the result is 1 and nothing about it is
    // logged.
    prompts.codec.reset();
    EXPECT_EQ(recorder.start(path("cancelled.avi"), 16, 8, 30, prompts), 1);
    EXPECT_EQ(log.count("Error") + log.count("AVI"), 0);
    prompts.codec = avi_codec::uncompressed;
    // The directory "missing" was not created, so the file cannot be opened. This happens after
    // the codec was chosen, unlike the cancel above.
    EXPECT_LT(recorder.start(path("missing/take.avi"), 16, 8, 30, prompts), 0);
    EXPECT_EQ(log.count("AVI Engine failed to initialize. Check filename"), 1);
    const std::vector<std::uint8_t> frame = camera_frame(16, 8, 1);
    // A failed start must leave the recorder idle, so it refuses frames as it did before.
    EXPECT_FALSE(recorder.feed(frame.data(), frame.size(), 16, 8, false));
}

TEST_F(AviRecorder, StopWritesTheFrameOnItsWayAndNothingAfterTheClose) {
    // FFV1 frames this large keep the writer thread busy for a while.
    kvn_render_avirecorder recorder(1000ms);
    prompts.codec = avi_codec::ffv1;
    const int side = 1024;
    std::vector<std::uint8_t> frame = camera_frame(side, side, 3);
    // Overwrites each seventh byte with bits 24 to 31 of a product, for instance 83 at i = 7, so
    // that FFV1 cannot compress the smooth gradient quickly. As 7 and 4 share no factor, the
    // writes move through all four bytes of a pixel.
    for (std::size_t i = 0; i < frame.size(); i += 7) frame[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    ASSERT_EQ(recorder.start(path("stopped.avi"), side, side, 30, prompts), 0);
    ASSERT_TRUE(recorder.feed(frame.data(), frame.size(), side, side, false));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waiting for the first frame leaves exactly one frame in the recorder's hands at the stop,
    // which makes the final count of 2 certain.
    while (recorder.written_frames() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(recorder.written_frames(), 1);
    // The second frame is pending or on its way when the recording stops:
    // the stop waits until it is written, and nothing comes after.
    ASSERT_TRUE(recorder.feed(frame.data(), frame.size(), side, side, false));
    recorder.stop();
    EXPECT_FALSE(recorder.has_pending_frame());
    EXPECT_EQ(recorder.written_frames(), 2);
    EXPECT_EQ(recorder.lost_frames(), 0);
    // Gives a writer thread that is still running after the stop time to show itself by raising
    // the count.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.written_frames(), 2);
    EXPECT_EQ(probe(path("stopped.avi"), "stream=nb_read_frames"), "nb_read_frames=2\n");
}

TEST_F(AviRecorder, FixedFrameTimesWaitForTheWriterThread) {
    kvn_render_avirecorder recorder(300ms);
    ASSERT_EQ(recorder.start(path("fixed.avi"), 16, 8, 30, prompts), 0);
    const std::vector<std::uint8_t> frame = camera_frame(16, 8, 4);
    // Nothing was written yet: the first frame waits the whole time.
    auto begin = std::chrono::steady_clock::now();
    // feed returns true although the wait ran its full length: the frame was taken, and the wait
    // only delayed the caller.
    EXPECT_TRUE(recorder.feed(frame.data(), frame.size(), 16, 8, true));
    // The bound lies 20 ms below the wait of 300 ms, so small timing differences do not fail the
    // test.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 280ms);
    // Each later frame waits until the previous one is written: none is lost.
    for (int n = 0; n < 20; ++n) EXPECT_TRUE(recorder.feed(frame.data(), frame.size(), 16, 8, true));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // feed waits for earlier frames and not for its own, so the last of the 1 + 20 frames may
    // still be on its way here.
    while (recorder.written_frames() < 21 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    recorder.stop();
    EXPECT_EQ(recorder.lost_frames(), 0);
    EXPECT_EQ(recorder.written_frames(), 21);
    EXPECT_EQ(probe(path("fixed.avi"), "stream=nb_read_frames"), "nb_read_frames=21\n");
}

TEST_F(AviRecorder, AStopRightAfterFixedFrameTimesWritesEveryFrameFed) {
    // FFV1 frames of noise keep the muxing thread behind the frame loop, so
    // at the stop frames are pending, being converted and queued. The waits
    // are long enough for a loaded machine, which writes these frames slowly
    // (the first frame of a recorder's life waits the whole fixed wait).
    kvn_render_avirecorder recorder(3s, 60s);
    prompts.codec = avi_codec::ffv1;
    const int side = 512;
    std::vector<std::uint8_t> frame = camera_frame(side, side, 10);
    // With a step of 3, a third of the bytes become noise, more than in the test above, and again
    // all four channels are hit; i = 3 gives 218.
    for (std::size_t i = 0; i < frame.size(); i += 3) frame[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    ASSERT_EQ(recorder.start(path("all.avi"), side, side, 30, prompts), 0);
    const int fed = 8;
    for (int n = 0; n < fed; ++n) ASSERT_TRUE(recorder.feed(frame.data(), frame.size(), side, side, true));
    // No polling comes before this call, so the drain in stop itself must bring the count to 8.
    recorder.stop();
    EXPECT_EQ(recorder.lost_frames(), 0);
    EXPECT_EQ(recorder.written_frames(), fed);
    EXPECT_EQ(probe(path("all.avi"), "stream=nb_read_frames"), "nb_read_frames=" + std::to_string(fed) + "\n");
}

TEST_F(AviRecorder, AFixedFrameTimeWaitThatRunsOutReplacesTheNewestPendingFrame) {
    // FFV1 frames this large keep the muxing thread busy far longer than
    // the 5 ms wait, so the hand-over fills and waits run out.
    kvn_render_avirecorder recorder(5ms);
    prompts.codec = avi_codec::ffv1;
    const int side = 1024;
    std::vector<std::uint8_t> frame = camera_frame(side, side, 8);
    for (std::size_t i = 0; i < frame.size(); i += 3) frame[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    ASSERT_EQ(recorder.start(path("overdue.avi"), side, side, 30, prompts), 0);
    const int fed = 16;
    const auto begin = std::chrono::steady_clock::now();
    // feed accepts the new frame even when its wait runs out. What is given up is a frame still
    // pending, so the recording keeps the latest picture and the loss shows in lost_frames, not in
    // the return value.
    for (int n = 0; n < fed; ++n) EXPECT_TRUE(recorder.feed(frame.data(), frame.size(), side, side, true));
    // Each wait is bounded: the frame loop goes on.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, fed * 5ms + 2s);
    recorder.stop();
    EXPECT_GT(recorder.lost_frames(), 0);
    // The stop waits for the frames on their way: each frame is written or lost.
    EXPECT_EQ(recorder.lost_frames() + recorder.written_frames(), fed);
    EXPECT_EQ(probe(path("overdue.avi"), "stream=nb_read_frames"),
              "nb_read_frames=" + std::to_string(recorder.written_frames()) + "\n");
}

TEST_F(AviRecorder, RealTimeLosesFramesAndSaysHowManyAtTheStop) {
    kvn_master_output_test::log_capture log;
    kvn_render_avirecorder recorder(200ms);
    prompts.codec = avi_codec::ffv1;
    const int side = 1024;
    const std::vector<std::uint8_t> frame = camera_frame(side, side, 5);
    ASSERT_EQ(recorder.start(path("lost.avi"), side, side, 30, prompts), 0);
    // The frames come without a pause, faster than FFV1 can encode them at this size. The return
    // value is ignored on purpose, since the sum of lost and written frames below accounts for all
    // 30.
    for (int n = 0; n < 30; ++n) recorder.feed(frame.data(), frame.size(), side, side, false);
    recorder.stop();
    EXPECT_GT(recorder.lost_frames(), 0);
    // The stop waits for the frames on their way: each frame is written or lost.
    EXPECT_EQ(recorder.lost_frames() + recorder.written_frames(), 30);
    // The loss is reported once, at the stop and with the total, not once for each lost frame.
    EXPECT_EQ(log.count("ME043: The recording " + path("lost.avi") + " lost " + std::to_string(recorder.lost_frames()) +
                        " frames"),
              1);
}

// The full disk is played by a limit on the size of files this process may write. Limit and signal
// handling belong to the whole process, so both are put back before the results are checked.
TEST_F(AviRecorder, AFullDiskStopsTheRecordingWithOneMessageAndAPlayableFile) {
    kvn_master_output_test::log_capture log;
    kvn_render_avirecorder recorder(200ms);
    const int width = 64;
    const int height = 48;
    const std::vector<std::uint8_t> frame = camera_frame(width, height, 6);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The keyword struct is needed because a function named sigaction hides the type of the same
    // name.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead, and that is what the recorder has to
    // handle.
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit limited = saved;
    // A frame takes 64 * 3 * 48 = 9216 bytes, so at most 11 frames fit into 102400 bytes, and
    // fewer with the headers. Only the soft limit is lowered; the hard limit stays, so the old
    // value can be restored without privileges.
    limited.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ASSERT_EQ(recorder.start(path("full.avi"), width, height, 30, prompts), 0);
    // The outcome is kept in a variable so that the ASSERT on it can come after the limit and the
    // signal handler are restored.
    const bool failed = [&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!recorder.write_failed() && std::chrono::steady_clock::now() < deadline)
            recorder.feed(frame.data(), frame.size(), width, height, true);
        return recorder.write_failed();
    }();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(failed);
    // wxWidgets holds back messages logged outside the main thread until a flush, so a message
    // from the writer thread is counted only after this call.
    wxLog::FlushActive();
    EXPECT_EQ(log.count("ME042: Recording stopped, writing " + path("full.avi") + " failed"), 1);
    recorder.stop();
    // The failure was already reported, so the later stop must not add a second message.
    EXPECT_EQ(log.count("Stopping Capture Avi failed"), 0);
    // What was written plays.
    const std::string frames = probe(path("full.avi"), "stream=nb_read_frames");
    // Takes the number behind the equals sign, as in "nb_read_frames=10". The bound of 5 lies well
    // below the 11 that could fit, so header sizes do not matter.
    EXPECT_GE(std::stoi(frames.substr(frames.find('=') + 1)), 5) << frames;
}

// ---- the capture commands of the master output ------------------------------------

class MasterOutputRecording : public kvn_master_output_test::master_output_test {
protected:
    // Writes the size straight into the user's configuration file, as another program would. The
    // recording reads it at its start, so this also works after the master output was made.
    void store_camera_size(int width, int height) {
        kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\nwidth=" + std::to_string(width) +
                                                                   "\nheight=" + std::to_string(height) + "\n");
    }
    std::filesystem::path home_dir() const { return home.root(); }
    kvn_test::temp_home home;
    fake_prompts prompts;
};

TEST_F(MasterOutputRecording, WithoutTheCameraDeviceOnlyTheMessageShows) {
    // Unlike the tests below, this one does not set media_virtual_pure_internal to false, and
    // start_recording stops at the message before it asks for a file.
    kvn_render& render = make_render(1);
    render.start_recording(prompts);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              "To record, please turn on\n\"Windows Kovanta_01 camera device\"\nin Settings->Media->Streaming");
    EXPECT_TRUE(prompts.proposals.empty());
    EXPECT_FALSE(render.is_recording());
}

TEST_F(MasterOutputRecording, ProposalsCountEveryAttemptAndFramesOfTheCameraSizeAreRecorded) {
    (*cfg)->set(kvn_settings::media_virtual_pure_internal, false);
    (*cfg)->set(kvn_settings::performance_framerate, 24);
    kvn_render& render = make_render(1);
    // An ASSERT, because the pointer is used below to feed frames the way the camera does.
    ASSERT_NE(render_services.frames, nullptr);
    // No answer is set yet, so these two attempts end at the file prompt, but each still uses up a
    // number: 00 and 01.
    render.start_recording(prompts);
    render.start_recording(prompts);
    // The camera's size changed after the master output was made.
    store_camera_size(32, 16);
    // The chosen name replaces the proposal entirely and gets its extension added, so the file is
    // session.avi.
    prompts.answer = (home_dir() / "session").string();
    render.start_recording(prompts);
    EXPECT_EQ(prompts.proposals,
              (std::vector<std::string>{"capturesession_00.avi", "capturesession_01.avi", "capturesession_02.avi"}));
    ASSERT_TRUE(render.is_recording());
    EXPECT_EQ(render_services.menu_recording, std::optional<bool>(true));
    const std::vector<std::uint8_t> frame = camera_frame(32, 16, 7);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (render.avi_recorder().written_frames() < 3 && std::chrono::steady_clock::now() < deadline)
        render_services.frames->feed_recorder(frame.data(), frame.size(), 32, 16);
    render.stop_recording();
    EXPECT_FALSE(render.is_recording());
    EXPECT_EQ(render_services.menu_recording, std::optional<bool>(false));
    EXPECT_EQ(probe((home_dir() / "session.avi").string(), "stream=width,height,r_frame_rate"),
              "width=32\nheight=16\nr_frame_rate=24/1\n");
}

TEST_F(MasterOutputRecording, CameraSizesFromOtherProgramsOutsideTheRangeStartNothing) {
    (*cfg)->set(kvn_settings::media_virtual_pure_internal, false);
    kvn_render& render = make_render(1);
    prompts.answer = (home_dir() / "refused").string();
    // Kept as text because the last width does not fit into an int. It must be refused too, not
    // cut down to some valid number.
    const std::pair<const char*, const char*> stored[] = {
        {"0", "240"}, {"320", "-1"}, {"4097", "10"}, {"99999999999", "10"}};
    int refusals = 0;
    for (const auto& [width, height] : stored) {
        kvn_test::write_file(kvn_registry_config::user_file(),
                             std::string("[media/virtual]\nwidth=") + width + "\nheight=" + height + "\n");
        // Each round has its own capture, so its messages are counted once and added to refusals.
        kvn_master_output_test::log_capture log;
        reset_error_session();
        render.start_recording(prompts);
        EXPECT_FALSE(render.is_recording()) << width << " x " << height;
        refusals += log.count("ME041:");
    }
    EXPECT_EQ(refusals, 4);
    EXPECT_FALSE(fs::exists(home_dir() / "refused.avi"));
    // A value that is no number reads as the default size.
    kvn_test::write_file(kvn_registry_config::user_file(), "[media/virtual]\nwidth=abc\nheight=10\n");
    render.start_recording(prompts);
    EXPECT_TRUE(render.is_recording());
    render.stop_recording();
    // The unreadable width falls back to 320 on its own, while the valid height beside it is kept.
    EXPECT_EQ(probe((home_dir() / "refused.avi").string(), "stream=width,height"), "width=320\nheight=10\n");
}

TEST_F(MasterOutputRecording, AMasterOutputGoneWhileRecordingClosesTheFileAndLeavesTheMenu) {
    (*cfg)->set(kvn_settings::media_virtual_pure_internal, false);
    store_camera_size(16, 8);
    kvn_render& render = make_render(1);
    prompts.answer = (home_dir() / "last").string();
    render.start_recording(prompts);
    ASSERT_TRUE(render.is_recording());
    const std::vector<std::uint8_t> frame = camera_frame(16, 8, 9);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (render.avi_recorder().written_frames() < 2 && std::chrono::steady_clock::now() < deadline)
        render_services.frames->feed_recorder(frame.data(), frame.size(), 16, 8);
    // Clears the value left by the start, so that one found later could only come from the
    // destruction.
    render_services.menu_recording.reset();
    // The local reference named render hides the fixture's member, hence this->. After the reset
    // that reference dangles and must not be used.
    this->render.reset();
    EXPECT_FALSE(render_services.menu_recording.has_value());
    const std::string frames = probe((home_dir() / "last.avi").string(), "stream=nb_read_frames");
    // The destruction alone must finish the file, as stop_recording was not called. More than two
    // frames are possible, since a frame may still be on its way after the loop.
    EXPECT_GE(std::stoi(frames.substr(frames.find('=') + 1)), 2) << frames;
}

}  // namespace
