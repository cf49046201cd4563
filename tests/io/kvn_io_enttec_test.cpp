// The Enttec DMX USB Pro protocol on a fake FTDI device: the opening log
// lines and each failing step, received frames as a table, the send-DMX
// packet, seeded mutations of the byte stream, and receiving on one thread
// while another sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "io/kvn_enttec_pro.h"
#include "platform/kvn_ftdi_device.h"
#include "support/kvn_test_env.h"

namespace {

// A device whose received bytes are a stream the test fills; it answers
// the widget-parameters and serial-number requests when told to.
class fake_ftdi_device : public kvn_ftdi_device {
public:
    int device_count() override { return count; }
    bool open(int) override {
        std::lock_guard lock(mutex);
        // The call is counted before the comparison, so a setting of 3 refuses calls 1 and 2 and
        // accepts the third, and 0 refuses every call. The count runs on across openings until a
        // test resets it.
        opened = ++open_calls >= open_succeeds_on && open_succeeds_on > 0;
        return opened;
    }
    void close() override {
        std::lock_guard lock(mutex);
        opened = false;
        ++closes;
    }
    bool is_open() const override { return opened; }
    bool driver_version(std::uint32_t& version) override {
        // The bytes read 0x02, 0x0c and 0x1c, which the log shows as 2.12.28.
        version = 0x00020c1c;
        return has_version;
    }
    bool latency_timer(std::uint8_t& ms) override {
        ms = 16;
        return has_latency;
    }
    bool set_timeouts(int, int) override { return true; }
    // Only a purge of the receiving side empties the stream, but both kinds are counted. The bytes
    // already written are kept for the test to inspect.
    bool purge(bool, bool receive) override {
        std::lock_guard lock(mutex);
        ++purges;
        if (receive) stream.clear();
        return true;
    }
    // A read never waits: it hands over what is there and returns a smaller count, down to 0, when
    // the stream runs dry.
    int read(std::uint8_t* destination, std::size_t count) override {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        while (n < count && !stream.empty()) {
            destination[n++] = stream.front();
            stream.pop_front();
        }
        return static_cast<int>(n);
    }
    int write(const std::uint8_t* data, std::size_t count) override {
        std::lock_guard lock(mutex);
        // A failing write reports 0 bytes, records nothing and triggers no reply.
        if (fail_writes) return 0;
        written.insert(written.end(), data, data + count);
        // This runs with the lock held, so the reply is pushed straight onto the stream. Going
        // through receive() would lock the same non-recursive mutex a second time.
        answer_requests();
        return static_cast<int>(count);
    }
    int queue_length() override {
        std::lock_guard lock(mutex);
        // With the floor above the real size, the device promises bytes that a read will not
        // deliver.
        return std::max(queue_floor, static_cast<int>(stream.size()));
    }
    void receive(const std::vector<std::uint8_t>& bytes) {
        std::lock_guard lock(mutex);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }

    // Guards the stream and the written bytes, which the threaded test touches from two threads.
    // It is public so that a test can hold it while looking at them.
    std::mutex mutex;
    std::deque<std::uint8_t> stream;
    std::vector<std::uint8_t> written;
    int count = 1;
    int open_calls = 0;
    int open_succeeds_on = 1;
    bool opened = false;
    bool has_version = true;
    bool has_latency = true;
    bool fail_writes = false;
    // When false, requests are accepted but stay unanswered, a different failure from fail_writes
    // and one with its own log line.
    bool answers = true;
    int purges = 0;
    int closes = 0;
    // A queue length the device reports at least (bytes that never come).
    int queue_floor = 0;

private:
    // A whole request just written: its reply joins the stream.
    void answer_requests() {
        // The written bytes pile up, so the test looks at the tail: a request is seven bytes, with
        // the start code seventh from the end, the label sixth from the end and the end code last.
        // Anything shorter or with other bytes in those places gets no reply.
        if (!answers || written.size() < 7 || written.back() != kvn_enttec_pro::end_code) return;
        const std::uint8_t label = written[written.size() - 6];
        if (written[written.size() - 7] != kvn_enttec_pro::start_code) return;
        // The length field is 5 and the data starts with 0x2c, 0x01, that is 44 and 1, which the
        // log shows as V1.44.
        if (label == kvn_enttec_pro::label_widget_params)
            for (std::uint8_t b : {0x7e, 3, 5, 0, 0x2c, 0x01, 9, 1, 40, 0xe7}) stream.push_back(b);
        // The four data bytes come lowest first, so 78 56 34 12 is logged as serial number
        // 12345678.
        if (label == kvn_enttec_pro::label_serial_number)
            for (std::uint8_t b : {0x7e, 10, 4, 0, 0x78, 0x56, 0x34, 0x12, 0xe7}) stream.push_back(b);
    }
};

// The length goes out low byte first: 514 is 0x02, 0x02 and 600 is 0x58, 0x02. SIZE_MAX stands for
// as many data bytes as the length states, and another value makes the two disagree.
std::vector<std::uint8_t> frame(std::uint8_t label, std::size_t length, std::uint8_t end = 0xe7,
                                std::size_t data_bytes = SIZE_MAX) {
    std::vector<std::uint8_t> bytes{0x7e, label, static_cast<std::uint8_t>(length & 0xff),
                                    static_cast<std::uint8_t>(length >> 8)};
    const std::size_t count = data_bytes == SIZE_MAX ? length : data_bytes;
    // Two zero bytes lead the data, then channel n carries n. The value is cut to a byte, so
    // channel 256 carries 0 and channel 257 carries 1.
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(i < 2 ? 0 : static_cast<std::uint8_t>(i - 1));
    bytes.push_back(end);
    return bytes;
}

class IoEnttec : public ::testing::Test {
protected:
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        for (const auto& record : log.records()) found.push_back(record.text);
        return found;
    }
    kvn_test::log_recorder log;
    fake_ftdi_device device;
    std::vector<int> slept;
    // The widget comes last because it uses the device and its callback writes to the list of
    // sleeps, so both must be built before it and destroyed after it. Recording the pauses instead
    // of sleeping lets the tests run without the waits.
    kvn_enttec_pro widget{device, [this](int ms) { slept.push_back(ms); }};
};

TEST_F(IoEnttec, OpeningLogsEachStepAndReadsTheWidget) {
    ASSERT_TRUE(widget.open_device(0, 120));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Using D2XX. Opening [Device/Try] 0 0", "D2XX Driver Version:2.12.28",
                                                 "Latency Timer:16", "PRO Connected Successfully",
                                                 "Enttec DMX USB PRO V1.44 S/N 12345678 connected"}));
    // The middle pause is the 120 passed to open_device, and the other two stay at 750.
    EXPECT_EQ(slept, (std::vector<int>{750, 120, 750}));
    EXPECT_TRUE(device.is_open());
    widget.close_device();
    EXPECT_FALSE(device.is_open());
}

TEST_F(IoEnttec, EachFailingStepOfOpeningIsLogged) {
    // With no call ever succeeding, opening gives up after tries 0, 1 and 2, each leaving a single
    // line.
    device.open_succeeds_on = 0;
    EXPECT_FALSE(widget.open_device(0, 120));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Using D2XX. Opening [Device/Try] 0 0", "Using D2XX. Opening [Device/Try] 0 1",
                                        "Using D2XX. Opening [Device/Try] 0 2"}));
    log.clear();

    // The third try succeeds this time, so the first three lines are the tries. Missing version
    // and latency are logged at index 3 and 4 without ending the opening, but the missing reply at
    // index 6 does end it and leaves the device closed.
    device.open_calls = 0;
    device.open_succeeds_on = 3;
    device.has_version = false;
    device.has_latency = false;
    device.answers = false;
    EXPECT_FALSE(widget.open_device(0, 120));
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[3], "Unable to Get D2XX Driver Version");
    EXPECT_EQ(got[4], "Unable to Get Latency Timer");
    EXPECT_EQ(got[6], "GET_WIDGET_PARAMS_REPLY: got no response, maybe device under load ");
    EXPECT_FALSE(device.is_open());
    log.clear();

    device.open_calls = 0;
    device.open_succeeds_on = 1;
    // Now the request itself cannot be written, so the last line names the request and not its
    // reply.
    device.fail_writes = true;
    EXPECT_FALSE(widget.open_device(0, 120));
    EXPECT_EQ(lines().back(), "GET_WIDGET_PARAMS: got no response ... ");
    EXPECT_FALSE(device.is_open());
}

TEST_F(IoEnttec, ReceivedFramesAsATable) {
    std::vector<std::uint8_t> junk_first{1, 2, 3};
    const auto full = frame(5, 514);
    junk_first.insert(junk_first.end(), full.begin(), full.end());
    // The channel count is the length less the two leading bytes: 514 gives 512 and 26 gives 24.
    // Rejected rows must also have purged the device, while junk ahead of a good frame is skipped
    // without a purge.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool read;
        std::size_t channels;  // channels 1..n carry 1..n
        bool purged;
    } rows[] = {
        {"full universe", frame(5, 514), true, 512, false},
        {"24 channels", frame(5, 26), true, 24, false},
        {"label 7", frame(7, 514), false, 0, true},
        {"length 600", frame(5, 600), false, 0, true},
        {"length 0", frame(5, 0), false, 0, true},
        {"length 1", frame(5, 1), false, 0, true},
        {"a bad end byte", frame(5, 514, 0x00), false, 0, true},
        {"junk before the start", junk_first, true, 512, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device.stream.clear();
        device.purges = 0;
        device.receive(row.bytes);
        // The step waits for about two packets' worth.
        device.receive(std::vector<std::uint8_t>(1024, 0));
        kvn_enttec_pro::universe_record record;
        // The record starts full of 0xaa, so the zeros expected beyond the last channel must have
        // been written by the reader. With 24 channels that means entries 24 to 511.
        record.fill(0xaa);
        EXPECT_EQ(widget.receive_dmx(record), row.read);
        EXPECT_EQ(device.purges > 0, row.purged);
        if (!row.read) continue;
        for (std::size_t c = 0; c < 512; ++c)
            ASSERT_EQ(record[c], c < row.channels ? static_cast<std::uint8_t>(c + 1) : 0) << "channel " << c + 1;
        EXPECT_EQ(record[512], 0);
    }
    device.stream.clear();
    // One full frame is 4 + 514 + 1 = 519 bytes, about half of what the step waits for.
    device.receive(frame(5, 514));
    kvn_enttec_pro::universe_record record{};
    EXPECT_FALSE(widget.receive_dmx(record)) << "under 1024 bytes queued: nothing read yet";
    // Bytes that stop coming: the step waits no longer than its reads.
    device.stream.clear();
    auto cut = frame(5, 514);
    cut.resize(300);
    device.receive(cut);
    // Only 300 bytes exist but the queue claims 1024, so the step starts reading and has to end on
    // reads that come back short.
    device.queue_floor = 1024;
    EXPECT_FALSE(widget.receive_dmx(record));
}

TEST_F(IoEnttec, SendDmxWritesOneLabelSixPacket) {
    std::array<std::uint8_t, 512> levels{};
    levels[0] = 255;
    levels[511] = 7;
    ASSERT_TRUE(widget.send_dmx(levels.data()));
    // Four header bytes, the start code with 512 levels, and the end byte make 518.
    ASSERT_EQ(device.written.size(), 4u + 513u + 1u);
    EXPECT_EQ(device.written[0], 0x7e);
    EXPECT_EQ(device.written[1], 6);
    // The length is 513 = 0x0201, low byte first. Levels begin at byte 5, so the last one is at 5
    // + 511 = 516.
    EXPECT_EQ(device.written[2], 0x01);
    EXPECT_EQ(device.written[3], 0x02);
    EXPECT_EQ(device.written[4], 0) << "start code";
    EXPECT_EQ(device.written[5], 255);
    EXPECT_EQ(device.written[516], 7);
    EXPECT_EQ(device.written.back(), 0xe7);
}

// Seeded mutations of a stream of good frames: every step ends, reads
// nothing beyond its record and never throws.
TEST_F(IoEnttec, MutatedStreamsNeverBreakTheReader) {
    // The seed is fixed and the standard defines this generator's output, so a failing round comes
    // back on the next run.
    std::mt19937 random(116);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes;
        for (int f = 0; f < 3; ++f) {
            // Lengths run from 2, a frame with no channels, to 514, a full universe.
            const auto one = frame(5, 2 + random() % 513);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        // The bound is drawn anew at each check. The first mutation is certain, as 0 is below any
        // bound, and eight is the most there can be.
        for (int c = 0; c < 1 + static_cast<int>(random() % 8); ++c) {
            // The stream cannot run empty here: three frames of at least 7 bytes make 21, and at
            // most eight are erased.
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
                case 1: bytes.erase(bytes.begin() + static_cast<long>(at)); break;
                default: bytes.insert(bytes.begin() + static_cast<long>(at), 0x7e); break;
            }
        }
        device.stream.clear();
        device.receive(bytes);
        // Filler made of start codes offers a false frame start at every position after the
        // mutated bytes.
        device.receive(std::vector<std::uint8_t>(1024, 0x7e));
        kvn_enttec_pro::universe_record record{};
        // Below 1024 queued bytes a step reads nothing, so the loop stops there, and after eight
        // steps at the latest.
        for (int step = 0; step < 8 && device.queue_length() >= 1024; ++step)
            ASSERT_NO_THROW(widget.receive_dmx(record));
    }
}

// The DMX thread receives while the GUI thread sends: every packet written
// stays whole (run under the thread sanitizer too).
TEST_F(IoEnttec, ReceivingBesideSendingKeepsPacketsWhole) {
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        kvn_enttec_pro::universe_record record{};
        while (!done) {
            // Two frames make 1038 bytes, enough for the step to start reading instead of
            // returning at once.
            device.receive(frame(5, 514));
            device.receive(frame(5, 514));
            widget.receive_dmx(record);
        }
    });
    std::array<std::uint8_t, 512> levels{};
    for (int i = 0; i < 200; ++i) {
        // The first level numbers the packet, and 199 still fits in a byte, so the check below can
        // tell the packets apart and in order.
        levels[0] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(widget.send_dmx(levels.data()));
    }
    // The receiver is stopped and joined before the written bytes are examined.
    done = true;
    receiver.join();
    std::lock_guard lock(device.mutex);
    ASSERT_EQ(device.written.size(), 200u * 518u);
    // Packets are 518 bytes apart, so a start code, number or end byte out of place means that
    // something was written in between.
    for (std::size_t p = 0; p < 200; ++p) {
        EXPECT_EQ(device.written[p * 518], 0x7e);
        EXPECT_EQ(device.written[p * 518 + 5], static_cast<std::uint8_t>(p));
        EXPECT_EQ(device.written[p * 518 + 517], 0xe7);
    }
}

}  // namespace
