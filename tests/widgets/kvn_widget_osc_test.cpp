// A widget's handling of the OSC messages routed to it: numeric arguments
// set its value, "info" is answered with a reply whose bytes are decoded
// with liblo, and a message with an identifier but no command is noted.
#include <gtest/gtest.h>

#include <lo/lo.h>

#include <algorithm>
#include <functional>
#include <string>

#include "control/kvn_osc_received_message.h"
#include "kvn_lo_osc_fakes.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"

using kvn_test::decode_reply;
using kvn_test::lo_received_message;
using kvn_test::lo_replier;
using kvn_test::probe_widget;

namespace {

constexpr const char* opacity = "/kvn/layer/1/opacity";
// The replies carry this number twice, as the bundle's time tag and as a 64-bit argument. Its
// upper and lower 32 bits differ, so exchanged halves would not compare equal.
constexpr std::int64_t frame_clock = 0x0000000500000020LL;

// The log recorder is in place for the whole test, so notes are counted from the first message on.
// The replier keeps what was sent, which lets a test also prove that nothing was answered.
class WidgetOsc : public ::testing::Test {
protected:
    probe_widget widget{2};
    lo_replier replier{frame_clock};
    kvn_test::log_recorder log;

    // Compares whole lines at message level, so a note with other wording or another log level is
    // not counted.
    int io018_notes() const {
        const auto lines = log.texts(wxLOG_Message);
        return static_cast<int>(
            std::count(lines.begin(), lines.end(), "IO018: OSC message received with idstring but no command"));
    }
};

TEST_F(WidgetOsc, NumericArgumentsSetTheValue) {
    using build = std::function<void(lo_message)>;
    // The identifier is handed over separately but is also the first argument, as a string or a
    // number. With identifier "7" the arguments 7 and 0 set the value to 0, not to 7 clamped to 1.
    // Without an identifier the first argument is the value and later ones are ignored, so 0.1 and
    // 0.9 give 0.1. Numbers are clamped to the range, 3 to 1 and -2 to 0, while strings and
    // booleans are not converted.
    const struct {
        const char* id;
        build arguments;
        bool handled;
        float value;  // after the message; 0.5 before
    } rows[] = {
        {"", [](lo_message m) { lo_message_add_float(m, 0.25f); }, true, 0.25f},
        {"", [](lo_message m) { lo_message_add_double(m, 0.75); }, true, 0.75f},
        {"", [](lo_message m) { lo_message_add_int32(m, 3); }, true, 1.0f},  // clamped
        {"", [](lo_message m) { lo_message_add_int64(m, 0); }, true, 0.0f},
        {"", [](lo_message m) { lo_message_add_float(m, -2.0f); }, true, 0.0f},
        {"",
         [](lo_message m) {
             lo_message_add_float(m, 0.1f);
             lo_message_add_float(m, 0.9f);
         },
         true, 0.1f},
        {"", [](lo_message m) { lo_message_add_string(m, "0.3"); }, false, 0.5f},
        {"", [](lo_message m) { lo_message_add_true(m); }, false, 0.5f},
        {"", [](lo_message) {}, false, 0.5f},
        {"7",
         [](lo_message m) {
             lo_message_add_string(m, "7");
             lo_message_add_float(m, 0.8f);
         },
         true, 0.8f},
        {"7",
         [](lo_message m) {
             lo_message_add_int32(m, 7);
             lo_message_add_int32(m, 0);
         },
         true, 0.0f},
        {"7",
         [](lo_message m) {
             lo_message_add_string(m, "7");
             lo_message_add_string(m, "x");
         },
         false, 0.5f},
    };
    for (const auto& r : rows) {
        // Starting each row from 0.5 shows whether an unhandled message left the value alone, and
        // keeps the result of the row before out of this one.
        widget.setValue(0.5f);
        const lo_received_message message(opacity, r.arguments, &replier);
        EXPECT_EQ(widget.receive_osc(message, r.id), r.handled) << "row with " << message.argument_count() << " args";
        EXPECT_FLOAT_EQ(widget.get_value(), r.value);
    }
    EXPECT_TRUE(replier.sent.empty());
    // The rows with an identifier all have a second argument. Even the one that isn't understood,
    // "x", counts as a command here, so nothing is noted.
    EXPECT_EQ(io018_notes(), 0);
}

TEST_F(WidgetOsc, IdentifierWithoutCommandIsNotedAndChangesNothing) {
    widget.setValue(0.5f);
    const lo_received_message message(
        opacity, [](lo_message m) { lo_message_add_string(m, "41"); }, &replier);
    // The only argument is the identifier itself. It must not be taken for a value: the message
    // counts as not handled, the value stays and one note is logged.
    EXPECT_FALSE(widget.receive_osc(message, "41"));
    EXPECT_FLOAT_EQ(widget.get_value(), 0.5f);
    EXPECT_EQ(io018_notes(), 1);
    EXPECT_TRUE(replier.sent.empty());
}

TEST_F(WidgetOsc, InfoIsAnsweredWithTheValue) {
    widget.setValue(0.625f);
    // The reply holds the identifier if there was one, then the path, the clock as a 64-bit
    // integer and the value as a float. That makes "sshf" with an identifier and "shf" without.
    const struct {
        const char* id;
        const char* types;
        std::vector<std::string> strings;
    } rows[] = {
        {"req-9", "sshf", {"req-9", opacity}},
        {"", "shf", {opacity}},
    };
    for (const auto& r : rows) {
        // The replier is shared by the rows, so it is emptied for the count of one below to refer
        // to this message alone.
        replier.sent.clear();
        const std::string id = r.id;
        const lo_received_message message(
            opacity,
            [&](lo_message m) {
                if (!id.empty()) lo_message_add_string(m, id.c_str());
                lo_message_add_string(m, "info");
            },
            &replier);
        EXPECT_TRUE(widget.receive_osc(message, id));
        ASSERT_EQ(replier.sent.size(), 1u);
        const auto reply = decode_reply(replier.sent[0]);
        EXPECT_EQ(reply.time_tag, static_cast<std::uint64_t>(frame_clock));
        EXPECT_EQ(reply.path, "/kvn/reply");
        EXPECT_EQ(reply.types, r.types);
        EXPECT_EQ(reply.strings, r.strings);
        EXPECT_EQ(reply.int64s, std::vector<std::int64_t>{frame_clock});
        // 0.625 is five eighths and exact as a float, so it can be compared for equality after
        // being encoded and decoded.
        EXPECT_EQ(reply.floats, std::vector<float>{0.625f});
    }
    EXPECT_FLOAT_EQ(widget.get_value(), 0.625f) << "a query changes nothing";
}

TEST_F(WidgetOsc, InfoWithoutReplyChannelFailsLoudly) {
    // No replier is passed here. The query then throws instead of returning false, so a caller
    // can't mistake it for a message that wasn't understood.
    const lo_received_message message(opacity, [](lo_message m) { lo_message_add_string(m, "info"); });
    EXPECT_EQ(kvn_test::runtime_error_text([&] { widget.receive_osc(message, ""); }),
              "kvn_widget::receive_osc: no OSC reply channel");
}

TEST(OscArguments, NumbersAndTheirTypes) {
    const lo_received_message message("/x", [](lo_message m) {
        lo_message_add_int32(m, -4);
        // Needs more than 32 bits, so a conversion by way of a 32-bit integer would lose it, while
        // a double still holds it exactly.
        lo_message_add_int64(m, 1LL << 40);
        lo_message_add_float(m, 0.5f);
        lo_message_add_double(m, 2.25);
        lo_message_add_string(m, "info");
    });
    const double expected[] = {-4.0, static_cast<double>(1LL << 40), 0.5, 2.25};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(osc_arg_is_number(message, i)) << i;
        EXPECT_EQ(osc_arg_as_double(message, i), expected[i]) << i;
    }
    EXPECT_FALSE(osc_arg_is_number(message, 4));
    // Asking for a number where a string stands throws, so callers have to check with
    // osc_arg_is_number first.
    EXPECT_EQ(kvn_test::runtime_error_text([&] { osc_arg_as_double(message, 4); }), "wrong argument type");
    EXPECT_TRUE(osc_arg_is_string(message, 4, "info"));
    // The text must match as a whole; a beginning such as "inf" is not enough. At index 0 stands
    // an integer, which is answered with false and not with an exception.
    EXPECT_FALSE(osc_arg_is_string(message, 4, "inf"));
    EXPECT_FALSE(osc_arg_is_string(message, 0, "info"));
}

}  // namespace
