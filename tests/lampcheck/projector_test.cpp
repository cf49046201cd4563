// The emulator's server over 127.0.0.1.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "pjlink_test_client.h"
#include "projector.h"
#include "virtual_host_actions.h"

namespace {

using namespace std::chrono_literals;
using lampcheck_test::pjlink_test_client;

// Runs the projector's server on a free loopback port and talks to it as a client would, checking
// reply bytes, request framing, logging and opening or closing. The fixture opens the server
// before each test, and the log lines of both the projector and its host end up in one recording
// console. A client first reads the greeting and then sends requests, because each read takes just
// one line from the stream. The server answers while the test's own thread is waiting, so the
// recorded lines are guarded by a mutex and copied out under it.
struct recording_console : lampcheck::projector_console {
    void print_log(const std::string& line) override
    {
        std::lock_guard guard(lock);
        lines.push_back(line);
    }
    void draw() override {}
    std::vector<std::string> copy()
    {
        std::lock_guard guard(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

class projector_server : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port is free again when this returns, so another process could take it before
        // open_server binds it. The assertion below then stops the test.
        port = lampcheck_test::free_tcp_port();
        projector.open_server(port);
        // A failed open shows up only in the running flag. The last logged line becomes the
        // failure message, and the empty check is needed because back() on an empty vector is
        // undefined.
        ASSERT_TRUE(projector.running.load()) << (console.lines.empty() ? "" : console.lines.back());
    }

    // The order of these members matters: host and projector both use console, and projector also
    // uses host. Members are destroyed in reverse, so the projector goes first while the other two
    // still exist.
    recording_console console;
    lampcheck::virtual_host_actions host{[this](const std::string& line) { console.print_log(line); }};
    lampcheck::Projector projector{console, host};
    int port = 0;
};

// One connection carries the whole table, so the rows depend on their order: "POWR 0" makes the
// next query answer 0, and the refused "INPT 31" leaves the input at 11.
TEST_F(projector_server, greets_then_answers_the_request_table)
{
    pjlink_test_client client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.read_line(), "PJLINK 0\r\n");  // exactly these ten bytes first

    const std::pair<std::string, std::string> exchanges[] = {
        {"%1POWR ?\r", "%1POWR=1\r\n"},      {"%1POWR 0\r", "%1POWR=OK\r\n"},
        {"%1POWR ?\r", "%1POWR=0\r\n"},      {"%1POWR 2\r", "%1POWR=ERR2\r\n"},
        {"%1INPT 31\r", "%1INPT=ERR2\r\n"},  {"%1INPT ?\r", "%1INPT=11\r\n"},
        {"%1AVMT 21\r", "%1AVMT=OK\r\n"},    {"%1AVMT ?\r", "%1AVMT=21\r\n"},
        {"%1AVMT 30\r", "%1AVMT=ERR2\r\n"},  {"%1INPT 99999999999\r", "%1INPT=ERR2\r\n"},
        {"%1ERST ?\r", "%1ERST=000000\r\n"}, {"%1LAMP ?\r\n", "%1LAMP=0 0\r\n"},
        {"%1NAME 3\r", "ERR1\r\n"},          {"%1powr ?\r", "ERR1\r\n"},
        {"%1POWR  ?\r", "ERR1\r\n"},         {"abcdef0123456789%1POWR ?\r", "ERR1\r\n"},
        {"%1CLSS ?\r", "%1CLSS=1\r\n"},
    };
    for (const auto& [request, reply] : exchanges)
        EXPECT_EQ(client.ask(request), reply) << request;
    // The last accepted power command in the table was "POWR 0". The refused "POWR 2" and the
    // malformed POWR lines after it must not have changed the state or woken the displays.
    EXPECT_EQ(projector.state.power.load(), 0);
    EXPECT_FALSE(host.displays_awake());

    // The server is still there after every malformed request.
    EXPECT_EQ(client.ask("%1POWR 1\r"), "%1POWR=OK\r\n");
    EXPECT_TRUE(host.displays_awake());
}

// Requests end with their CR, however TCP cuts the stream: each case sends
// its pieces with a pause between them (so that each arrives on its own) on
// a connection of its own and gets exactly its replies, in order.
TEST_F(projector_server, requests_are_framed_by_their_cr)
{
    const auto bytes_of = [](const std::string& text) {
        std::vector<std::string> pieces;
        for (const char c : text)
            pieces.emplace_back(1, c);
        return pieces;
    };
    // "%1INPT " is 7 bytes, the zeros 1014, "11" 2 and the CR 1, together 1024. The leading zeros
    // leave the value at 11, which the server accepts; one more zero makes 1025 bytes.
    const std::string digits(1014, '0');
    struct framing_case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> replies;
    };
    // No case changes the power or moves the input away from 11, so the cases can be reordered
    // without changing the expected replies.
    const framing_case cases[] = {
        {"byte by byte", bytes_of("%1POWR ?\r"), {"%1POWR=1\r\n"}},
        {"CR LF byte by byte", bytes_of("%1CLSS ?\r\n%1INPT ?\r\n"), {"%1CLSS=1\r\n", "%1INPT=11\r\n"}},
        {"split in two", {"%1PO", "WR ?\r"}, {"%1POWR=1\r\n"}},
        {"back to back", {"%1POWR ?\r%1INPT ?\r%1CLSS ?\r"}, {"%1POWR=1\r\n", "%1INPT=11\r\n", "%1CLSS=1\r\n"}},
        {"one and a half", {"%1POWR ?\r%1CL", "SS ?\r"}, {"%1POWR=1\r\n", "%1CLSS=1\r\n"}},
        {"LF of CR LF in the next piece", {"%1POWR ?\r", "\n%1CLSS ?\r"}, {"%1POWR=1\r\n", "%1CLSS=1\r\n"}},
        {"empty line between", {"%1POWR ?\r\r%1CLSS ?\r"}, {"%1POWR=1\r\n", "ERR1\r\n", "%1CLSS=1\r\n"}},
        // The longest line taken: 1024 bytes with its CR.
        {"longest line", {"%1INPT " + digits + "11\r"}, {"%1INPT=OK\r\n"}},
        // One byte more: the protocol's error once, then the next request.
        {"over-long line", {"%1INPT 0" + digits + "11\r%1CLSS ?\r"}, {"ERR1\r\n", "%1CLSS=1\r\n"}},
        {"over-long line in pieces", {"%1INPT 0" + digits, "11", "\r%1CL", "SS ?\r"}, {"ERR1\r\n", "%1CLSS=1\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pjlink_test_client client(port);
        ASSERT_EQ(client.read_line(), "PJLINK 0\r\n");
        for (const auto& piece : c.pieces) {
            client.send(piece);
            // The client sets TCP_NODELAY, so a small piece is not held back to be joined with the
            // next one; the pause lets the server read it first.
            std::this_thread::sleep_for(2ms);
        }
        for (const auto& reply : c.replies)
            EXPECT_EQ(client.read_line(), reply);
        // An empty text after 100 ms means that not even part of a further reply came.
        EXPECT_EQ(client.read_line(100ms), "") << "no further reply";
    }
}

TEST_F(projector_server, logs_connection_requests_and_replies)
{
    {
        pjlink_test_client client(port);
        client.read_line();
        client.ask("%1POWR ?\r");
        client.ask("bogus\r");
    }
    // The client can hold a reply before its log line is written, so the server is closed before
    // the log is copied.
    projector.close_server();
    const auto lines = console.copy();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with("Client connected. ")) << lines[0];
    // The time of day varies, so only the length is compared: 18 characters of text and 8 of time
    // make 26.
    EXPECT_EQ(lines[0].size(), std::string("Client connected. 12:34:56").size());
    EXPECT_EQ(lines[1], "> PJLINK 0");
    EXPECT_EQ(lines[2], "< POWR ?");
    EXPECT_EQ(lines[3], "> %1POWR=1");
    // A request that can't be parsed is logged without its text: "bogus" leaves just the arrow and
    // two blanks.
    EXPECT_EQ(lines[4], "<  ");
    EXPECT_EQ(lines[5], "> ERR1");
}

TEST_F(projector_server, second_client_waits_for_the_first_to_end)
{
    // Held by pointer so that reset() can close this connection in the middle of the test.
    auto first = std::make_unique<pjlink_test_client>(port);
    ASSERT_EQ(first->read_line(), "PJLINK 0\r\n");
    pjlink_test_client second(port);
    // The kernel completes the connection before the server accepts it, so connected() says
    // nothing about being served; the missing greeting does.
    ASSERT_TRUE(second.connected());  // waits in the listen queue
    EXPECT_EQ(second.read_line(300ms), "");
    EXPECT_EQ(first->ask("%1POWR ?\r"), "%1POWR=1\r\n");
    first.reset();
    EXPECT_EQ(second.read_line(), "PJLINK 0\r\n");
    EXPECT_EQ(second.ask("%1INST ?\r"), "%1INST=11\r\n");
}

TEST_F(projector_server, closing_ends_the_connection_and_reopening_serves_again)
{
    pjlink_test_client client(port);
    ASSERT_EQ(client.read_line(), "PJLINK 0\r\n");
    // The greeting can arrive before the connected flag is seen as set, so the flag is polled for
    // up to 100 times 10 ms, about one second.
    for (int i = 0; i < 100 && !projector.connected.load(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(projector.connected.load());

    projector.close_server();
    EXPECT_FALSE(projector.running.load());
    EXPECT_FALSE(projector.connected.load());
    // The greeting has already been read, which matters here: closed_by_peer stops at a complete
    // line and would answer false if one were still waiting.
    EXPECT_TRUE(client.closed_by_peer());
    EXPECT_FALSE(pjlink_test_client(port).connected());

    // The same port must bind again at once, although the connection just closed may still linger
    // in TCP's TIME_WAIT state.
    projector.open_server(port);
    ASSERT_TRUE(projector.running.load());
    pjlink_test_client again(port);
    EXPECT_EQ(again.read_line(), "PJLINK 0\r\n");
}

TEST_F(projector_server, opening_twice_keeps_the_first_server)
{
    const int other = lampcheck_test::free_tcp_port();
    // Opening while running is ignored rather than moving the server: the stored port stays the
    // first one, and that port still greets.
    projector.open_server(other);
    EXPECT_EQ(projector.port.load(), port);
    pjlink_test_client client(port);
    EXPECT_EQ(client.read_line(), "PJLINK 0\r\n");
}

TEST(projector_open, a_taken_port_is_logged_and_the_server_stays_closed)
{
    // Each projector has a console of its own, so the bind failure can be pinned to the second
    // one.
    recording_console first_console, second_console;
    lampcheck::virtual_host_actions host([](const std::string&) {});
    lampcheck::Projector first(first_console, host);
    lampcheck::Projector second(second_console, host);
    const int port = lampcheck_test::free_tcp_port();
    first.open_server(port);
    ASSERT_TRUE(first.running.load());
    second.open_server(port);
    EXPECT_FALSE(second.running.load());
    // Comparing the whole log also shows that the failed open wrote nothing else.
    EXPECT_EQ(second_console.copy(), std::vector<std::string>{"Failed to bind socket."});
}

}  // namespace
