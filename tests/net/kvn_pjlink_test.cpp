// The projector-link client against scripted projectors on 127.0.0.1:
// the bytes each command puts on the wire, the authentication digest, the
// log lines (never the secret), and the cases that make no connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kvn_scripted_tcp_peer.h"
#include "net/kvn_pjlink.h"
#include "support/kvn_test_env.h"

namespace {

using client_operation = bool (kvn_pjlink::*)();

// Drives kvn_pjlink through its public calls against local TCP peers that play the projector, and
// compares the bytes they received, the result of each command and the log. A scripted case builds
// the peer with its greeting and answer, points the client at the peer's port with set_target(),
// runs a command and then calls finish() for the received texts. A "PJLINK 0" greeting leads to a
// bare command, a "PJLINK 1" greeting to one with a digest in front. Cases where no connection may
// come use a plain listener.
const std::string open_greeting = "PJLINK 0\r";
// The random number at the end goes into the MD5 together with the secret, so changing it changes
// the digests expected below.
const std::string challenge_greeting = "PJLINK 1 498e4a67\r";

// What the projector receives for each operation, with and without an
// authentication request in its greeting.
TEST(kvn_pjlink, each_command_reaches_the_projector_exactly) {
    struct command_case {
        const char* name;
        const std::string& greeting;
        const char* secret;
        client_operation operation;
        const char* expected;
    };
    const command_case cases[] = {
        {"power_on", open_greeting, "secret", &kvn_pjlink::power_on, "%1POWR 1\r"},
        {"power_off", open_greeting, "secret", &kvn_pjlink::power_off, "%1POWR 0\r"},
        {"avmute_on", open_greeting, "secret", &kvn_pjlink::avmute_on, "%1AVMT 31\r"},
        {"avmute_off", open_greeting, "secret", &kvn_pjlink::avmute_off, "%1AVMT 30\r"},
        {"vmute_on", open_greeting, "secret", &kvn_pjlink::vmute_on, "%1AVMT 11\r"},
        {"vmute_off", open_greeting, "secret", &kvn_pjlink::vmute_off, "%1AVMT 10\r"},
        // The protocol's published example: MD5 of random number + secret.
        {"published example", challenge_greeting, "JBMIAProjectorLink", &kvn_pjlink::power_off,
         "5d8409bc1c3fa39749434aa3a5c38682%1POWR 0\r"},
        // No secret: the random number alone is hashed.
        {"empty secret", challenge_greeting, "", &kvn_pjlink::vmute_on, "2bc18ce1cd4c3271b8d064318407990f%1AVMT 11\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The AVMT rows get this POWR answer too and must still succeed, so an answer that names
        // another command does not count as a failure.
        kvn_test::scripted_tcp_peer projector(c.greeting, "%1POWR=OK\r");
        kvn_pjlink client;
        client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, c.secret);
        // The outer parentheses are needed, because a call binds tighter than the .* operator.
        EXPECT_TRUE((client.*c.operation)());
        EXPECT_EQ(projector.finish(), std::vector<std::string>{c.expected});
    }
}

TEST(kvn_pjlink, logs_each_step_but_never_the_secret) {
    kvn_test::log_recorder log;
    kvn_test::scripted_tcp_peer projector(challenge_greeting, "%1POWR=ERRA\r");
    kvn_pjlink client;
    const std::string secret = "JBMIAProjectorLink";
    client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, secret);
    EXPECT_FALSE(client.power_off()) << "a refused authentication fails the command";
    projector.finish();

    const std::string address = "127.0.0.1:" + std::to_string(projector.port());
    // The whole log in order, so an extra or missing line fails as well. On the wire the digest
    // stands directly before "%1"; the log text puts a slash between them.
    const std::vector<std::string> expected = {
        "kvn_pjlink: connection established " + address,
        "kvn_pjlink: received response:PJLINK 1 498e4a67\r",
        "kvn_pjlink: sending command:5d8409bc1c3fa39749434aa3a5c38682/%1POWR 0\r",
        "kvn_pjlink: received response:%1POWR=ERRA\r",
        "kvn_pjlink: wrong password, authentication refused by " + address,
    };
    EXPECT_EQ(log.texts(wxLOG_Message), expected);
    // Looks at records of every level, not only the messages compared above.
    for (const auto& record : log.records()) EXPECT_EQ(record.text.find(secret), std::string::npos) << record.text;
}

// The projector's answer to a command sent: a wrong password ("ERRA", in
// either of its forms) fails the command; an accepted one does not.
TEST(kvn_pjlink, wrong_password_answer_fails_the_command) {
    struct answer_case {
        const char* answer;
        client_operation operation;
        bool succeeds;
    };
    const answer_case cases[] = {
        {"%1POWR=OK\r", &kvn_pjlink::power_off, true},    {"%1POWR=ERRA\r", &kvn_pjlink::power_off, false},
        {"PJLINK ERRA\r", &kvn_pjlink::power_off, false}, {"PJLINK ERRA\r", &kvn_pjlink::power_on, false},
        {"%1AVMT=ERRA\r", &kvn_pjlink::avmute_on, false}, {"%1AVMT=OK\r", &kvn_pjlink::avmute_on, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        kvn_test::scripted_tcp_peer projector(challenge_greeting, c.answer);
        kvn_pjlink client;
        // The peer sends its scripted answer whatever digest arrives, so the answer alone decides
        // the outcome, not this secret.
        client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, "wrong");
        EXPECT_EQ((client.*c.operation)(), c.succeeds);
        projector.finish();
    }
}

TEST(kvn_pjlink, command_without_authentication_logs_its_percent_sign_once) {
    kvn_test::log_recorder log;
    kvn_test::scripted_tcp_peer projector(open_greeting, "%1AVMT=OK\r");
    kvn_pjlink client;
    client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, "");
    EXPECT_TRUE(client.avmute_on());
    projector.finish();
    const auto texts = log.texts(wxLOG_Message);
    // Connection, greeting, command and answer make four lines, which puts the command at index 2.
    // With no digest, nothing stands before the slash.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "kvn_pjlink: sending command:/%1AVMT 31\r");
}

TEST(kvn_pjlink, every_command_opens_a_connection_of_its_own) {
    kvn_test::scripted_tcp_peer projector(open_greeting, "%1POWR=OK\r", 2);
    kvn_pjlink client;
    client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, "");
    EXPECT_TRUE(client.power_on());
    EXPECT_TRUE(client.avmute_off());
    // Two separate texts, in the order of the calls, where a shared connection would not show one
    // for each command.
    EXPECT_EQ(projector.finish(), (std::vector<std::string>{"%1POWR 1\r", "%1AVMT 30\r"}));
}

TEST(kvn_pjlink, other_protocol_kinds_send_no_power_commands_but_still_mute) {
    {
        kvn_test::loopback_listener projector;
        kvn_pjlink client;
        // Here 3 is a kind other than protocol_pjlink. The listener is asked after both power
        // calls, so a connection from either would show.
        client.set_target("127.0.0.1", projector.port(), 3, "");
        EXPECT_FALSE(client.power_off());
        EXPECT_FALSE(client.power_on());
        EXPECT_FALSE(projector.connection_pending(200));
    }
    kvn_test::scripted_tcp_peer projector(open_greeting, "%1AVMT=OK\r");
    kvn_pjlink client;
    client.set_target("127.0.0.1", projector.port(), 3, "");
    EXPECT_TRUE(client.vmute_on());
    EXPECT_EQ(projector.finish(), std::vector<std::string>{"%1AVMT 11\r"});
}

TEST(kvn_pjlink, an_unused_client_opens_no_connection) {
    kvn_test::loopback_listener projector;
    {
        // The inner block ends the client before the check, so its destructor is covered along
        // with its constructor and set_target().
        kvn_pjlink client;
        client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, "secret");
    }
    EXPECT_FALSE(projector.connection_pending(200));
}

// A projector that resets the connection at once: the command cannot be
// sent, and the client says so instead of reporting success. A slow client
// may only look at its connection after the reset arrived; then it reports
// that it could not connect, which is as true.
TEST(kvn_pjlink, a_connection_reset_before_the_command_fails_it) {
    kvn_test::loopback_listener projector;
    std::thread reset([&projector] {
        // Waits at most 5 s, so the thread ends and join() returns even if the client does not
        // connect.
        pollfd ready{projector.fd(), POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) return;
        const int peer = ::accept(projector.fd(), nullptr, nullptr);
        // Lingering switched on with a time of zero makes close() reset the connection instead of
        // ending it in the normal way. No greeting is sent before that.
        const linger abort{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(peer);
    });
    kvn_test::log_recorder log;
    kvn_pjlink client;
    client.set_target("127.0.0.1", projector.port(), kvn_pjlink::protocol_pjlink, "");
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that is not joined,
    // which ends the whole program. The thread also uses projector, which must outlive it.
    EXPECT_FALSE(client.power_on());
    reset.join();
    const auto texts = log.texts(wxLOG_Message);
    ASSERT_FALSE(texts.empty());
    EXPECT_THAT(texts.back(), testing::AnyOf(testing::Eq("kvn_pjlink: could not send command"),
                                             testing::Eq("kvn_pjlink: could not connect")));
}

TEST(kvn_pjlink, a_refused_or_unresolvable_target_reports_could_not_connect) {
    int closed_port;
    {
        // Binding a listener finds a port number, and the end of the block closes it, so nothing
        // should be listening there when the client tries.
        kvn_test::loopback_listener gone;  // a port that was free a moment ago
        closed_port = gone.port();
    }
    for (const auto& [host, port] : std::vector<std::pair<std::string, int>>{
             {"127.0.0.1", closed_port}, {"", kvn_pjlink::default_port}, {"127.0.0.1", 0}}) {
        SCOPED_TRACE(host + ":" + std::to_string(port));
        // A new recorder for each target, so the exact comparison below sees one line and would
        // also catch a "connection established" before it.
        kvn_test::log_recorder log;
        kvn_pjlink client;
        client.set_target(host, port, kvn_pjlink::protocol_pjlink, "");
        EXPECT_FALSE(client.power_on());
        EXPECT_EQ(log.texts(wxLOG_Message), std::vector<std::string>{"kvn_pjlink: could not connect"});
    }
}

}  // namespace
