// The oscsend program: its datagrams caught on 127.0.0.1, its exit codes and
// the data.cfg rules.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A UDP socket on 127.0.0.1 and a port of its own.
class udp_listener {
public:
    udp_listener()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname
        // then reads it back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~udp_listener() { ::close(fd_); }
    // A copy would share the descriptor, and the first destructor to run would close it for both.
    udp_listener(const udp_listener&) = delete;
    udp_listener& operator=(const udp_listener&) = delete;

    std::string port() const { return std::to_string(port_); }

    // One datagram, or "" when none came within the timeout.
    std::string receive(int timeout_ms = 2000)
    {
        pollfd ready{fd_, POLLIN, 0};
        // Poll gives 0 on a timeout and a negative number on an error; both end as "".
        if (::poll(&ready, 1, timeout_ms) <= 0)
            return "";
        char buffer[2048];
        // One recv takes one whole datagram off the queue, so later calls see only what came after
        // it.
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "";
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct run_result {
    // Stays -1 unless the child exits by itself, so a child ended by a signal never looks like
    // exit code 0 or 1.
    int exit_code = -1;
    std::string error_output;
};

// Runs a program in a folder and waits for it.
run_result run_in(const fs::path& folder, const std::string& program, const std::vector<std::string>& arguments)
{
    // Each run in the same folder truncates this file, so the text belongs to the latest run.
    const fs::path error_file = folder / "stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        // The child leaves through _exit on failure, so it does not run the test process's exit
        // handlers or flush its copied buffers. The codes 126 and 127 stay apart from the 0 and 1
        // the tests expect.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        const int fd = ::open(error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 stays open across execv, so the program's error output lands in the file.
        dup2(fd, STDERR_FILENO);
        // The vector holds pointers into the caller's strings, which live until execv replaces the
        // process. The first entry is the program path and the list must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // Waiting comes before reading, so that the error text is complete.
    waitpid(child, &status, 0);
    std::ifstream in(error_file);
    run_result result;
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.error_output.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

class oscsend_program : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run at the same time in separate folders;
        // leftovers under the same name are removed first.
        folder = fs::temp_directory_path()
                 / ("oscsend-test-" + std::to_string(getpid()) + "-"
                    + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // program starts. A second call replaces the file.
    void write_config(const std::string& text) { std::ofstream(folder / "data.cfg") << text; }
    // The program runs in the test's folder, which is how it finds the data.cfg written there; no
    // argument names the file.
    run_result ours(const std::vector<std::string>& arguments) { return run_in(folder, KVN_OSCSEND_PATH, arguments); }

    fs::path folder;
    udp_listener listener;
};

// The path takes 9 + 3 bytes, the types 2 + 2 and the value 5 + 3, so 24 in all. The s suffix
// keeps the embedded zeros.
const std::string hello_message = "/kvn/test\0\0\0,s\0\0hello\0\0\0"s;

TEST_F(oscsend_program, sends_to_host_and_port_from_the_command_line)
{
    const auto result = ours({"127.0.0.1", listener.port(), "/kvn/test", "s", "hello"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.error_output, "");
    EXPECT_EQ(listener.receive(), hello_message);
    EXPECT_EQ(listener.receive(200), "");  // one message only
}

TEST_F(oscsend_program, data_cfg_rules)
{
    // A second listener stands for the configured destination, so a message sent to the wrong one
    // of the two is seen.
    udp_listener configured;
    struct row {
        std::string file;
        bool file_used;
    };
    // A file counts only when it parses and gives both server and port as strings. A repeated port
    // drops the whole file, although its first value would do.
    const row rows[] = {
        {"server = \"127.0.0.1\";\nport = \"" + configured.port() + "\";\n", true},
        {"# destination\nserver = \"127.0.0.1\"; port = \"" + configured.port() + "\"; other = 5;\n", true},
        {"server = \"127.0.0.1\";\nport = " + configured.port() + ";\n", false},  // a number does not count
        {"server = \"127.0.0.1\";\n", false},
        {"port = \"" + configured.port() + "\";\n", false},
        {"server = \"127.0.0.1\";\nport \"" + configured.port() + "\";\n", false},  // syntax error
        {"server = \"127.0.0.1\";\nport = \"" + configured.port() + "\"; port = \"1\";\n", false},
    };
    for (const auto& r : rows) {
        write_config(r.file);
        // Without a usable file the host and port must come first; with one, the arguments start
        // at the path.
        const std::vector<std::string> arguments =
            r.file_used ? std::vector<std::string>{"/kvn/test", "s", "hello"}
                        : std::vector<std::string>{"127.0.0.1", listener.port(), "/kvn/test", "s", "hello"};
        EXPECT_EQ(ours(arguments).exit_code, 0) << r.file;
        auto& expected_at = r.file_used ? configured : listener;
        auto& silent = r.file_used ? listener : configured;
        // The expected side is read first, with the long timeout; by then a stray datagram would
        // have arrived, so 100 ms is enough for the other side. Reading also empties the queue for
        // the next row.
        EXPECT_EQ(expected_at.receive(), hello_message) << r.file;
        EXPECT_EQ(silent.receive(100), "") << r.file;
    }
}

TEST_F(oscsend_program, bad_arguments_end_with_1_and_usage)
{
    // The folder is new and holds no data.cfg, so an empty argument list has no destination to
    // fall back on. The last two rows have enough arguments but fail on the letter b and on a
    // value that is not an integer.
    const std::vector<std::vector<std::string>> bad{
        {},
        {"127.0.0.1", listener.port(), "/kvn/test"},
        {"127.0.0.1", listener.port(), "/kvn/test", "s"},
        {"127.0.0.1", listener.port(), "/kvn/test", "b", "1"},
        {"127.0.0.1", listener.port(), "/kvn/test", "i", "twelve"},
    };
    for (const auto& arguments : bad) {
        const auto result = ours(arguments);
        EXPECT_EQ(result.exit_code, 1) << arguments.size();
        EXPECT_NE(result.error_output.find("usage: oscsend"), std::string::npos) << result.error_output;
    }
    // One check covers all the runs, because a datagram from any of them would still be queued.
    EXPECT_EQ(listener.receive(200), "");
}

TEST_F(oscsend_program, unresolvable_host_still_ends_with_0)
{
    // The .invalid top-level domain is reserved and does not resolve, so the arguments are well
    // formed and only the sending fails.
    EXPECT_EQ(ours({"no-such-host.invalid", "7000", "/kvn/test", "s", "hello"}).exit_code, 0);
}

TEST_F(oscsend_program, same_bytes_as_the_reference_sender)
{
    const std::string reference = "/usr/bin/oscsend";
    ASSERT_TRUE(fs::exists(reference)) << "liblo-tools' oscsend is not installed (scripts/setup.sh installs it)";
    // -9000000000 does not fit in 32 bits, so that row needs the full width of h. "two words" has
    // to stay one value despite its space.
    const std::vector<std::vector<std::string>> messages{{"/kvn/test", "s", "hello"},
                                                         {"/kvn/layer/1/opacity", "f", "0.75"},
                                                         {"/a", "i", "-42"},
                                                         {"/a", "d", "3.25"},
                                                         {"/a", "h", "-9000000000"},
                                                         {"/a", "S", "sym"},
                                                         {"/a", "TFNI"},
                                                         {"/a", "sif", "two words", "7", "-0.5"}};
    for (const auto& message : messages) {
        std::vector<std::string> arguments{"127.0.0.1", listener.port()};
        arguments.insert(arguments.end(), message.begin(), message.end());
        ASSERT_EQ(run_in(folder, reference, arguments).exit_code, 0);
        // The reference datagram is taken off the queue before our program runs, so the next
        // receive can only return ours.
        const std::string theirs = listener.receive();
        ASSERT_EQ(ours(arguments).exit_code, 0);
        EXPECT_EQ(listener.receive(), theirs) << message[0] << " " << message[1];
        // Two timeouts would compare equal as "", so the reference bytes must not be empty.
        EXPECT_FALSE(theirs.empty());
    }
}

}  // namespace
