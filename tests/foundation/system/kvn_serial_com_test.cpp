// The serial port: port names to device nodes, the closed-port paths, and
// bytes through a pseudo-terminal pair joined by socat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "foundation/config/kvn_config.h"
#include "foundation/system/CSerialCom.h"
#include "foundation/system/kvn_serial_device_node.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

// Declared outside the unnamed namespace, where it would get internal linkage and no longer name
// the C library's variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two pseudo terminals whose bytes socat passes across, reachable by the
// links a and b. socat ends with the object.
class socat_pty_pair {
public:
    // The constructor returns once both links exist, after 5 seconds without them, or at once if
    // socat could not be started; callers tell these apart with ready().
    explicit socat_pty_pair(const fs::path& folder) : a(folder / "tty_a"), b(folder / "tty_b") {
        // Raw mode without echo keeps the terminals from changing bytes or sending them back. The
        // strings are named locals because argv points into them until the spawn has returned.
        const std::string end_a = "pty,raw,echo=0,link=" + a.string();
        const std::string end_b = "pty,raw,echo=0,link=" + b.string();
        char* argv[] = {const_cast<char*>("socat"), const_cast<char*>(end_a.c_str()), const_cast<char*>(end_b.c_str()),
                        nullptr};
        // The id is set back to -1 because its content is not specified after a failed spawn, and
        // the wait and the destructor both rely on it.
        if (::posix_spawnp(&pid_, "socat", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // socat makes the links some time after it starts, so opening them straight away could
        // fail.
        while (pid_ > 0 && !(fs::exists(a) && fs::exists(b)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
    ~socat_pty_pair() {
        // This guard matters: kill with -1 would signal every process the user may signal. After
        // the signal, waitpid collects the child so that no zombie stays behind.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return pid_ > 0 && fs::exists(a) && fs::exists(b); }

    const fs::path a;
    const fs::path b;

private:
    pid_t pid_ = -1;
};

bool socat_installed() { return std::system("command -v socat >/dev/null 2>&1") == 0; }

// The far end of the pair, raw, read with a time-out.
class far_end {
public:
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    explicit far_end(const fs::path& node) : fd_(::open(node.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        // Without raw mode the line discipline could hold input back until a newline and turn a
        // carriage return into one.
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~far_end() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool is_open() const { return fd_ >= 0; }
    // A partial write counts as a failure, since the tests compare whole strings.
    bool send(const std::string& bytes) { return ::write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size()); }
    // The 5 second limit applies to each byte, not to the whole call. On a time-out the bytes so
    // far are returned, so a comparison fails with the partial text shown.
    std::string receive(std::size_t count) {
        std::string bytes;
        char c;
        pollfd ready{fd_, POLLIN, 0};
        while (bytes.size() < count && ::poll(&ready, 1, 5000) > 0 && ::read(fd_, &c, 1) == 1) bytes += c;
        return bytes;
    }

private:
    int fd_;
};

// Polls read_byte until count bytes came or 5 s passed.
std::string poll_bytes(CSerialCom& port, std::size_t count) {
    // read_byte returns at once when nothing has come, hence the short sleep between tries. Unlike
    // receive, the 5 seconds here are for all the bytes together.
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        unsigned char byte;
        if (port.read_byte(byte))
            bytes += static_cast<char>(byte);
        else
            std::this_thread::sleep_for(1ms);
    }
    return bytes;
}

// Written to the configuration before open, which looks the node up by the port's number: number 7
// serves "COM7".
void map_port(kvn_config& config, int number, const std::string& node) {
    config.set_string(kvn_settings::serial_devices_section, kvn_settings::serial_device_key(number), node);
}

TEST(kvn_serial_com, port_names_map_to_configured_device_nodes) {
    kvn_test::scratch_config config;
    // The default node is numbered one lower than the port, so COM1 gives ttyS0 and com12 gives
    // ttyS11. Upper and lower case are both accepted.
    EXPECT_EQ(serial_device_node(*config, "COM1"), "/dev/ttyS0");
    // The lookup has a side effect: "unset" would come back here if it had not stored the default
    // under the lower-case key.
    EXPECT_EQ(config->get_string("/serial/devices/", "com1", "unset"), "/dev/ttyS0") << "default is written";
    EXPECT_EQ(serial_device_node(*config, "com12"), "/dev/ttyS11");
    map_port(*config, 3, "/dev/ttyUSB0");
    EXPECT_EQ(serial_device_node(*config, "COM3"), "/dev/ttyUSB0");
    // The number has to be plain digits from 1 up, with no sign and nothing after it. A device
    // path is not accepted as a name either; the empty string stands for no node.
    for (const char* name : {"", "COM", "COM0", "COM-1", "COM+2", "COM1x", "COMx", "LPT1", "/dev/ttyS0"})
        EXPECT_EQ(serial_device_node(*config, name), "") << name;
}

TEST(kvn_serial_com, a_port_that_cannot_open_fails_every_call) {
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    // This gives three different reasons to fail: COM8 has a node that does not exist, COM9 one
    // that exists but is an ordinary file, and LPT1 has no node at all.
    kvn_test::write_file(home.root() / "not_a_terminal", "x");
    map_port(*config, 8, (home.root() / "missing_tty").string());
    map_port(*config, 9, (home.root() / "not_a_terminal").string());
    for (const char* name : {"COM8", "COM9", "LPT1"}) {
        SCOPED_TRACE(name);
        CSerialCom port(*config);
        EXPECT_FALSE(port.open(name));
        EXPECT_FALSE(port.set_comm_state(9600, 8, 0, 0, 0));
        EXPECT_FALSE(port.set_timeouts(0, 0, 0, 0, 0));
        // Preset to a non-zero value so the check below shows that a failed read stores 0 and does
        // not leave the byte alone.
        unsigned char byte = 0x55;
        EXPECT_FALSE(port.read_byte(byte));
        EXPECT_EQ(byte, 0);
        EXPECT_FALSE(port.write("hello", 5));
        EXPECT_FALSE(port.write_byte('x'));
        port.close();
        EXPECT_FALSE(port.is_open());
    }
}

class kvn_serial_com_pty : public testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so the tests can use pair_
        // without checking it.
        ASSERT_TRUE(socat_installed()) << "socat is not installed (scripts/setup.sh installs it)";
        pair_ = std::make_unique<socat_pty_pair>(home_.root());
        ASSERT_TRUE(pair_->ready()) << "socat did not make its pseudo terminals";
        map_port(*config_, 7, pair_->a.string());
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config config_;
    // Declared after home_ so that it is destroyed first: socat ends while the folder with its
    // links still exists.
    std::unique_ptr<socat_pty_pair> pair_;
};

TEST_F(kvn_serial_com_pty, bytes_pass_both_ways_and_reads_never_wait) {
    CSerialCom port(*config_);
    ASSERT_TRUE(port.open("COM7"));
    ASSERT_TRUE(port.set_comm_state(9600, 8, 0, 0, 0));
    ASSERT_TRUE(port.set_timeouts(0, 0, 0, 10, 1000));
    far_end peer(pair_->b);
    ASSERT_TRUE(peer.is_open());

    unsigned char byte = 0x55;
    const auto before = std::chrono::steady_clock::now();
    // The peer has sent nothing yet, so the read has to fail, and well within the second allowed
    // below.
    EXPECT_FALSE(port.read_byte(byte));
    EXPECT_EQ(byte, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);

    EXPECT_TRUE(port.write("hello", 5));
    EXPECT_EQ(port.bytes_written(), 5u);
    EXPECT_TRUE(port.write_byte('\0'));
    // The length is given because the text ends in a zero byte, which a plain literal would drop.
    // The same goes for the bytes sent next, where the carriage return and 0xff are values a
    // terminal not in raw mode may alter.
    EXPECT_EQ(peer.receive(6), std::string("hello\0", 6));

    ASSERT_TRUE(peer.send(std::string("/a\r\xff", 4)));
    EXPECT_EQ(poll_bytes(port, 4), std::string("/a\r\xff", 4)) << "bytes pass unchanged";
}

TEST_F(kvn_serial_com_pty, an_open_port_is_exclusive_until_closed_or_destroyed) {
    {
        CSerialCom first(*config_);
        ASSERT_TRUE(first.open("COM7"));
        CSerialCom second(*config_);
        EXPECT_FALSE(second.open("COM7"));
        first.close();
        // second is left open on purpose: it is destroyed at the end of this block, and the open
        // after it succeeds only if that released the port.
        EXPECT_TRUE(second.open("COM7"));
    }
    CSerialCom after_destruction(*config_);
    EXPECT_TRUE(after_destruction.open("COM7")) << "the destructor closes the port";
}

TEST_F(kvn_serial_com_pty, a_refused_line_setting_closes_the_port) {
    CSerialCom port(*config_);
    ASSERT_TRUE(port.open("COM7"));
    EXPECT_FALSE(port.set_comm_state(12345, 8, 0, 0, 0)) << "no such speed";
    EXPECT_FALSE(port.is_open());
    EXPECT_FALSE(port.write("x", 1));
    port.close();  // after a failure path: nothing to do

    // An open port is exclusive, so opening it again also shows that the refused setting really
    // let go of the device.
    ASSERT_TRUE(port.open("COM7"));
    EXPECT_FALSE(port.set_comm_state(9600, 8, 0, 0, 1)) << "one and a half stop bits need 5 data bits";
    EXPECT_FALSE(port.is_open());
    ASSERT_TRUE(port.open("COM7"));
    // A valid setting after two refusals: the same object can be used again, and the port stays
    // open this time.
    EXPECT_TRUE(port.set_comm_state(115200, 7, 1, 2, 2));
    EXPECT_TRUE(port.is_open());
}

}  // namespace
