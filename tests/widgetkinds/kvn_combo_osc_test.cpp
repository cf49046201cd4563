// The combo box over OSC: "select" with a text, numbers counted from 1, and
// the "info" reply, whose list is cut to fit one packet.
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kvn_combo_fixture.h"
#include "widgets/kvn_lo_osc_fakes.h"

namespace {

// Adds nothing to the shared fixture but a suite name. Its test hands each message straight to
// osc_message, with no network in between.
class ComboOsc : public kvn_test::combo_test {};

TEST_F(ComboOsc, SelectByTextOrNumberAlwaysTellsTheTarget) {
    struct osc_case {
        const char* what;
        std::function<void(lo_message)> build;
        int selected;
        bool handled;
    };
    // Numbers count from 1 while get_selection counts from 0, so 3 gives 2 and the float 2.0 gives
    // 1. "gamma" and the number 0 match no entry: the selection stays, yet the message counts as
    // handled.
    const std::vector<osc_case> cases = {
        {"select exact text",
         [](lo_message m) {
             lo_message_add_string(m, "select");
             lo_message_add_string(m, "Gamma");
         },
         2, true},
        {"select other case",
         [](lo_message m) {
             lo_message_add_string(m, "select");
             lo_message_add_string(m, "gamma");
         },
         0, true},
        {"number 3", [](lo_message m) { lo_message_add_int32(m, 3); }, 2, true},
        {"float 2", [](lo_message m) { lo_message_add_float(m, 2.0f); }, 1, true},
        {"number 0", [](lo_message m) { lo_message_add_int32(m, 0); }, 0, true},
        {"select then number",
         [](lo_message m) {
             lo_message_add_string(m, "select");
             lo_message_add_int32(m, 2);
         },
         1, true},
        {"other text", [](lo_message m) { lo_message_add_string(m, "beta"); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The refill must put the selection back on the first entry: "select other case" expects 0
        // right after a case that ended on 2.
        fill_with({"Alpha", "beta", "Gamma"}, 3);
        owner->heard.clear();
        kvn_test::lo_received_message message("/kvn/combo", c.build);
        EXPECT_EQ(combo->osc_message(message, ""), c.handled);
        EXPECT_EQ(combo->get_selection(), c.selected);
        // A handled message tells the target exactly once, even when the selection did not change.
        EXPECT_EQ(kinds(), c.handled ? std::vector<float>{1.0f} : std::vector<float>{});
    }
    // With an id string the first argument is the id.
    kvn_test::lo_received_message with_id("/kvn/combo", [](lo_message m) {
        lo_message_add_string(m, "id-1");
        lo_message_add_int32(m, 2);
    });
    // The last case left the selection on 0, so the 1 below can only come from the number behind
    // the id.
    EXPECT_TRUE(combo->osc_message(with_id, "id-1"));
    EXPECT_EQ(combo->get_selection(), 1);
}

class ComboReply : public kvn_test::combo_test {
protected:
    kvn_test::decoded_reply info() {
        kvn_test::lo_replier replier(0x100000002);
        kvn_test::lo_received_message query("/kvn/combo", [](lo_message m) { lo_message_add_string(m, "info"); });
        kvn_osc_reply& reply = replier.begin_reply(query, "");
        combo->osc_append_reply(reply);
        replier.finish_reply(reply);
        // Set as a side effect, so a test has to call info() before it reads size.
        size = replier.sent.at(0).size();
        return kvn_test::decode_reply(replier.sent.at(0));
    }
    std::size_t size = 0;
};

TEST_F(ComboReply, ListsSelectionTextCountAndEveryEntryWithAComma) {
    kvn_test::decoded_reply empty = info();
    // Without choices the reply keeps its full shape, with zeros and an empty list. The h is a
    // 64-bit integer and so is not among the int32s.
    EXPECT_EQ(empty.types, "shisis");
    EXPECT_EQ(empty.int32s, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(empty.strings.back(), "");

    fill_with({"Ein", "Zwei \xc3\xa4"}, 2);
    combo->set_selection(1);
    kvn_test::decoded_reply two = info();
    // The selection is reported counted from 0, unlike the numbers that select.
    EXPECT_EQ(two.int32s, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(two.strings[1], "Zwei \xc3\xa4");
    EXPECT_EQ(two.strings.back(), "Ein,Zwei \xc3\xa4,");
}

TEST_F(ComboReply, ALongListIsCutAfterTheLastWholeEntryThatFitsOnePacket) {
    struct cut_case {
        int entries;
        std::size_t length;  // of each entry
    };
    // The single entry of 9000 characters does not fit at all, so its list is the bare "..." with
    // no whole entry before it.
    for (const auto& c : std::vector<cut_case>{{300, 40}, {2000, 5}, {1, 9000}}) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries of " << c.length);
        list = std::make_shared<wxArrayString>();
        for (int i = 0; i < c.entries; ++i) {
            std::string text(c.length, 'x');
            // Overwrites as many characters as the number has digits, so entry 12 of length 5 is
            // "12xxx". The length must stay equal for the division below; 1999, the largest index,
            // still fits into 5.
            text.replace(0, std::to_string(i).size(), std::to_string(i));
            list->Add(wxString::FromUTF8(text));
        }
        combo->set_choices(list);
        kvn_test::decoded_reply reply = info();
        EXPECT_LE(size, kvn_osc_max_packet_size);
        EXPECT_EQ(reply.int32s.at(1), c.entries);  // the full count
        const std::string& cut = reply.strings.back();
        // The substr below would start out of range on a shorter text.
        ASSERT_GE(cut.size(), 3u);
        EXPECT_EQ(cut.substr(cut.size() - 3), "...");
        // The 1 is the comma behind each entry: 40 characters take 41 bytes.
        const std::size_t whole = (cut.size() - 3) / (c.length + 1);
        EXPECT_EQ((cut.size() - 3) % (c.length + 1), 0u);  // whole entries only
        // One more entry would not have fitted.
        EXPECT_GT(size + c.length + 1 + 8, kvn_osc_max_packet_size) << whole << " entries kept";
    }
}

}  // namespace
