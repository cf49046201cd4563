// liblo's command-line programs as the outside peers: oscsend drives a
// widget and asks it for its value.
#include "kvn_osc_test_fixture.h"

namespace {

using namespace std::chrono_literals;
using kvn_test::osc_fixture;

constexpr const char* peer_slider = "/kvn/osctest/peer";

class OscPeerPrograms : public osc_fixture {};

TEST_F(OscPeerPrograms, OscsendDrivesAWidgetAndGetsItsReply) {
    if (!std::filesystem::exists("/usr/bin/oscsend"))
        GTEST_SKIP() << "liblo-tools is not installed (scripts/setup.sh installs it)";
    start();
    kvn_test::probe_widget& widget = widget_at(peer_slider);
    EXPECT_EQ(kvn_test::run_program(home.root(), "/usr/bin/oscsend",
                                    {"127.0.0.1", std::to_string(port()), peer_slider, "f", "0.75"}),
              0);
    ASSERT_TRUE(pump_until([&] { return !widget.set_values.empty(); }));
    EXPECT_FLOAT_EQ(widget.get_value(), 0.75f);

    // The reply to "info" reaches the fixture's receiver on 127.0.0.1
    // (oscdump would listen on every address of the machine).
    config->set_bool("/osc/", "sendingreply", true);
    EXPECT_EQ(kvn_test::run_program(home.root(), "/usr/bin/oscsend",
                                    {"127.0.0.1", std::to_string(port()), peer_slider, "ss", "MSGID9", "info"}),
              0);
    std::optional<kvn_test::decoded_osc_message> reply;
    pump_until([&] {
        const std::optional<std::vector<char>> packet = replies.receive(1ms);
        if (!packet) return false;
        const kvn_test::decoded_bundle bundle = kvn_test::decode_bundle(*packet);
        if (bundle.messages.empty() || bundle.messages[0].strings.empty() || bundle.messages[0].strings[0] != "MSGID9")
            return false;  // a live sign
        reply = bundle.messages[0];
        return true;
    });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->path, "/kvn/reply");
    EXPECT_EQ(reply->types, "sshf");
    EXPECT_EQ(reply->strings, (std::vector<std::string>{"MSGID9", peer_slider}));
    ASSERT_EQ(reply->floats.size(), 1u);
    EXPECT_FLOAT_EQ(reply->floats[0], 0.75f);
}

}  // namespace
