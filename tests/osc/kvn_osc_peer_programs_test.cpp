// liblo's command-line programs as the outside peers: oscsend drives a
// widget, oscdump sees the reply to "info".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "kvn_osc_test_fixture.h"

// Runs OSC both ways against separate liblo processes. oscsend's datagram has to change the value
// of a widget that the fixture supplies. An "info" message to the same widget then has to bring a
// reply to an oscdump process, whose output goes to a file the test polls. Both waits go through
// pump_until, and the reply carries the value set in the first half, so the two halves depend on
// their order.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

constexpr const char* peer_slider = "/kvn/osctest/peer";

// A port that was free a moment ago.
int free_udp_port() {
    // The probe is a local and gone on return, since oscdump has to bind the same number itself.
    kvn_test::loopback_udp_socket probe;
    return probe.port();
}

class OscPeerPrograms : public osc_fixture {};

TEST_F(OscPeerPrograms, OscsendDrivesAWidgetAndOscdumpSeesTheReply) {
    if (!std::filesystem::exists("/usr/bin/oscsend") || !std::filesystem::exists("/usr/bin/oscdump"))
        GTEST_SKIP() << "liblo-tools is not installed (scripts/setup.sh installs it)";
    start();
    kvn_test::probe_widget& widget = widget_at(peer_slider);
    EXPECT_EQ(kvn_test::run_program(home.root(), "/usr/bin/oscsend",
                                    {"127.0.0.1", std::to_string(port()), peer_slider, "f", "0.75"}),
              0);
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_FLOAT_EQ(widget.get_value(), 0.75f);

    // oscdump on the reply port, its lines into a file.
    const int dump_port = free_udp_port();
    // The reply port set here has to be the one oscdump is started with below, or the file stays
    // empty.
    config->set_bool("/osc/", "sendingreply", true);
    config->set_int("/osc/sendingreply/", "port", dump_port);
    const std::filesystem::path out = home.root() / "oscdump.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string port_text = std::to_string(dump_port);
    // The -L option makes oscdump write line by line even into a file; otherwise a reply could sit
    // in its buffer while the test polls.
    char* argv[] = {const_cast<char*>("oscdump"), const_cast<char*>("-L"), const_cast<char*>(port_text.c_str()),
                    nullptr};
    pid_t dump = -1;
    ASSERT_EQ(posix_spawn(&dump, "/usr/bin/oscdump", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(300ms);  // oscdump binds its port

    send_lo(peer_slider, [](lo_message m) {
        lo_message_add_string(m, "MSGID9");
        lo_message_add_string(m, "info");
    });
    // The result is kept rather than asserted at once, so that oscdump is ended and reaped before
    // a failed assertion leaves the test.
    const bool seen = pump_until([&] { return kvn_test::read_file(out).find("/kvn/reply") != std::string::npos; });
    ::kill(dump, SIGTERM);
    ::waitpid(dump, nullptr, 0);
    ASSERT_TRUE(seen) << kvn_test::read_file(out);
    const std::string line = kvn_test::read_file(out);
    // The type string sshf stands for two strings, a 64-bit integer and a float; the float is the
    // 0.75 that oscsend set.
    EXPECT_NE(line.find("/kvn/reply sshf \"MSGID9\" \"/kvn/osctest/peer\" 1000 0.75"), std::string::npos) << line;
}

}  // namespace
