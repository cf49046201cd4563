// The console screen driven through tmux: layout, legends, keys, commands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "pjlink_test_client.h"
#include "tmux_session.h"

namespace {

using namespace std::chrono_literals;
using lampcheck_test::pjlink_test_client;
using lampcheck_test::tmux_session;
namespace fs = std::filesystem;

constexpr int screen_width = 100;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool contains(const std::string& line, const std::string& text)
{
    return line.find(text) != std::string::npos;
}

// The text of a screen line from a column on, for a width.
std::string cell(const std::vector<std::string>& screen, size_t row, size_t column, size_t width)
{
    if (row >= screen.size() || column >= screen[row].size())
        return "";
    std::string text = screen[row].substr(column, width);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Starts lampcheck on a screen of the given height, then moves its server
// to a port of the test's own (4352 may be taken by another run).
class emulator_console : public ::testing::Test {
protected:
    void start(int height = 30)
    {
        exit_file =
            fs::temp_directory_path() / ("lampcheck-exit-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
        fs::remove(exit_file);
        session = std::make_unique<tmux_session>(
            tmux_session::quoted(KVN_LAMPCHECK_PATH) + "; echo $? > " + exit_file.string(), screen_width, height);
        ASSERT_TRUE(session->wait_for_text("PJLink Device Emulator"));
        ASSERT_TRUE(session->wait_for(
            [](const auto& s) { return s.size() > 4 && (contains(s[3], "Listening") || contains(s[3], "Closed")); }));
        port = lampcheck_test::free_tcp_port();
        command("port " + std::to_string(port));
        ASSERT_TRUE(session->wait_for_text("Port: " + std::to_string(port)));
        if (contains(session->screen()[3], "Listening")) {
            session->keys({"o"});
            ASSERT_TRUE(session->wait_for([](const auto& s) { return contains(s[3], "Closed"); }));
        }
        session->keys({"o"});
        ASSERT_TRUE(session->wait_for([](const auto& s) { return contains(s[3], "Listening"); }));
    }

    void TearDown() override
    {
        session.reset();
        fs::remove(exit_file);
    }

    void command(const std::string& text)
    {
        session->keys({":"});
        session->type(text);
        session->keys({"Enter"});
    }

    // The exit code the program ended with, or -1 when it did not end.
    int exit_code()
    {
        for (int i = 0; i < 100 && read_text(exit_file).empty(); ++i)
            std::this_thread::sleep_for(50ms);
        const std::string text = read_text(exit_file);
        return text.empty() ? -1 : std::stoi(text);
    }

    // Waits until a cell of the state table (raw values 6 wide from column
    // 11, states 9 wide from column 19) shows the text.
    bool shows(size_t row, size_t column, const std::string& text)
    {
        const size_t width = column == 11 ? 6 : 9;
        return session->wait_for([&](const auto& s) { return cell(s, row, column, width) == text; });
    }

    std::unique_ptr<tmux_session> session;
    fs::path exit_file;
    int port = 0;
    int runs = 0;
};

TEST_F(emulator_console, layout_of_title_table_and_legend)
{
    start();
    const auto screen = session->screen();
    ASSERT_EQ(screen.size(), 30u);
    EXPECT_EQ(screen[0].find("PJLink Device Emulator"), size_t((screen_width - 22) / 2));
    EXPECT_EQ(screen[1].find("Param"), 3u);
    EXPECT_EQ(screen[1].find("Raw"), 11u);
    EXPECT_EQ(screen[1].find("State"), 19u);
    EXPECT_EQ(screen[1].find("Connection"), 33u);
    const std::array<std::string, 6> labels{"Power:", "Input:", "Mute:", "Error:", "Lamp:", "Hours:"};
    const std::array<std::string, 6> raw{"1", "11", "30", "000000", "", "0"};
    const std::array<std::string, 6> states{"On", "RGB 1", "Unmuted", "None", "", "0"};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(cell(screen, 3 + i, 0, 2), " " + std::to_string(i + 1));
        EXPECT_EQ(cell(screen, 3 + i, 3, 6), labels[i]);
        EXPECT_EQ(cell(screen, 3 + i, 11, 6), raw[i]) << labels[i];
        EXPECT_EQ(cell(screen, 3 + i, 19, 9), states[i]) << labels[i];
    }
    EXPECT_EQ(cell(screen, 3, 33, 10), "Listening");
    EXPECT_EQ(cell(screen, 4, 33, 11), "Port: " + std::to_string(port));
    EXPECT_EQ(screen[29], " Quit |");
}

TEST_F(emulator_console, entry_keys_show_their_legends_and_set_values)
{
    start();
    session->keys({"1"});
    EXPECT_TRUE(session->wait_for_text(" 0 Off | 1 On | 2 Cooling | 3 Warming |"));
    session->keys({"3"});
    EXPECT_TRUE(shows(3, 19, "Warming"));
    EXPECT_TRUE(session->wait_for_text(" Quit |"));

    session->keys({"2"});
    EXPECT_TRUE(session->wait_for_text(" 1x RGB | 2x VIDEO | 3x DIGITAL | 4x STORAGE | 5x NETWORK |"));
    session->keys({"3", "4"});
    EXPECT_TRUE(shows(4, 11, "34"));
    EXPECT_TRUE(shows(4, 19, "Digital 4"));
    session->keys({"2", "9"});  // no group 9: back to normal, nothing set
    EXPECT_TRUE(session->wait_for_text(" Quit |"));
    session->keys({"2", "5", "0"});  // no input 0 in a group
    EXPECT_TRUE(session->wait_for_text(" Quit |"));
    EXPECT_TRUE(shows(4, 19, "Digital 4"));

    session->keys({"3"});
    EXPECT_TRUE(session->wait_for_text(" 0 UNMUTED | 1 MUTE A/V | 2 MUTE VIDEO | 3 MUTE AUDIO |"));
    session->keys({"2"});
    EXPECT_TRUE(shows(5, 11, "11"));
    EXPECT_TRUE(shows(5, 19, "Video Mut"));  // the state column is nine cells wide
    session->keys({"3", "`"});
    EXPECT_TRUE(shows(5, 19, "Unmuted"));
    session->keys({"1", "`"});
    EXPECT_TRUE(shows(3, 19, "Off"));

    // Console changes are not reported as network input: the query still
    // reports input 11.
    pjlink_test_client client(port);
    ASSERT_EQ(client.read_line(), "PJLINK 0\r\n");
    EXPECT_EQ(client.ask("%1INPT ?\r"), "%1INPT=11\r\n");
    EXPECT_EQ(client.ask("%1POWR ?\r"), "%1POWR=0\r\n");
}

TEST_F(emulator_console, lamp_hours_entry_reaches_the_lamp_query)
{
    start();
    session->keys({"6"});
    EXPECT_TRUE(session->wait_for([](const auto& s) { return s.back().starts_with("Lamp Hours:"); }));
    session->type("15x");
    session->keys({"BSpace"});
    session->type("00");
    EXPECT_TRUE(session->wait_for([](const auto& s) { return s.back() == "Lamp Hours:1500"; }));
    session->keys({"Enter"});
    EXPECT_TRUE(shows(8, 11, "1500"));

    session->keys({"6"});
    session->type("77");
    session->keys({"Escape"});  // leaves without change
    EXPECT_TRUE(session->wait_for_text(" Quit |"));
    session->keys({"6"});
    session->type("99999999999 hours");
    session->keys({"Enter"});
    EXPECT_TRUE(shows(8, 11, "214748"));  // 2147483647, cut to the six cells
    EXPECT_TRUE(shows(8, 19, "214748364"));
    session->keys({"6"});
    session->type("1500");
    session->keys({"Enter"});
    EXPECT_TRUE(shows(8, 11, "1500"));

    pjlink_test_client client(port);
    ASSERT_EQ(client.read_line(), "PJLINK 0\r\n");
    EXPECT_EQ(client.ask("%1LAMP ?\r"), "%1LAMP=1500 1\r\n");
}

TEST_F(emulator_console, port_command_takes_effect_when_reopened)
{
    start();
    const int next = lampcheck_test::free_tcp_port();
    for (const std::string refused : {"port 0", "port -5", "port 70000", "port abc", "port", "port 12x"}) {
        command(refused);
        EXPECT_TRUE(session->wait_for_text(" Quit |"));
        EXPECT_EQ(cell(session->screen(), 4, 33, 12), "Port: " + std::to_string(port)) << refused;
    }
    command("port " + std::to_string(next));
    EXPECT_TRUE(session->wait_for_text("Port: " + std::to_string(next)));
    {
        pjlink_test_client old_port(port);  // still served on the old port
        EXPECT_EQ(old_port.read_line(), "PJLINK 0\r\n");
    }
    session->keys({"o"});
    EXPECT_TRUE(session->wait_for([](const auto& s) { return contains(s[3], "Closed"); }));
    EXPECT_FALSE(pjlink_test_client(port).connected());
    session->keys({"o"});
    EXPECT_TRUE(session->wait_for([](const auto& s) { return contains(s[3], "Listening"); }));
    pjlink_test_client new_port(next);
    EXPECT_EQ(new_port.read_line(), "PJLINK 0\r\n");
    EXPECT_TRUE(session->wait_for([](const auto& s) { return contains(s[3], "Connected"); }));
}

TEST_F(emulator_console, quits_with_code_0)
{
    for (const std::string way : {"", "q", "quit", "exit"}) {  // "": the key q
        start();
        if (way.empty()) {
            session->keys({"4", "q"});  // key 4's mode only swallows the next key
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(read_text(exit_file).empty());
            session->keys({"q"});
        } else {
            command(way);
        }
        EXPECT_EQ(exit_code(), 0) << way;
        session.reset();
        fs::remove(exit_file);
    }
}

TEST_F(emulator_console, log_follows_the_newest_line_until_scrolled)
{
    start(20);  // log height 20 - 12 = 8 rows, from row 10
    // Another run may hold port 4352 at start-up: its bind failure is then
    // the first log line.
    int base = 0;
    for (const auto& line : session->screen())
        base += line.find(":  ") == 4 ? 1 : 0;
    const auto number = [&](int line) {
        char text[16];
        std::snprintf(text, sizeof text, "%4i:", line);
        return std::string(text);
    };
    const auto first_is = [&](int line) {
        return [&, line](const auto& s) { return cell(s, 10, 0, 5) == number(line); };
    };
    const auto last_is = [&](int line) {
        return [&, line](const auto& s) { return cell(s, 17, 0, 5) == number(line); };
    };

    pjlink_test_client client(port);
    ASSERT_EQ(client.read_line(), "PJLINK 0\r\n");
    for (int i = 0; i < 5; ++i)
        client.ask("%1POWR ?\r");  // 2 + 5 * 2 = 12 lines
    EXPECT_TRUE(session->wait_for(last_is(base + 12)));
    EXPECT_TRUE(first_is(base + 5)(session->screen()));

    session->keys({"Home"});
    EXPECT_TRUE(session->wait_for(first_is(1)));
    EXPECT_TRUE(last_is(8)(session->screen()));
    client.ask("%1POWR ?\r");  // new lines do not move a scrolled view
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(last_is(8)(session->screen()));

    session->type("\x1bOF");  // End as the raw sequence
    EXPECT_TRUE(session->wait_for(last_is(base + 14)));
    session->type("\x1b[A");  // Up
    EXPECT_TRUE(session->wait_for(last_is(base + 13)));
    session->keys({"j"});  // Down to the last line: follow again
    EXPECT_TRUE(session->wait_for(last_is(base + 14)));
    client.ask("%1POWR ?\r");
    EXPECT_TRUE(session->wait_for(last_is(base + 16)));
    session->keys({"g"});
    EXPECT_TRUE(session->wait_for(last_is(8)));
    session->keys({"h"});  // Page Down by half the log height
    EXPECT_TRUE(session->wait_for(last_is(12)));
    session->keys({"G"});
    EXPECT_TRUE(session->wait_for(last_is(base + 16)));
    EXPECT_EQ(cell(session->screen(), 17, 0, 40), number(base + 16) + "  > %1POWR=1");
}

bool port_free(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// The processor time a process used so far, all its threads together.
double cpu_seconds(pid_t pid)
{
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 13)
        return -1;
    // utime and stime, the 14th and 15th fields of the line.
    return static_cast<double>(std::stoll(field[11]) + std::stoll(field[12])) / sysconf(_SC_CLK_TCK);
}

// What one run of lampcheck away from the test's screen did: the greeting
// and reply on port 4352, what it logged to standard error, and the
// processor time it used in the 1.5 s after the reply.
struct unattended_run {
    std::string greeting;
    std::string reply;
    std::string log;
    double cpu_seconds = -1;
};

// Runs lampcheck with the arguments, standard input from stdin_fd (the
// test's own when negative), standard output to /dev/null and a terminal
// type that curses knows, and asks it one thing on port 4352.
unattended_run run_unattended(const std::vector<std::string>& arguments, int stdin_fd)
{
    const fs::path log = fs::temp_directory_path() / ("lampcheck-hidden-" + std::to_string(getpid()));
    std::vector<char*> argv{const_cast<char*>(KVN_LAMPCHECK_PATH)};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::string term = "TERM=xterm";
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("TERM=", 0) != 0)
            envp.push_back(*entry);
    envp.push_back(term.data());
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (stdin_fd >= 0)
            dup2(stdin_fd, STDIN_FILENO);
        const int out = ::open("/dev/null", O_WRONLY);
        dup2(out, STDOUT_FILENO);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        execve(KVN_LAMPCHECK_PATH, argv.data(), envp.data());
        _exit(127);
    }
    unattended_run run;
    std::unique_ptr<pjlink_test_client> client;
    for (int i = 0; i < 100; ++i) {
        client = std::make_unique<pjlink_test_client>(4352);
        if (client->connected())
            break;
        std::this_thread::sleep_for(50ms);
    }
    run.greeting = client->read_line();
    run.reply = client->ask("%1AVMT 21\r");
    client.reset();
    const double before = cpu_seconds(child);
    std::this_thread::sleep_for(1500ms);
    run.cpu_seconds = cpu_seconds(child) - before;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    run.log = read_text(log);
    fs::remove(log);
    return run;
}

// The tests that start the emulator share a CTest resource lock on port
// 4352 (test_target.cmake); a port held by another program on this computer
// for a moment is waited for. Nothing when the port stayed taken, and the
// test fails.
std::optional<unattended_run> serve_once_unattended(const std::vector<std::string>& arguments, int stdin_fd = -1)
{
    std::optional<unattended_run> run;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!port_free(4352)) {
            std::this_thread::sleep_for(500ms);
            continue;
        }
        run = run_unattended(arguments, stdin_fd);
        if (contains(run->log, "Client connected. "))
            break;
    }
    return run;
}

TEST(emulator_hidden, serves_port_4352_and_logs_to_standard_error)
{
    const auto run = serve_once_unattended({"--hide"});
    if (!run)
        FAIL() << "port 4352 stayed taken by another program on this computer";
    EXPECT_EQ(run->greeting, "PJLINK 0\r\n");
    EXPECT_EQ(run->reply, "%1AVMT=OK\r\n");
    EXPECT_TRUE(contains(run->log, "Client connected. ")) << run->log;
    EXPECT_TRUE(contains(run->log, "< AVMT 21\nAudio muted (virtual).\n> %1AVMT=OK\n")) << run->log;
}

// Started by a service or from a pipe, with no --hide: there are no keys to
// wait for, so it serves as hidden, logging to standard error, and sleeps
// between requests.
TEST(emulator_without_terminal, serves_hidden_and_never_spins)
{
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[1]);  // at end of file at once
    const int null_input = ::open("/dev/null", O_RDONLY);
    const std::pair<const char*, int> inputs[] = {{"/dev/null", null_input}, {"closed pipe", pipe_ends[0]}};
    for (const auto& [name, fd] : inputs) {
        SCOPED_TRACE(name);
        const auto run = serve_once_unattended({}, fd);
        if (!run)
            FAIL() << "port 4352 stayed taken by another program on this computer";
        EXPECT_EQ(run->reply, "%1AVMT=OK\r\n");
        EXPECT_TRUE(contains(run->log, "< AVMT 21\nAudio muted (virtual).\n> %1AVMT=OK\n")) << run->log;
        EXPECT_GE(run->cpu_seconds, 0.0);
        EXPECT_LT(run->cpu_seconds, 0.15) << "processor time in 1.5 s of waiting";
    }
    ::close(null_input);
    ::close(pipe_ends[0]);
}

// A terminal that hangs up on a console that ignores the hang-up signal: no
// key can come any more, and the key loop must not spin on it.
TEST(emulator_console_hangup, closed_terminal_is_not_polled_in_a_spin)
{
    const winsize size{30, screen_width, 0, 0};
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        setenv("TERM", "xterm", 1);
        execl(KVN_LAMPCHECK_PATH, KVN_LAMPCHECK_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!contains(screen, "PJLink Device Emulator") && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        char bytes[4096];
        ssize_t got = 0;
        if (::poll(&ready, 1, 100) > 0 && (got = ::read(terminal, bytes, sizeof bytes)) > 0)
            screen.append(bytes, static_cast<size_t>(got));
    }
    EXPECT_TRUE(contains(screen, "PJLink Device Emulator"));
    // Off port 4352 before the wait: either closed there, or opened on a
    // port of the test's own when 4352 was taken.
    const std::string keys = ":port " + std::to_string(lampcheck_test::free_tcp_port()) + "\ro";
    ASSERT_EQ(::write(terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    std::this_thread::sleep_for(300ms);
    ::close(terminal);

    std::this_thread::sleep_for(200ms);
    const double before = cpu_seconds(child);
    std::this_thread::sleep_for(1500ms);
    const double used = cpu_seconds(child) - before;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "still serving";
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    EXPECT_GE(before, 0.0);
    EXPECT_LT(used, 0.15) << "processor time in 1.5 s after the hang-up";
}

}  // namespace
