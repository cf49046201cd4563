// The OSC reply of a keystone grid pivot, built by the program's own reply
// code and decoded with liblo.
#include <gtest/gtest.h>

#include <lo/lo.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "control/kvn_osc_received_message.h"
#include "keystone/kvn_keystone_pivot_fixture.h"
#include "net/osc/kvn_osc_replies.h"
#include "net/osc/kvn_osc_sender.h"
#include "support/kvn_scratch_config.h"

namespace {

using kvn_keystone_test::pivot_test;

// An address with no arguments: argument_count is 0, so the type tag and the values below are mere
// placeholders that the interface demands.
class pivot_osc_query final : public kvn_osc_received_message {
public:
    std::string address() const override { return "/kvn/keystone/element/col/1/row/1"; }
    std::size_t argument_count() const override { return 0; }
    char type_tag(std::size_t) const override { return 's'; }
    double number_value(std::size_t) const override { return 0.0; }
    std::string string_value(std::size_t) const override { return {}; }
};

// Keeps the packets instead of sending them.
class kept_replies final : public kvn_osc_replies {
public:
    explicit kept_replies(kvn_osc_sender& sender) : kvn_osc_replies(sender) {}
    // Copies the bytes, because the buffer belongs to the caller and the packet is decoded only
    // after finish_reply has returned.
    void send_reply(const char* packet, std::size_t size) override { packets.emplace_back(packet, packet + size); }
    std::vector<std::vector<char>> packets;
};

// The decoded message. The colour appears in types as 'i', since its tag is rewritten before
// decoding, and rgba stays 0 if no such argument is found.
struct pivot_reply {
    std::string types;
    std::vector<float> floats;
    std::uint32_t rgba = 0;
};

// Reads a big-endian OSC integer through memcpy, which needs no alignment: the bytes 00 00 00 10
// give 16.
std::uint32_t keystone_osc_u32(const char* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return lo_otoh32(v);
}

// liblo knows no RGBA argument: its tag (checked here) is read as the
// 32-bit integer of the same size.
pivot_reply keystone_osc_decode(std::vector<char> packet) {
    pivot_reply out;
    // An OSC bundle starts with 8 bytes of "#bundle" and an 8 byte time tag; the 4 byte size of
    // the first element follows at 16 and its content at 20.
    const char* message = packet.data() + 20;  // bundle header and element size
    const std::uint32_t size = keystone_osc_u32(packet.data() + 16);
    // Equality also proves that the bundle holds a single message, as a second one would leave
    // bytes over.
    EXPECT_EQ(20 + size, packet.size());
    // lo_strsize counts the terminator and the padding of the address, so this lands on the type
    // tag string. The packet was taken by value, which lets the tag be patched in place.
    char* tags = packet.data() + 20 + lo_strsize(message);
    char* colour_tag = std::strchr(tags, 'r');
    EXPECT_NE(colour_tag, nullptr) << "the colour is an RGBA argument";
    if (colour_tag) *colour_tag = 'i';
    int error = 0;
    lo_message decoded = lo_message_deserialise(packet.data() + 20, size, &error);
    EXPECT_EQ(error, 0);
    if (!decoded) return out;
    out.types = lo_message_get_types(decoded);
    lo_arg** args = lo_message_get_argv(decoded);
    // liblo's arguments are 4-byte aligned while lo_arg (a union with
    // 64-bit members) asks for 8: copy the 32 bits out instead of reading
    // through the union.
    for (std::size_t i = 0; i < out.types.size(); ++i) {
        // liblo has already turned the arguments into host byte order, so the copied bits are
        // usable as they are. The address string and the 64-bit clock are passed over.
        if (out.types[i] == 'f') {
            float value = 0;
            std::memcpy(&value, static_cast<const void*>(args[i]), sizeof value);
            out.floats.push_back(value);
        }
        if (out.types[i] == 'i') std::memcpy(&out.rgba, static_cast<const void*>(args[i]), sizeof out.rgba);
    }
    // The types and argument pointers belong to the message, so everything needed has been copied
    // out by now.
    lo_message_free(decoded);
    return out;
}

class KeystonePivotOsc : public pivot_test {
protected:
    // Builds a new sender and reply set per call, so exactly one packet is expected however often
    // a test asks.
    pivot_reply reply_of(kvn_keystone2pivot& pivot) {
        kvn_test::scratch_config config;
        kvn_osc_sender sender{*config};
        kept_replies replies(sender);
        const pivot_osc_query query;
        kvn_osc_reply& reply = replies.begin_reply(query, "");
        pivot.osc_append_reply(reply);
        replies.finish_reply(reply);
        EXPECT_EQ(replies.packets.size(), 1u);
        return replies.packets.empty() ? pivot_reply{} : keystone_osc_decode(replies.packets.front());
    }
};

TEST_F(KeystonePivotOsc, PositionsThenTheColourClampedToOneByteEach) {
    kvn_keystone2pivot& pivot = grid_pivot();
    pivot.set_position_xy(0.25f, -0.5f);
    pivot.set_z(0.125f);
    pivot.set_uv_position({0.75, 1.0});
    pivot.set_uv({0.5, 1.0});
    pivot.set_color({1.0f, 1.0f, 1.0f, 1.0f});
    const pivot_reply white = reply_of(pivot);
    EXPECT_EQ(white.types, "sh" + std::string(7, 'f') + "i") << "address, clock, seven floats, the colour";
    // These values are exact binary fractions, so the floats can be compared without a tolerance.
    // The order is x, y, z, base position, then uv.
    EXPECT_EQ(white.floats, (std::vector<float>{0.25f, -0.5f, 0.125f, 0.75f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(white.rgba, 0xFFFFFFFFu);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct colour_case {
        kvn_color colour;
        std::uint32_t rgba;
    };
    // Each channel is clamped, multiplied by 255 and truncated: 0.5 gives 127.5 and so 7F, 0.999
    // gives 254.7 and so FE, 0.004 gives 1.02 and so 01. NaN becomes 0 and infinity FF.
    const std::vector<colour_case> cases = {
        {{2.0f, -1.0f, 0.5f, nan}, 0xFF007F00u},  // above 1, below 0, half (truncated), NaN
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0x000000FFu},
        {{std::numeric_limits<float>::infinity(), 0.999f, 0.004f, 0.0f}, 0xFFFE0100u},
    };
    for (const colour_case& c : cases) {
        pivot.set_color(c.colour);
        EXPECT_EQ(reply_of(pivot).rgba, c.rgba) << std::hex << c.rgba;
    }
}

}  // namespace
