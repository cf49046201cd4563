// The combo box driven over the loopback network: the oscsend program sends
// "select" with texts and numbers to a small receiver that hands them to a
// combo registered under an address; an "info" query is answered with one
// packet on the configured reply port, never to the sender.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "net/kvn_loopback_osc.h"
#include "support/kvn_scratch_config.h"
#include "widgetkinds/kvn_combo_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* combo_address = "/kvn/combonet/choice";

// Joins the combo to real loopback sockets. A datagram from oscsend reaches the receiver, which
// passes it to the registered combo when a test calls dispatch_next; an answer leaves through the
// replier and is read from the replies socket.
class ComboRemote : public kvn_test::combo_test {
protected:
    void SetUp() override {
        kvn_test::combo_test::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before the combo and the registry are used.
        if (HasFatalFailure()) return;
        registry->register_address(combo->self(), combo_address);
        config->set_string("/osc/sendingreply/", "address", "127.0.0.1");
        // The port is known only once the replies socket exists. The replier was constructed
        // before this, so it has to pick up settings written later.
        config->set_int("/osc/sendingreply/", "port", replies.port());
    }

    // oscsend to the receiver with a type string and values; then the
    // receiver takes the datagram. Whether a widget took it.
    bool oscsend(const std::string& types, const std::vector<std::string>& values) {
        // Order of the arguments: host, port, path, type string, then one text per value, which
        // oscsend encodes as the type string says.
        std::vector<std::string> arguments{"127.0.0.1", std::to_string(receiver.port()), combo_address, types};
        arguments.insert(arguments.end(), values.begin(), values.end());
        EXPECT_EQ(kvn_test::run_program(home.root(), KVN_OSCSEND_PATH, arguments), 0);
        const std::optional<bool> taken = receiver.dispatch_next(2s);
        // No value means that nothing arrived in time, false that no widget took the message. The
        // return value merges the two, so this check keeps a lost datagram from passing where a
        // caller expects false.
        EXPECT_TRUE(taken.has_value()) << "nothing arrived from oscsend";
        return taken.value_or(false);
    }
    // The one reply packet on the reply port.
    std::vector<char> one_reply() {
        const auto packet = replies.receive(2s);
        if (!packet) {
            // The ASSERT macros need a function returning void, so the failure is recorded and an
            // empty packet returned.
            ADD_FAILURE() << "no reply on the reply port";
            return {};
        }
        // This wait runs its full 200 ms whenever all is well, so each successful call costs at
        // least that long.
        EXPECT_FALSE(replies.receive(200ms).has_value()) << "a second packet";
        return *packet;
    }

    kvn_test::scratch_config config;
    // Takes the config and is handed to the receiver, so the three members must stay declared in
    // this order.
    kvn_test::loopback_replier replier{*config, 0x100000002};
    kvn_test::loopback_osc_receiver receiver{replier};
    kvn_test::loopback_udp_socket replies;
};

TEST_F(ComboRemote, SelectByExactTextOrByNumberCountedFromOne) {
    struct select_case {
        const char* what;
        std::string types;
        std::vector<std::string> values;
        int selected;
    };
    // The number 4 is past the three entries and, like 0 and -2, leaves the selection on 1. The
    // double 1.9 is cut to 1 and selects the first entry; rounding would give 2, the second.
    const std::vector<select_case> cases = {
        {"exact text", "ss", {"select", "Gamma"}, 2},
        {"exact text of the first", "ss", {"select", "Alpha"}, 0},
        {"text in another case", "ss", {"select", "gamma"}, 1},
        {"text of no entry", "ss", {"select", "Delta"}, 1},
        {"number 1", "i", {"1"}, 0},
        {"number 3", "i", {"3"}, 2},
        {"number 0", "i", {"0"}, 1},
        {"number past the last", "i", {"4"}, 1},
        {"negative number", "i", {"-2"}, 1},
        {"float", "f", {"3.0"}, 2},
        {"double cut down", "d", {"1.9"}, 0},
        {"64-bit integer", "h", {"1"}, 0},
        {"select then a number", "si", {"select", "3"}, 2},
    };
    fill_with({"Alpha", "beta", "Gamma"}, 3);
    for (const select_case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case that finds an entry ends on 1, so a 1 afterwards shows that the message left the
        // selection alone.
        combo->set_selection(1);
        owner->heard.clear();
        EXPECT_TRUE(oscsend(c.types, c.values));
        EXPECT_EQ(combo->get_selection(), c.selected);
        EXPECT_EQ(kinds(), std::vector<float>{1.0f}) << "the target hears every select";
    }
    combo->set_selection(1);
    EXPECT_FALSE(oscsend("s", {"beta"})) << "a lone text is no command";
    EXPECT_EQ(combo->get_selection(), 1);
}

TEST_F(ComboRemote, InfoRepliesOnTheReplyPortWithTheFourArguments) {
    fill_with({"Alpha", "beta", "Gamma"}, 3);
    combo->set_selection(2);
    EXPECT_TRUE(oscsend("s", {"info"}));
    const kvn_test::decoded_reply reply = kvn_test::decode_reply(one_reply());
    EXPECT_EQ(reply.path, "/kvn/reply");
    EXPECT_EQ(reply.types, "shisis");
    // The reply travels under its own path, so its first string names the combo that was asked.
    EXPECT_EQ(reply.strings, (std::vector<std::string>{combo_address, "Gamma", "Alpha,beta,Gamma,"}));
    EXPECT_EQ(reply.int32s, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(combo->get_selection(), 2) << "a query selects nothing";

    // Asked from a socket that listens, the reply still goes to the reply
    // port and nothing comes back to the asker.
    kvn_test::loopback_udp_socket asker;
    lo_message query = lo_message_new();
    lo_message_add_string(query, "info");
    asker.send_to(receiver.port(), kvn_test::serialise(query, combo_address));
    // The message belongs to the test; its serialised bytes have already been sent.
    lo_message_free(query);
    // Comparing with a filled optional rejects both a timeout and a message that no widget took.
    EXPECT_EQ(receiver.dispatch_next(2s), std::optional<bool>(true));
    EXPECT_EQ(kvn_test::decode_reply(one_reply()).int32s, (std::vector<std::int32_t>{2, 3}));
    EXPECT_FALSE(asker.receive(300ms).has_value()) << "the asker got a packet";
}

TEST_F(ComboRemote, AHugeListRepliesInOnePacketEndingInDots) {
    list = std::make_shared<wxArrayString>();
    // Each entry has 18 characters, 19 with its comma, so the whole list would need 57000 bytes.
    for (int i = 0; i < 3000; ++i) list->Add(wxString::Format("entry number %05d", i));
    combo->set_choices(list);
    combo->set_visible_rows(10);
    combo->set_selection(2999);
    EXPECT_TRUE(oscsend("s", {"info"}));
    const std::vector<char> packet = one_reply();
    EXPECT_LE(packet.size(), kvn_osc_max_packet_size);
    const kvn_test::decoded_reply reply = kvn_test::decode_reply(packet);
    EXPECT_EQ(reply.int32s, (std::vector<std::int32_t>{2999, 3000}));
    // The last entry is beyond the cut, yet its index and text are reported in full: the cut
    // touches only the list.
    EXPECT_EQ(reply.strings.at(1), "entry number 02999");
    const std::string& cut = reply.strings.back();
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(0, 19), "entry number 00000,");
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // 19 bytes for an entry and 8 to spare: the packet must come within 27 bytes of the limit.
    EXPECT_GT(packet.size(), kvn_osc_max_packet_size - 19 - 8) << "room for one more entry was left";
}

}  // namespace
