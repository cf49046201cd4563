// "/kvn/set" over UDP on 127.0.0.1 through the program's OSC object: a
// number plays that patch, numbers outside the list do nothing, "play" with
// a title plays by title, and "info" answers on the reply port.
#include <lo/lo.h>

#include <chrono>
#include <optional>
#include <thread>

#include "net/kvn_loopback_osc.h"
#include "net/kvn_osc_test_fixture.h"
#include "net/osc/kvn_osc.h"

#include "preload/kvn_patchset_fixture.h"

namespace kvn_patchset_test {
namespace {

using namespace std::chrono_literals;

// Each test gets a real kvn_osc over loopback: messages leave through `peer` for the port kvn_osc
// bound, and answers arrive at `replies`, whose port goes into the settings before kvn_osc is
// built. Both waiting helpers keep calling process() themselves, as nothing else here runs frames.
class set_osc_udp_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it is checked
        // here before cfg is dereferenced.
        if (HasFatalFailure()) return;
        (*cfg)->set_bool("/osc/", "receive", true);
        (*cfg)->set_bool("/osc/", "sendingreply", true);
        (*cfg)->set_int("/osc/receiving/", "address", kvn_test::loopback_address_setting);
        (*cfg)->set_int("/osc/receiving/", "port", 0);
        // Both sections name the same socket, so an answer reaches `replies` whichever of the two
        // destinations is used.
        for (const char* section : {"/osc/sending/", "/osc/sendingreply/"}) {
            (*cfg)->set_string(section, "address", "127.0.0.1");
            (*cfg)->set_int(section, "port", replies.port());
        }
        (*cfg)->set_string("/osc/broadcast/", "address", "127.0.0.1");
        // The settings are handed over here, so everything above has to be written first.
        osc = std::make_unique<kvn_osc>(targets, **cfg);
        // Port 0 lets the system choose a free port, so the number to send to is known only from
        // receive_port().
        ASSERT_TRUE(osc->receive_port().has_value());
    }
    void TearDown() override {
        osc.reset();
        patchset_test::TearDown();
    }

    // The callback only adds arguments; the message is created and freed here, after its bytes
    // have been sent.
    void send(const std::function<void(lo_message)>& build) {
        lo_message m = lo_message_new();
        build(m);
        peer.send_to(*osc->receive_port(), kvn_test::serialise(m, "/kvn/set"));
        lo_message_free(m);
    }
    // Frames until a patch was played or the limit passed.
    std::vector<kvn_patch*> pump_for_play(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        // A play ends the wait early, while a case that expects no play costs the whole limit.
        while (services.played.empty() && std::chrono::steady_clock::now() < until) {
            osc->process();
            std::this_thread::sleep_for(2ms);
        }
        // Copied and then cleared, so the next call reports later plays only. After a timeout the
        // result is empty.
        std::vector<kvn_patch*> played = services.played;
        services.played.clear();
        return played;
    }

    // Sends "info" and waits for the answer.
    std::optional<std::vector<char>> ask_info() {
        send([](lo_message m) { lo_message_add_string(m, "info"); });
        std::optional<std::vector<char>> reply;
        const auto until = std::chrono::steady_clock::now() + 2s;
        // The 2 ms wait inside receive() paces this loop, so it needs no sleep. Without an answer
        // in two seconds the optional stays empty.
        while (!reply && std::chrono::steady_clock::now() < until) {
            osc->process();
            reply = replies.receive(2ms);
        }
        return reply;
    }

    kvn_test::loopback_udp_socket replies;
    kvn_test::loopback_udp_socket peer;
    kvn_test::fake_osc_targets targets;
    std::unique_ptr<kvn_osc> osc;
};

TEST_F(set_osc_udp_test, numbers_and_titles_play_and_info_answers) {
    add_movie_patch("A", "a.mp4", 1);
    kvn_patch& b = add_movie_patch("B", "b.mp4", 2);
    kvn_patch& c = add_movie_patch("C", "c.mp4", 3);

    send([](lo_message m) { lo_message_add_int32(m, 2); });
    EXPECT_EQ(pump_for_play(2s), std::vector<kvn_patch*>{&b});
    // Three patches make 1 to 3 the valid numbers, so 0 and 4 are the nearest ones outside on
    // either side.
    for (int outside : {0, 4}) {
        send([outside](lo_message m) { lo_message_add_int32(m, outside); });
        EXPECT_TRUE(pump_for_play(150ms).empty()) << outside;
    }
    send([](lo_message m) {
        lo_message_add_string(m, "play");
        lo_message_add_string(m, "C");
    });
    EXPECT_EQ(pump_for_play(2s), std::vector<kvn_patch*>{&c});

    const std::optional<std::vector<char>> reply = ask_info();
    ASSERT_TRUE(reply.has_value());
    const kvn_test::decoded_bundle bundle = kvn_test::decode_bundle(*reply);
    ASSERT_FALSE(bundle.messages.empty());
    // The bundle may hold other messages; the one examined is the last.
    const kvn_test::decoded_osc_message& answer = bundle.messages.back();
    // The set's four arguments close the reply: position, title, count, titles.
    ASSERT_GE(answer.types.size(), 4u);
    // Two of these four arguments are strings, which is why the title is the last string but one
    // and the list is the last. C was played last, so it is the current title.
    EXPECT_EQ(answer.types.substr(answer.types.size() - 4), "isis");
    ASSERT_GE(answer.strings.size(), 2u);
    EXPECT_EQ(answer.strings[answer.strings.size() - 2], "C");
    EXPECT_EQ(answer.strings.back(), "A,B,C,");
}

// The first row overflows by number, 100 titles of 90 characters plus a comma being 9100 bytes;
// the second does so with a single title of 9000.
TEST_F(set_osc_udp_test, info_past_one_packet_of_titles_is_answered_cut_and_marked) {
    const struct {
        const char* name;
        int patches;
        std::size_t title_length;
    } rows[] = {
        {"100 titles of 90 characters", 100, 90},
        {"one title longer than a packet", 1, 9000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        set().clear();
        std::string all_titles;
        for (int i = 0; i < row.patches; ++i) {
            std::string title = std::to_string(i) + "_";
            // Pads to the exact length: "10_" gets 87 more characters to make 90. The row's length
            // must not be below that of the prefix, as the subtraction is unsigned.
            title += std::string(row.title_length - title.size(), 'T');
            add_movie_patch(title, "a.mp4", i + 1);
            all_titles += title + ",";
        }
        // Playing number 1 makes the first title current, so the reply carries it both as the
        // title and at the head of the list.
        send([](lo_message m) { lo_message_add_int32(m, 1); });
        ASSERT_FALSE(pump_for_play(2s).empty());

        const std::optional<std::vector<char>> reply = ask_info();
        ASSERT_TRUE(reply.has_value()) << "no answer";
        EXPECT_LE(reply->size(), 8192u);
        const kvn_test::decoded_bundle bundle = kvn_test::decode_bundle(*reply);
        ASSERT_FALSE(bundle.messages.empty());
        const kvn_test::decoded_osc_message& answer = bundle.messages.back();
        ASSERT_GE(answer.strings.size(), 2u);
        const std::string& title = answer.strings[answer.strings.size() - 2];
        const std::string& list = answer.strings.back();
        // Without this guard the subtraction below would wrap around for a shorter list.
        ASSERT_GE(list.size(), 3u);
        EXPECT_EQ(list.substr(list.size() - 3), "...") << "marked as cut";
        const std::string kept = list.substr(0, list.size() - 3);
        // Comparing only the kept length proves a prefix, and the trailing comma checked next
        // proves that the cut fell between titles. An empty rest is allowed for when not even the
        // first title fits.
        EXPECT_EQ(all_titles.compare(0, kept.size(), kept), 0) << "whole titles from the first on";
        EXPECT_TRUE(kept.empty() || kept.back() == ',');
        const std::string first_title = all_titles.substr(0, all_titles.find(','));
        // The title may arrive whole. If it differs, it must end in the mark and otherwise match
        // the start of the first title.
        if (title != first_title) {
            ASSERT_GE(title.size(), 3u);
            EXPECT_EQ(title.substr(title.size() - 3), "...");
            EXPECT_EQ(first_title.compare(0, title.size() - 3, title, 0, title.size() - 3), 0);
        }
    }
}

}  // namespace
}  // namespace kvn_patchset_test
