// The Enttec DMX USB Pro protocol on a fake FTDI device: the opening log
// lines and each failing step, received frames as a table, the send-DMX
// packet, seeded mutations of the byte stream, and receiving on one thread
// while another sends; the DMX receiver opening the widget, taking its DMX
// in and sending "Send DMX" values to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "io/kvn_enttec_pro.h"
#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iodmx.h"
#include "platform/kvn_ftdi_device.h"
#include "support/kvn_test_env.h"

namespace {

// A device whose received bytes are a stream the test fills; it answers
// the widget-parameters and serial-number requests when told to.
class fake_ftdi_device : public kvn_ftdi_device {
public:
    int device_count() override { return count; }
    // Succeeds from attempt number open_succeeds_on onwards: 1 opens at once, 3 fails twice first,
    // and 0 fails every attempt. The attempts keep counting across calls, so a test that reuses
    // the device sets open_calls back to 0.
    bool open(int) override {
        std::lock_guard lock(mutex);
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
        // One byte per part, in hexadecimal: 02, 0c and 1c are logged as 2.12.28.
        version = 0x00020c1c;
        return has_version;
    }
    bool latency_timer(std::uint8_t& ms) override {
        ms = 16;
        return has_latency;
    }
    bool set_timeouts(int, int) override { return true; }
    // Purging the receive side drops the queued bytes, as a rejected frame is expected to do. The
    // count lets a test see that a purge took place.
    bool purge(bool, bool receive) override {
        std::lock_guard lock(mutex);
        ++purges;
        if (receive) stream.clear();
        return true;
    }
    // Hands over what is queued and returns at once, so the result may be smaller than the count
    // asked for, down to 0 on an empty stream. The timeouts set on the device have no effect here.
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
        // Zero bytes written stands for a failed write; nothing is recorded and no reply is
        // queued.
        if (fail_writes) return 0;
        written.insert(written.end(), data, data + count);
        // Runs with the mutex already held, so the replies go straight into the stream. Calling
        // receive() from there would lock the same mutex twice.
        answer_requests();
        return static_cast<int>(count);
    }
    int queue_length() override {
        std::lock_guard lock(mutex);
        // Raising the floor makes the device claim more bytes than read() can deliver, which
        // imitates a transfer that stops halfway.
        return std::max(queue_floor, static_cast<int>(stream.size()));
    }
    void receive(const std::vector<std::uint8_t>& bytes) {
        std::lock_guard lock(mutex);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }

    // Guards the stream and the written bytes. Tests take it themselves when they touch these
    // while a receiver thread may be running.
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
    bool answers = true;
    int purges = 0;
    int closes = 0;
    // A queue length the device reports at least (bytes that never come).
    int queue_floor = 0;

private:
    // A whole request just written: its reply joins the stream.
    void answer_requests() {
        // Looks at the last seven bytes written, since earlier packets stay in the buffer. A
        // request is a start byte, a label, two length bytes, two data bytes and the end byte, so
        // its label is sixth from the end and its start byte seventh.
        if (!answers || written.size() < 7 || written.back() != kvn_enttec_pro::end_code) return;
        const std::uint8_t label = written[written.size() - 6];
        if (written[written.size() - 7] != kvn_enttec_pro::start_code) return;
        // The two bytes after the length, 0x2c and 0x01, are the firmware version with the low
        // part first: 1 and 44, logged as V1.44.
        if (label == kvn_enttec_pro::label_widget_params)
            for (std::uint8_t b : {0x7e, 3, 5, 0, 0x2c, 0x01, 9, 1, 40, 0xe7}) stream.push_back(b);
        // The serial number comes low byte first, so 78 56 34 12 is logged as 12345678.
        if (label == kvn_enttec_pro::label_serial_number)
            for (std::uint8_t b : {0x7e, 10, 4, 0, 0x78, 0x56, 0x34, 0x12, 0xe7}) stream.push_back(b);
    }
};

// Builds a frame as the widget sends it: start byte, label, length with the low byte first, data,
// end byte. For 514 data bytes the length bytes are 0x02 and 0x02, and the whole frame is 519
// bytes long.
std::vector<std::uint8_t> enttec_frame(std::uint8_t label, std::size_t length, std::uint8_t end = 0xe7,
                                       std::size_t data_bytes = SIZE_MAX) {
    std::vector<std::uint8_t> bytes{0x7e, label, static_cast<std::uint8_t>(length & 0xff),
                                    static_cast<std::uint8_t>(length >> 8)};
    const std::size_t count = data_bytes == SIZE_MAX ? length : data_bytes;
    // Two zero bytes come before the channels, so data byte 2 is channel 1 and carries 1. Each
    // channel carries its own number modulo 256, which means that channel 256 carries 0.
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
    // The widget's waits are recorded instead of slept, so opening takes no real time and the
    // tests can check the delays. The widget uses the device and the list, so both are declared
    // before it.
    kvn_enttec_pro widget{device, [this](int ms) { slept.push_back(ms); }};
};

TEST_F(IoEnttec, OpeningLogsEachStepAndReadsTheWidget) {
    ASSERT_TRUE(widget.open_device(0, 120));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Using D2XX. Opening [Device/Try] 0 0", "D2XX Driver Version:2.12.28",
                                                 "Latency Timer:16", "PRO Connected Successfully",
                                                 "Enttec DMX USB PRO V1.44 S/N 12345678 connected"}));
    // The middle wait is the 120 passed to open_device; the two of 750 come from the widget
    // itself.
    EXPECT_EQ(slept, (std::vector<int>{750, 120, 750}));
    EXPECT_TRUE(device.is_open());
    widget.close_device();
    EXPECT_FALSE(device.is_open());
}

// Three rounds on one device, each getting further than a plain failure to open: no open at all,
// then an open with no answer to the parameters request, then a request that cannot be written.
// After the last two the device must be closed again.
TEST_F(IoEnttec, EachFailingStepOfOpeningIsLogged) {
    // No attempt succeeds, so the log shows tries 0, 1 and 2 and then stops.
    device.open_succeeds_on = 0;
    EXPECT_FALSE(widget.open_device(0, 120));
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Using D2XX. Opening [Device/Try] 0 0", "Using D2XX. Opening [Device/Try] 0 1",
                                        "Using D2XX. Opening [Device/Try] 0 2"}));
    log.clear();

    device.open_calls = 0;
    // The third and last try succeeds, so three opening lines come first and the driver version
    // failure is at index 3. Neither a missing version nor a missing latency timer ends the
    // opening; the missing reply does.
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
    device.fail_writes = true;
    EXPECT_FALSE(widget.open_device(0, 120));
    // The message differs from the one for a missing reply, so the log tells a failed request from
    // an unanswered one.
    EXPECT_EQ(lines().back(), "GET_WIDGET_PARAMS: got no response ... ");
    EXPECT_FALSE(device.is_open());
}

// A wrong label, a wrong length or a wrong end byte must return false and purge the device. Bytes
// before the start byte are skipped without a purge.
TEST_F(IoEnttec, ReceivedFramesAsATable) {
    std::vector<std::uint8_t> junk_first{1, 2, 3};
    const auto full = enttec_frame(5, 514);
    junk_first.insert(junk_first.end(), full.begin(), full.end());
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool read;
        // The frame length less the two leading bytes, so a length of 26 gives 24 channels.
        std::size_t channels;  // channels 1..n carry 1..n
        bool purged;
    } rows[] = {
        {"full universe", enttec_frame(5, 514), true, 512, false},
        {"24 channels", enttec_frame(5, 26), true, 24, false},
        {"label 7", enttec_frame(7, 514), false, 0, true},
        {"length 600", enttec_frame(5, 600), false, 0, true},
        {"length 0", enttec_frame(5, 0), false, 0, true},
        {"length 1", enttec_frame(5, 1), false, 0, true},
        {"a bad end byte", enttec_frame(5, 514, 0x00), false, 0, true},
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
        // Filled with a non-zero pattern, so the check below shows that a short frame clears the
        // channels it does not carry and leaves no old levels behind.
        record.fill(0xaa);
        EXPECT_EQ(widget.receive_dmx(record), row.read);
        EXPECT_EQ(device.purges > 0, row.purged);
        if (!row.read) continue;
        for (std::size_t c = 0; c < 512; ++c)
            ASSERT_EQ(record[c], c < row.channels ? static_cast<std::uint8_t>(c + 1) : 0) << "channel " << c + 1;
        EXPECT_EQ(record[512], 0);
    }
    device.stream.clear();
    // A full frame is 519 bytes, so it stays below the 1024 that the step waits for, although it
    // is complete.
    device.receive(enttec_frame(5, 514));
    kvn_enttec_pro::universe_record record{};
    EXPECT_FALSE(widget.receive_dmx(record)) << "under 1024 bytes queued: nothing read yet";
    // Bytes that stop coming: the step waits no longer than its reads.
    device.stream.clear();
    auto cut = enttec_frame(5, 514);
    // Only 300 of the 519 bytes exist while the device claims 1024 queued. The step therefore
    // starts reading, runs out of bytes and has to give up.
    cut.resize(300);
    device.receive(cut);
    device.queue_floor = 1024;
    EXPECT_FALSE(widget.receive_dmx(record));
}

TEST_F(IoEnttec, SendDmxWritesOneLabelSixPacket) {
    std::array<std::uint8_t, 512> levels{};
    levels[0] = 255;
    levels[511] = 7;
    ASSERT_TRUE(widget.send_dmx(levels.data()));
    // Four header bytes, then 513 data bytes (the start code and 512 levels), then the end byte:
    // 518 in all. The length 513 is 0x0201, so the header holds 0x01 and then 0x02. Level n sits
    // at index 5 + n, which puts level 511 at 516.
    ASSERT_EQ(device.written.size(), 4u + 513u + 1u);
    EXPECT_EQ(device.written[0], 0x7e);
    EXPECT_EQ(device.written[1], 6);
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
    // A fixed seed repeats the same mutations on every run, so a failing round can be reproduced.
    std::mt19937 random(116);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> bytes;
        for (int f = 0; f < 3; ++f) {
            // Lengths run from 2, a frame without channels, to 514, a full universe.
            const auto one = enttec_frame(5, 2 + random() % 513);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        // The limit is drawn anew on each pass, so a round makes between one and eight changes.
        // Three frames hold at least 21 bytes, so even eight deletions leave bytes to pick from.
        for (int c = 0; c < 1 + static_cast<int>(random() % 8); ++c) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
                case 1: bytes.erase(bytes.begin() + static_cast<long>(at)); break;
                default: bytes.insert(bytes.begin() + static_cast<long>(at), 0x7e); break;
            }
        }
        device.stream.clear();
        device.receive(bytes);
        // The padding consists of start bytes, so a reader that has lost its place keeps finding
        // what looks like the beginning of a frame.
        device.receive(std::vector<std::uint8_t>(1024, 0x7e));
        kvn_enttec_pro::universe_record record{};
        // Stops once less than 1024 bytes are queued, or after eight steps if the stream lasts
        // longer.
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
            // Two frames make 1038 bytes, enough to pass the 1024 that a step waits for.
            device.receive(enttec_frame(5, 514));
            device.receive(enttec_frame(5, 514));
            widget.receive_dmx(record);
        }
    });
    std::array<std::uint8_t, 512> levels{};
    for (int i = 0; i < 200; ++i) {
        levels[0] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(widget.send_dmx(levels.data()));
    }
    done = true;
    // Joined before the written bytes are examined, so nothing else is using the device by then.
    receiver.join();
    std::lock_guard lock(device.mutex);
    ASSERT_EQ(device.written.size(), 200u * 518u);
    // Packet p starts at p * 518. Its first level, five bytes further on, is the loop counter that
    // was sent, so the check covers order as well as whole packets.
    for (std::size_t p = 0; p < 200; ++p) {
        EXPECT_EQ(device.written[p * 518], 0x7e);
        EXPECT_EQ(device.written[p * 518 + 5], static_cast<std::uint8_t>(p));
        EXPECT_EQ(device.written[p * 518 + 517], 0xe7);
    }
}

// Checks the condition before the clock, so a condition that already holds returns at once. It
// gives up after ten seconds, and the condition has to take whatever locks it needs.
bool enttec_wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The DMX receiver's view of the test's device.
class borrowed_ftdi_device : public kvn_ftdi_device {
public:
    explicit borrowed_ftdi_device(fake_ftdi_device& device) : device_(device) {}
    int device_count() override { return device_.device_count(); }
    bool open(int index) override { return device_.open(index); }
    void close() override { device_.close(); }
    bool is_open() const override { return device_.is_open(); }
    bool driver_version(std::uint32_t& version) override { return device_.driver_version(version); }
    bool latency_timer(std::uint8_t& ms) override { return device_.latency_timer(ms); }
    bool set_timeouts(int read_ms, int write_ms) override { return device_.set_timeouts(read_ms, write_ms); }
    bool purge(bool transmit, bool receive) override { return device_.purge(transmit, receive); }
    int read(std::uint8_t* destination, std::size_t count) override { return device_.read(destination, count); }
    int write(const std::uint8_t* data, std::size_t count) override { return device_.write(data, count); }
    int queue_length() override { return device_.queue_length(); }

private:
    fake_ftdi_device& device_;
};

class IoDmxEnttec : public kvn_io_test::io_test {
protected:
    void SetUp() override {
        // The base fixture goes first, as the settings below belong in the configuration it
        // prepares. They must be in place before open() constructs the receiver.
        io_test::SetUp();
        config_store->set_bool("/io/dmx/", "connectonstart", true);
        config_store->set_int("/io/dmx/", "enttec_get_widget_params_reply_delay", 1);
        config_store->set_bool("/io/dmx/artnet/", "open_artnet", false);
    }
    void TearDown() override {
        // The receiver was built on the base fixture's receiver list, so it has to go before that
        // fixture cleans up.
        dmx.reset();
        io_test::TearDown();
    }
    void open(bool library_starts = true) {
        dmx = std::make_unique<kvn_iodmx>(
            *receivers, [] { return false; },
            [this, library_starts] {
                // Counted before the throw, so a failed start of the library is counted too.
                ++devices_made;
                if (!library_starts) throw std::runtime_error("no libusb");
                return std::make_unique<borrowed_ftdi_device>(device);
            });
    }
    // Keeps just the lines about the widget and the device search, so other messages from the
    // receiver do not disturb the comparisons.
    std::vector<std::string> logged() const {
        std::vector<std::string> found;
        for (const auto& record : log.records())
            if (record.text.find("Enttec") != std::string::npos || record.text.find("ftdi") != std::string::npos ||
                record.text.find("Devices") != std::string::npos)
                found.push_back(record.text);
        return found;
    }
    // Returns bytes, not packets: one DMX packet adds 518. The lock is needed because the receiver
    // may be using the device at the same time.
    std::size_t packets_written() {
        std::lock_guard lock(device.mutex);
        return device.written.size();
    }

    fake_ftdi_device device;
    int devices_made = 0;
    std::unique_ptr<kvn_iodmx> dmx;
};

// With the setting off the factory must not be called at all, so no driver library is touched.
TEST_F(IoDmxEnttec, ConnectOnStartOffLoadsNothing) {
    config_store->set_bool("/io/dmx/", "connectonstart", false);
    open();
    EXPECT_EQ(devices_made, 0);
    EXPECT_FALSE(dmx->enttec_open());
    EXPECT_TRUE(logged().empty());
}

TEST_F(IoDmxEnttec, NoLibraryOrNoDeviceLeavesTheWidgetClosed) {
    // The exception from the factory must end as a single logged error, with the receiver still
    // usable and the widget closed.
    open(false);
    EXPECT_FALSE(dmx->enttec_open());
    const auto errors = log.texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot load ftdi library"), std::string::npos);
    dmx.reset();
    log.clear();

    // Here the library loads but finds no device, which is reported as an ordinary search result.
    device.count = 0;
    open();
    EXPECT_FALSE(dmx->enttec_open());
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "Enttec Pro Search - FTDI Driver Lookup - If there are problems, please disable VCOM Drivers",
                  "Looking for Devices  - 0 Found"}));
}

TEST_F(IoDmxEnttec, ReceivedDmxBecomesUniverseOneAndSendDmxGoesOutOnce) {
    open();
    ASSERT_TRUE(dmx->enttec_open());
    const auto lines = logged();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Looking for Devices, found 1");
    EXPECT_EQ(lines.back(), "Opened Enttec device");
    {
        std::lock_guard lock(device.mutex);
        // Opening wrote the parameter and serial number requests. Dropping them lets the counts
        // below start from zero.
        device.written.clear();
    }
    device.receive(enttec_frame(5, 26));
    device.receive(enttec_frame(5, 514));
    // The two frames come to 31 + 519 = 550 bytes, so the padding is needed to get past the 1024
    // that a receiving step waits for.
    device.receive(std::vector<std::uint8_t>(1024, 0));
    // Channel 3 carries 3: the event of universe 1, channel 3.
    ASSERT_TRUE(enttec_wait_until([&] {
        std::lock_guard lock(services.mutex);
        for (const std::string& text : services.forwarded)
            if (text.rfind("dmx 1/3 value", 0) == 0) return true;
        return false;
    }));

    frame(10.0);
    EXPECT_EQ(packets_written(), 0u) << "nothing set: nothing sent";
    // Universe and channel count from 0 here, while the received event above names them from 1.
    // The level 1.0 goes out as 255, at index 5 of the packet.
    ASSERT_TRUE(dmx->send_output(0, 0, 1.0f));
    frame(20.0);
    EXPECT_EQ(packets_written(), 518u) << "one label-6 packet";
    {
        std::lock_guard lock(device.mutex);
        EXPECT_EQ(device.written[1], 6);
        EXPECT_EQ(device.written[5], 255);
    }
    frame(30.0);
    EXPECT_EQ(packets_written(), 518u) << "no change: nothing more";
    dmx.reset();
    // Destroying the receiver has to close the device; the fake belongs to the test, so its state
    // can still be read.
    EXPECT_FALSE(device.is_open());
}

}  // namespace
