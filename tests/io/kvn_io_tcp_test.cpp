// The TCP text input driven from sockets on 127.0.0.1: typed tokens, two
// commands in one block and one split over two, a flood of junk, a port
// closed while a client sends, a busy port, a new port, the connection
// limit and the address listened on; and seeded mutations of the block
// reader.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <osc/OscReceivedElements.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "io/kvn_tcp_text_packet.h"
#include "io/kvn_tcpgeneric_input.h"
#include "support/kvn_osc_bundle_text.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Runs the TCP text input against real sockets and checks the OSC packets it hands to its
// callback, written out as text. Each test gets a port that was free a moment ago, found by
// binding to port 0 and reading back the kernel's choice; settings go into the scratch store
// before open() creates the input. The callback runs on the input's worker thread, so packets are
// shared under packets_lock and tests poll with wait_for() for what arrives later. The last test
// needs no socket and gives mutated text straight to tcp_text_packet().
int free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(probe);
    return ntohs(at.sin_port);
}

// A connected client socket, -1 when no one listens.
int connect_to(int port) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The descriptor is closed on failure, since callers use -1 as a plain "nobody listens" and
    // have nothing to close.
    if (::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(client);
        return -1;
    }
    return client;
}

// Polls every 2 ms for up to ten seconds and returns as soon as the condition holds. The check
// after the loop catches a condition that came true during the last sleep.
template <typename Condition>
bool wait_for(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

constexpr const char* sentinel = "/kvn/end 1";
// What the sentinel turns into: a number without a suffix is sent as a double. The two constants
// have to change together.
constexpr const char* sentinel_packet = "/kvn/end d:1.000000";

class IoTcp : public ::testing::Test {
protected:
    void SetUp() override {
        port = free_port();
        config->set_bool("/io/tcpgeneric/", "tcpgeneric_open", true);
        config->set_int("/io/tcpgeneric/", "tcpgeneric_port", port);
        config->set_string("/io/tcpgeneric/", "tcpgeneric_bind_address", "127.0.0.1");
    }
    void open() {
        input = std::make_unique<kvn_tcpgeneric_input>(*config, [this](const char* data, std::size_t size) {
            // Called on the worker thread while the main thread may be reading the list.
            std::lock_guard lock(packets_lock);
            packets.push_back(kvn_test::osc_bundle_text(data, size));
        });
    }
    std::vector<std::string> received() {
        // Returns a copy, so callers can look through it without the lock while more packets
        // arrive.
        std::lock_guard lock(packets_lock);
        return packets;
    }
    // Sends each block on one connection, waiting until the input has read
    // it (the sentinel's packet on a second connection marks the end).
    std::vector<std::string> blocks(const std::vector<std::string>& texts) {
        {
            // The lock ends with this block. received() takes the same mutex, so holding it any
            // longer would deadlock the waits below.
            std::lock_guard lock(packets_lock);
            packets.clear();
        }
        const int client = connect_to(port);
        if (client < 0) return {"nobody listens"};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Counted before the send; counted afterwards, a packet that arrives quickly would be
            // included and the wait would run to its time limit.
            const std::size_t before = received().size();
            ::send(client, texts[i].data(), texts[i].size(), MSG_NOSIGNAL);
            // A block followed by another is one that makes a packet: the
            // next goes once it has been read. The last block is read before
            // the sentinel, which comes on a connection accepted after it.
            if (i + 1 < texts.size()) wait_for([&] { return received().size() > before; });
        }
        ::close(client);
        // Without this, a block that gives no packet could not be told from one not read yet. Once
        // the sentinel's packet is there, whatever the blocks gave stands before it in the list.
        const int last = connect_to(port);
        ::send(last, sentinel, std::strlen(sentinel), MSG_NOSIGNAL);
        wait_for([&] {
            const auto got = received();
            return !got.empty() && got.back() == sentinel_packet;
        });
        ::close(last);
        std::vector<std::string> got = received();
        // The sentinel is no part of the result. If it never came, the list is returned as it is
        // and the comparison shows what did arrive.
        if (!got.empty() && got.back() == sentinel_packet) got.pop_back();
        return got;
    }
    // The lines holding part; lines of the worker thread reach the log when
    // the main thread flushes it.
    std::vector<std::string> logged(const std::string& part) const {
        // Messages logged by other threads are buffered by wxWidgets until the main thread flushes
        // them.
        wxLog::FlushActive();
        std::vector<std::string> found;
        for (const auto& record : log.records())
            if (record.text.find(part) != std::string::npos) found.push_back(record.text);
        return found;
    }

    kvn_test::scratch_config config;
    kvn_test::log_recorder log;
    int port = 0;
    std::mutex packets_lock;
    std::vector<std::string> packets;
    // Declared last so that it is destroyed first: its callback uses the mutex and the list above.
    std::unique_ptr<kvn_tcpgeneric_input> input;
};

TEST_F(IoTcp, BlocksFromASocketBecomeMessages) {
    open();
    ASSERT_TRUE(input->is_listening());
    const struct {
        const char* name;
        // Each string is sent on its own, and each but the last has to give a packet, as blocks()
        // waits for it. Blocks are not joined: " 0.25" after "/kvn/a" is a block without an
        // address and gives nothing. Nor are they split at line ends: a second command in one
        // block becomes further arguments, its address a string.
        std::vector<std::string> blocks;
        std::vector<std::string> packets;
    } rows[] = {
        {"a double", {"/kvn/render/opacity 0.5\n"}, {"/kvn/render/opacity d:0.500000"}},
        {"a plain integer is a double", {"/kvn/a 7"}, {"/kvn/a d:7.000000"}},
        {"suffixes and a string", {"/kvn/a 3i 2.5d abc"}, {"/kvn/a h:3 d:2.500000 s:abc"}},
        {"leading blanks", {" \t\r\n/kvn/playlist/Play 0\n"}, {"/kvn/playlist/Play d:0.000000"}},
        {"another prefix", {"/osc/a 1\n"}, {}},
        {"no leading slash", {"kvn/a 1\n"}, {}},
        {"two commands in one block", {"/kvn/a 1\n/kvn/b 2\n"}, {"/kvn/a d:1.000000 s:/kvn/b d:2.000000"}},
        {"one command over two blocks", {"/kvn/a", " 0.25\n"}, {"/kvn/a"}},
    };
    for (const auto& row : rows) EXPECT_EQ(blocks(row.blocks), row.packets) << row.name;
}

TEST_F(IoTcp, JunkIsDroppedAndTheInputGoesOn) {
    open();
    std::string junk(70 * 1024, 'x');
    // Puts varying bytes, the first of them zero, 97 places apart. However the stream is cut into
    // reads, no piece can start with /kvn/.
    for (std::size_t i = 0; i < junk.size(); i += 97) junk[i] = static_cast<char>(i % 256);
    EXPECT_EQ(blocks({junk}), std::vector<std::string>{});
    // A new connection after the junk still gets its message through; the suffix i gives a 64-bit
    // integer, shown as h.
    EXPECT_EQ(blocks({"/kvn/a 1i"}), std::vector<std::string>{"/kvn/a h:1"});
    EXPECT_TRUE(logged("IO021").empty());
}

TEST_F(IoTcp, ClosingWhileAClientSendsStopsCleanly) {
    open();
    const int client = connect_to(port);
    ASSERT_GE(client, 0);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        const std::string text = "/kvn/a 1\n";
        // Sends without pause until told to stop or until the closed connection makes send() fail.
        while (!done && ::send(client, text.data(), text.size(), MSG_NOSIGNAL) >= 0) {
        }
    });
    // Waits for a first packet, so that the close below meets a connection in use and not one
    // still waiting to be accepted.
    ASSERT_TRUE(wait_for([&] { return !received().empty(); }));
    input->tcpgeneric_close_receiver();
    EXPECT_FALSE(input->is_listening());
    EXPECT_LT(connect_to(port), 0) << "nobody listens after closing";
    done = true;
    sender.join();
    ::close(client);
}

TEST_F(IoTcp, ABusyPortOrNoAddressReportsIo021AndANewPortListens) {
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The holder has to be listening before open(), so that the input finds its port taken.
    ASSERT_EQ(::listen(holder, 1), 0);
    open();
    EXPECT_FALSE(input->is_listening());
    EXPECT_EQ(logged("IO021: TCP Generic error opening - port may be in use").size(), 1u);

    const int old_port = port;
    port = free_port();
    config->set_int("/io/tcpgeneric/", "tcpgeneric_port", port);
    // Opening again reads the settings anew, so the changed port takes effect on the same input
    // object.
    input->tcpgeneric_open_receiver();
    EXPECT_TRUE(input->is_listening());
    EXPECT_EQ(input->port(), port);
    EXPECT_EQ(blocks({"/kvn/a 2i"}), std::vector<std::string>{"/kvn/a h:2"});
    ::close(holder);
    // The holder is closed by now, so a refusal shows that the input did not go back to its first
    // port.
    EXPECT_LT(connect_to(old_port), 0);

    config->set_string("/io/tcpgeneric/", "tcpgeneric_bind_address", "no address");
    input->tcpgeneric_open_receiver();
    EXPECT_FALSE(input->is_listening());
    // The count runs over the whole test: one line from the busy port and one from the unusable
    // address.
    EXPECT_EQ(logged("IO021: TCP Generic error opening - port may be in use").size(), 2u);

    config->set_bool("/io/tcpgeneric/", "tcpgeneric_open", false);
    // The address is made valid again, so that only the switch can keep the input from listening.
    config->set_string("/io/tcpgeneric/", "tcpgeneric_bind_address", "127.0.0.1");
    input->tcpgeneric_open_receiver();
    EXPECT_FALSE(input->is_listening()) << "switched off: stays stopped";
}

TEST_F(IoTcp, ConnectionsBeyondTheLimitAreClosedWithOneLine) {
    open();
    std::vector<int> clients;
    for (std::size_t i = 0; i < kvn_tcp_text_listener::max_connections; ++i) {
        clients.push_back(connect_to(port));
        ASSERT_GE(clients.back(), 0);
    }
    // Each accepted connection shows by its block arriving.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const std::string text = "/kvn/c " + std::to_string(i) + "i";
        ::send(clients[i], text.data(), text.size(), MSG_NOSIGNAL);
    }
    // Waits until all the places are taken. An extra client that came earlier could get a place
    // and would not be refused.
    ASSERT_TRUE(wait_for([&] { return received().size() == clients.size(); }));
    for (int extra = 0; extra < 3; ++extra) {
        const int refused = connect_to(port);
        ASSERT_GE(refused, 0) << "the kernel accepts; the input closes it";
        char byte = 0;
        // recv() returns 0 when the other side has closed the connection in order; an accepted
        // connection would leave it waiting.
        EXPECT_EQ(::recv(refused, &byte, 1, 0), 0) << "closed by the input";
        ::close(refused);
    }
    EXPECT_TRUE(wait_for([&] { return !logged("64 connections open").empty(); }));
    // Three clients were refused, yet a single line is logged for them.
    EXPECT_EQ(logged("64 connections open").size(), 1u) << "one line a second at most";
    ::close(clients.front());
    clients.erase(clients.begin());
    // The input notices the closed client in its own time, so each round tries a new connection
    // until one gets its message through. back() has an element to return, as the first packets
    // are still in the list.
    EXPECT_TRUE(wait_for([&] {
        const int again = connect_to(port);
        const std::string text = "/kvn/again 1i";
        ::send(again, text.data(), text.size(), MSG_NOSIGNAL);
        ::close(again);
        const auto got = received();
        return got.back() == "/kvn/again h:1";
    })) << "a place freed takes a new connection";
    for (int client : clients) ::close(client);
}

// Seeded mutations of well-formed blocks: the reader gives no packet or one
// bundle whose message has a /kvn/ address, and never throws in a buffer of
// the OSC packet size.
TEST(IoTcpText, MutatedBlocksGiveNothingOrOneMessage) {
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(116);
    const std::vector<std::string> seeds = {"/kvn/render/opacity 0.5\n", "/kvn/a 3i 2.5d abc", " \t/kvn/b 1\n/kvn/c 2"};
    std::vector<char> buffer(8192);
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[random() % seeds.size()];
        const int changes = 1 + static_cast<int>(random() % 6);
        // Stops once erasing has emptied the text, since the modulo below would then divide by
        // zero.
        for (int c = 0; c < changes && !text.empty(); ++c) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0: text[at] = static_cast<char>(random() % 256); break;
                case 1: text.erase(at, 1); break;
                // The twelve characters are blanks, line ends and parts of numbers, suffixes and
                // addresses, which reach more of the reader's branches than random bytes do.
                case 2: text.insert(at, 1, " \t\r\nid.-+e/0"[random() % 12]); break;
                // Repeats up to seven characters from the start inside the text, which can put a
                // second address in the middle of a block.
                default: text.insert(at, text.substr(0, random() % 8)); break;
            }
        }
        std::size_t size = 0;
        ASSERT_NO_THROW(size = tcp_text_packet(text, buffer.data(), buffer.size(), 7)) << text;
        // Size 0 means the text gave no packet, a valid outcome for a damaged block.
        if (size == 0) continue;
        const std::string described = kvn_test::osc_bundle_text(buffer.data(), size);
        EXPECT_EQ(described.rfind("/kvn/", 0), 0u) << text;
    }
}

}  // namespace
