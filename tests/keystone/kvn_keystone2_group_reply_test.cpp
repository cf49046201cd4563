// The keystone editor's group reply with more names than one reply packet
// holds: every group keeps its four values, the texts are cut with "..."
// and the packet stays within its size.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "control/kvn_osc_reply.h"
#include "control/kvn_osc_reply_cut.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_element_fixture.h"

namespace {

using kvn_test::keystone_element_test;

// Keeps the arguments and counts the bytes an OSC message of them takes:
// the data and the type tag string (",iisi..." padded to four).
class group_reply_sizer : public kvn_osc_reply {
public:
    void append_float(float /*value*/) override { add('f', 4); }
    void append_string(const std::string& text) override {
        strings.push_back(text);
        add('s', osc_reply_string_size(text.size()));
    }
    void append_int32(std::int32_t value) override {
        ints.push_back(value);
        add('i', 4);
    }
    void append_bool(bool /*value*/) override { add('T', 0); }
    void append_rgba(std::uint32_t /*value*/) override { add('r', 4); }
    void begin_array() override { add('[', 0); }
    void end_array() override { add(']', 0); }
    std::size_t packet_size() const override { return data + osc_reply_string_size(tags.size() + 1); }

    std::vector<std::string> strings;
    std::vector<std::int32_t> ints;

private:
    void add(char tag, std::size_t bytes) {
        tags += tag;
        data += bytes;
    }
    std::string tags;
    std::size_t data = 0;
};

class KeystoneGroupReply : public keystone_element_test {};

TEST_F(KeystoneGroupReply, LongNameListsAreCutToOnePacket) {
    // Four groups of 20 elements with 150-character names: about 12 KB of
    // names; the last element of the last group, selected, has a name
    // longer than a packet.
    std::vector<std::vector<kvn_wptr<kvn_keystone2element>>> groups(4);
    std::set<const kvn_keystone2element*> selected;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int i = 0; i < 20; ++i) {
            kvn_keystone2element& element = make_element();
            element.keystone_element_name = wxString(static_cast<wxChar>('a' + g), 150) << i;
            groups[g].emplace_back(&element);
        }
    }
    kvn_keystone2element& selected_element = *groups[3].back().get();
    selected_element.keystone_element_name = wxString('x', 9000);
    selected.insert(&selected_element);

    group_reply_sizer reply;
    for (const auto& group : groups) kvn_keystone2::append_group_reply(group, selected, reply);

    EXPECT_LE(reply.packet_size(), kvn_osc_max_packet_size);
    ASSERT_EQ(reply.ints.size(), 8u);
    ASSERT_EQ(reply.strings.size(), 8u);
    EXPECT_EQ(reply.ints[0], -1);
    EXPECT_EQ(reply.ints[1], 20);  // the group's size, uncut
    EXPECT_EQ(reply.ints[6], 20);  // the selected element's place
    EXPECT_EQ(reply.ints[7], 20);
    // The first groups fit whole.
    EXPECT_TRUE(reply.strings[1].starts_with(std::string(150, 'a') + "0,"));
    EXPECT_TRUE(reply.strings[1].ends_with(std::string(150, 'a') + "19,"));
    // The third group's list ends after its last whole name that fits.
    EXPECT_TRUE(reply.strings[5].starts_with(std::string(150, 'c') + "0,"));
    EXPECT_TRUE(reply.strings[5].ends_with(",..."));
    // The last group still has its four values, its texts cut.
    EXPECT_TRUE(reply.strings[6].ends_with("..."));
    EXPECT_LT(reply.strings[6].size(), 9000u);
    EXPECT_TRUE(reply.strings[7].ends_with("..."));
}

TEST_F(KeystoneGroupReply, ListsThatFitStayWhole) {
    kvn_keystone2element& s1 = make_element();
    kvn_keystone2element& s2 = make_element();
    s1.keystone_element_name = "S1";
    s2.keystone_element_name = "S2";
    const std::vector<kvn_wptr<kvn_keystone2element>> group{kvn_wptr<kvn_keystone2element>(&s1),
                                                            kvn_wptr<kvn_keystone2element>(&s2)};
    group_reply_sizer reply;
    kvn_keystone2::append_group_reply(group, {&s1}, reply);
    kvn_keystone2::append_group_reply({}, {&s1}, reply);
    EXPECT_EQ(reply.ints, (std::vector<std::int32_t>{1, 2, -1, 0}));
    EXPECT_EQ(reply.strings, (std::vector<std::string>{"S1", "S1,S2,", "", ""}));
}

}  // namespace
