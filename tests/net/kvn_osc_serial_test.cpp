// OSC text commands: the parser's table, and the serial line through a
// socat pseudo-terminal pair.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>

#include "kvn_osc_test_fixture.h"
#include "net/osc/kvn_osc_serial_lines.h"
#include "net/osc/kvn_osc_text_command.h"

// Takes OSC text commands from a single text up to a live terminal. The first tests call
// build_osc_text_command and kvn_osc_serial_lines directly; OscSerial then runs the whole object,
// with the test writing bytes to one end of a socat pair while the object reads the other end
// through the com3 setting. The pair must exist and the settings must be written before start(),
// and the object ends before its terminal does. The slider tests pump process() until the probe
// widget shows a value, or for a fixed span where nothing may arrive.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

constexpr const char* serial_slider = "/kvn/osctest/serial";

TEST(OscTextCommand, TokensBecomeNumbersOrStrings) {
    const struct {
        const char* text;
        // Turns the opacity row's whole number into a fraction of 65535, 32767 giving about
        // 0.49999, while the /kvn/set row keeps 32767 with the flag on.
        bool translate_int;
        const char* address;
        const char* types;
        std::vector<float> floats;
        std::vector<std::string> strings;
    } rows[] = {
        {"/kvn/track/1/opacity 0.5\n", false, "/kvn/track/1/opacity", "f", {0.5f}, {}},
        {"/kvn/track/1/opacity 32767", true, "/kvn/track/1/opacity", "f", {32767.0f / 65535.0f}, {}},
        {"/kvn/set 32767", true, "/kvn/set", "f", {32767.0f}, {}},
        {"/x 1e3 12px", false, "/x", "fs", {1000.0f}, {"12px"}},
        {" \t/x\ta\r\n-2.5 ", false, "/x", "sf", {-2.5f}, {"a"}},
        {"", false, "", "", {}, {}},
    };
    std::vector<char> buffer(8192);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Only the returned size counts as the bundle. The buffer is larger and reused, so
        // decoding all of it would run on into zeros or an earlier row's bytes.
        const std::size_t size = build_osc_text_command(row.text, row.translate_int, buffer.data(), buffer.size());
        const auto bundle = kvn_test::decode_bundle(std::vector<char>(buffer.data(), buffer.data() + size));
        ASSERT_EQ(bundle.messages.size(), 1u);
        EXPECT_EQ(bundle.messages[0].path, row.address);
        EXPECT_EQ(bundle.messages[0].types, row.types);
        EXPECT_EQ(bundle.messages[0].floats, row.floats);
        EXPECT_EQ(bundle.messages[0].strings, row.strings);
    }
    EXPECT_FLOAT_EQ(32767.0f / 65535.0f, 0.49999237f);
    std::vector<char> small(64);
    EXPECT_ANY_THROW(build_osc_text_command("/x " + std::string(100, 'a'), false, small.data(), small.size()));
}

// The command texts the splitter gives for stream cut into reads at the
// given points.
std::vector<std::string> serial_commands(const std::string& stream, const std::vector<std::size_t>& cuts,
                                         std::size_t line_cap) {
    kvn_osc_serial_lines lines(line_cap);
    std::vector<std::string> commands;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    // The stream's end closes the last read, so without cuts everything comes as one read. Cuts
    // must ascend and stay within the stream, because end - from is unsigned; a cut at the very
    // end leaves an empty last read.
    ends.push_back(stream.size());
    for (const std::size_t end : ends) {
        if (auto command = lines.feed(stream.substr(from, end - from))) commands.push_back(*command);
        from = end;
    }
    return commands;
}

TEST(OscSerialLines, ACommandAfterAnOverLongLineInTheSameReadIsKept) {
    const std::string command = "/kvn/render/opacity 65535\n";
    const std::string stream = std::string(9000, 'x') + "\n" + command;
    EXPECT_EQ(serial_commands(stream, {}, 8192), std::vector<std::string>{command}) << "one read";

    // Cut into two reads at every byte (a small cap keeps the loop short).
    const std::string small = std::string(40, 'x') + "\n" + command;
    // Cuts 0 and 67, the full size, add an empty read before or after the stream. A cut at 50 puts
    // the 41 bytes of the long line and 9 of the command into the first read; those 9 have to wait
    // for the rest, although that read did bring a line feed.
    for (std::size_t cut = 0; cut <= small.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(serial_commands(small, {cut}, 32), std::vector<std::string>{command});
    }
}

TEST(OscSerialLines, OnlyTheOverLongLineIsDropped) {
    const struct {
        const char* name;
        std::string stream;
        // Byte positions that end a read. {5, 10, 11} feeds five x, then four x and a y, then one
        // y, then the line feed with /b: the line passes the cap of 8 in the second read and its
        // end comes only in the fourth.
        std::vector<std::size_t> cuts;
        std::vector<std::string> commands;
    } rows[] = {
        {"lines at the cap pass", std::string(8, 'a') + "\n", {}, {std::string(8, 'a') + "\n"}},
        {"a line before the long one stays", "/a 1\n" + std::string(9, 'x') + "\n/b 2\n", {}, {"/a 1\n/b 2\n"}},
        {"the long line's rest in later reads", std::string(9, 'x') + "yy" + "\n/b\n", {5, 10, 11}, {"/b\n"}},
        {"two long lines in a row", std::string(9, 'x') + "\n" + std::string(9, 'y') + "\n/c\n", {}, {"/c\n"}},
        {"a read without a line feed waits", "/a 1", {}, {}},
        {"a read that brought a line feed is one text", "/a 1\n/b", {}, {"/a 1\n/b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(serial_commands(row.stream, row.cuts, 8), row.commands);
    }
}

// Two pseudo terminals joined by socat; ends with the object.
class osc_socat_pair {
public:
    explicit osc_socat_pair(const std::filesystem::path& folder) : a(folder / "osc_tty_a"), b(folder / "osc_tty_b") {
        const std::string end_a = "pty,raw,echo=0,link=" + a.string();
        const std::string end_b = "pty,raw,echo=0,link=" + b.string();
        char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(end_a.c_str()), const_cast<char*>(end_b.c_str()),
                        nullptr};
        // The value left in pid_ after a failed spawn is unspecified. Setting -1 makes the wait
        // below, ready() and the destructor all treat it as no child.
        if (::posix_spawnp(&pid_, "socat", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (pid_ > 0 && !ready() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    }
    // Signals only a child that was started, since kill() with -1 would reach every process the
    // user may signal. waitpid() then collects socat, so no dead child stays behind.
    ~osc_socat_pair() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // exists() follows links, so a link whose terminal is already gone counts as not ready.
    bool ready() const { return pid_ > 0 && std::filesystem::exists(a) && std::filesystem::exists(b); }

    const std::filesystem::path a;
    const std::filesystem::path b;

private:
    pid_t pid_ = -1;
};

class OscSerial : public osc_fixture {
protected:
    void SetUp() override {
        osc_fixture::SetUp();
        if (HasFatalFailure()) return;
        pair = std::make_unique<osc_socat_pair>(home.root());
        ASSERT_TRUE(pair->ready()) << "socat did not make its pseudo terminals (scripts/setup.sh installs socat)";
        config->set_bool("/osc/", "receive", false);
        config->set_bool("/osc/rs232/", "receive_osc_rs232", true);
        config->set_int("/osc/rs232/", "comport_number", 3);
        config->set_string("/serial/devices/", "com3", pair->a.string());
        far = ::open(pair->b.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(far, 0);
        // Raw mode at this end keeps the terminal from changing line feeds, echoing, or holding
        // input back until a line is complete.
        termios tio{};
        ::tcgetattr(far, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(far, TCSANOW, &tio);
    }
    // Runs after a failed SetUp too, so far may still be -1 and pair empty. The base call comes
    // first because it ends the OSC object while the terminal it reads still exists.
    void TearDown() override {
        osc_fixture::TearDown();
        if (far >= 0) ::close(far);
        pair.reset();
    }
    void type(const std::string& text) { ASSERT_EQ(::write(far, text.data(), text.size()), ssize_t(text.size())); }

    std::unique_ptr<osc_socat_pair> pair;
    int far = -1;
};

TEST_F(OscSerial, ALineAppliesOnlyOnceItsLineFeedCame) {
    start();
    ASSERT_TRUE(osc->serial_line_running());
    EXPECT_EQ(log_lines_with("Open RS232 Port successful 3").size(), 1u);
    kvn_test::probe_widget& widget = widget_at(serial_slider);
    type(std::string(serial_slider) + " 0.5");
    pump_for(150ms);
    EXPECT_TRUE(widget.set_values.empty()) << "no line feed yet";
    type("\n");
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_FLOAT_EQ(widget.get_value(), 0.5f);

    // A line past the packet size is dropped whole; the next one applies.
    widget.set_values.clear();
    // The two writes make one line of 20 + 4000 + 5000 = 9020 bytes, so its length has to be
    // counted across reads.
    type(std::string(serial_slider) + " " + std::string(4000, '1'));
    type(std::string(5000, '1'));
    pump_for(100ms);
    type("\n");
    pump_for(100ms);
    type(std::string(serial_slider) + " 0.25\n");
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_EQ(widget.set_values, std::vector<float>{0.25f});
    EXPECT_EQ(log_lines_with("OSC serial line longer than").size(), 1u);
}

TEST_F(OscSerial, ACommandWrittenAfterAnOverLongLineInOneWriteApplies) {
    start();
    ASSERT_TRUE(osc->serial_line_running());
    kvn_test::probe_widget& widget = widget_at(serial_slider);
    type(std::string(9000, 'x') + "\n" + serial_slider + " 0.75\n");
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_EQ(widget.set_values, std::vector<float>{0.75f});
    EXPECT_EQ(log_lines_with("OSC serial line longer than").size(), 1u);
}

TEST_F(OscSerial, AnIdleLineCostsAlmostNoProcessorTime) {
    start();
    ASSERT_TRUE(osc->serial_line_running());
    auto cpu_seconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu_seconds();
    std::this_thread::sleep_for(1s);
    // The figure covers all threads of the process. A reader that polls without waiting would use
    // close to the full second.
    EXPECT_LT(cpu_seconds() - before, 0.25) << "the reader spins";
}

TEST_F(OscSerial, TheLiveSignGoesOutOnTheLineWhenAsked) {
    config->set_bool("/osc/rs232/", "receive_osc_rs232_send_reply", true);
    kvn_shell::set_engine_time(4321.0);
    std::int64_t now = 0;
    kvn_osc::options options;
    options.now_ns = [&] { return now; };
    start(options);
    osc->process();
    now = 1'000'000'000;
    osc->process();
    std::string got;
    // poll() waits at most 2 s for each byte, so a missing sign fails the test instead of hanging
    // it. Reading stops at 15 bytes, the length of the expected text, and what may follow is not
    // looked at.
    pollfd ready{far, POLLIN, 0};
    char c;
    while (got.size() < 15 && ::poll(&ready, 1, 2000) > 0 && ::read(far, &c, 1) == 1) got += c;
    EXPECT_EQ(got, "/kvn/reply 4321");
}

TEST_F(OscSerial, AMissingPortIsLoggedOnceAndReadsNothing) {
    config->set_string("/serial/devices/", "com3", (home.root() / "no_such_tty").string());
    start();
    EXPECT_FALSE(osc->serial_line_running());
    EXPECT_EQ(log_lines_with("Open RS232 Port not successful 3").size(), 1u);
}

}  // namespace
