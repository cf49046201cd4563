// Simulated events from a line of text, the list index carried by a value,
// and the free readers and senders of the receivers' values.
#include <clocale>

#include "io/kvn_index_range.h"
#include "io/kvn_io_values.h"
#include "kvn_io_test_fixture.h"
#include "support/kvn_test_locale.h"

namespace {

using namespace kvn_io_test;

// Feeds lines of text to the receivers and checks what is forwarded, queued or logged as an error,
// then tests the free functions that turn values into indexes and read or send receiver values. A
// second receiver, "other", stands beside the fixture's "test" so that the name in a text has to
// select one. Forwarding shows at once in services.forwarded, while a last value changes only
// after frame().
class IoSimulate : public io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        other = std::make_unique<test_receiver>(*receivers, "other");
    }
    void TearDown() override {
        // The receiver refers to the receivers object, which the base TearDown destroys, so it has
        // to go before that call.
        other.reset();
        io_test::TearDown();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        // Keeps the text from "simulate" on, so the rows need not repeat what the log puts before
        // it.
        for (const std::string& text : log.texts(wxLOG_Error))
            if (text.find("simulate event:") != std::string::npos) found.push_back(text.substr(text.find("simulate")));
        return found;
    }
    std::unique_ptr<test_receiver> other;
};

TEST_F(IoSimulate, TextsPostEventsOrReportWhyNot) {
    const struct {
        // The words are receiver, keys, value and mode. The name matches whole and in any case; a
        // missing value reads 0, a missing or unknown mode gives 1, and further words are ignored.
        // Commas separate events: an empty piece before a comma is an error, one after the last
        // comma is not, and the good pieces are still posted.
        const char* text;
        std::vector<std::string> posted;
        std::vector<std::string> errors;
    } rows[] = {
        {"test 1/5 0.5", {"test 1/5 value 0.5 raw 0.5 mode 1 source 5"}, {}},
        {"other 0/7 1 decrement", {"other 0/7 value 1 raw 1 mode 3 source 5"}, {}},
        {"other 0/7 1 up", {"other 0/7 value 1 raw 1 mode 1 source 5"}, {}},
        {"TEST 1/5 2 INCREMENT extra", {"test 1/5 value 2 raw 2 mode 2 source 5"}, {}},
        {"Test 1/5", {"test 1/5 value 0 raw 0 mode 1 source 5"}, {}},
        {"\ttest\t1/5\r\n0.25\r\n", {"test 1/5 value 0.25 raw 0.25 mode 1 source 5"}, {}},
        {"test", {}, {"simulate event: not enough arguments"}},
        {"", {}, {"simulate event: not enough arguments"}},
        {"test 1/5 half", {}, {"simulate event: cannot read value"}},
        {"test 1/5 0.5x", {}, {"simulate event: cannot read value"}},
        {"testx 1/5 1", {}, {"simulate event: cannot read receiver testx"}},
        {"tes 1/5 1", {}, {"simulate event: cannot read receiver tes"}},
        {"test five 1", {}, {"simulate event: cannot read event, copy/paste from I/O panel"}},
        {"test 1/5 1, other 0/7 0",
         {"test 1/5 value 1 raw 1 mode 1 source 5", "other 0/7 value 0 raw 0 mode 1 source 5"},
         {}},
        {",test 1/5 1", {"test 1/5 value 1 raw 1 mode 1 source 5"}, {"simulate event: not enough arguments"}},
        {"test 1/5 1,", {"test 1/5 value 1 raw 1 mode 1 source 5"}, {}},
        {"test 1/5 1,,test 1/6 1",
         {"test 1/5 value 1 raw 1 mode 1 source 5", "test 1/6 value 1 raw 1 mode 1 source 5"},
         {"simulate event: not enough arguments"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Both records are emptied for each row, since a row lists only what its own text causes.
        services.forwarded.clear();
        log.clear();
        receivers->simulate_events(row.text, kvn_simulate_origin::program);
        EXPECT_EQ(services.forwarded, row.posted);
        EXPECT_EQ(errors(), row.errors);
    }
}

TEST_F(IoSimulate, APeersTextIsQueuedButNeverForwarded) {
    // The unknown receiver in the second piece is reported without holding back the first, which
    // the next frame applies.
    receivers->simulate_events("test 2/3 0.5, bogus 1/1", kvn_simulate_origin::peer);
    EXPECT_TRUE(services.forwarded.empty());
    EXPECT_EQ(errors(), std::vector<std::string>{"simulate event: cannot read receiver bogus"});
    frame(0);
    EXPECT_FLOAT_EQ(receiver->get_last_value(2, 3), 0.5f);
}

TEST_F(IoSimulate, ValuesAreReadInTheCurrentLocale) {
    const auto& german = kvn_test::german_locale::get();
    if (!german.ok()) GTEST_SKIP() << "no German locale: " << german.problem();
    // Has to stay in scope for both calls below, which read the numbers with a decimal comma.
    const kvn_test::german_numbers_in_force comma(german.folder());
    ASSERT_TRUE(comma.ok());
    // One event: a list of events splits at the comma.
    receivers->simulate_event("test 1/5 0,5", kvn_simulate_origin::program);
    EXPECT_EQ(services.forwarded, std::vector<std::string>{"test 1/5 value 0.5 raw 0.5 mode 1 source 5"});
    // With the comma in force, the point ends the number after 0 and the rest makes the value
    // unreadable, so nothing is posted in its place.
    receivers->simulate_event("test 1/5 0.5", kvn_simulate_origin::program);
    EXPECT_EQ(errors(), std::vector<std::string>{"simulate event: cannot read value"});
}

TEST(IoIndexRange, BothFormsOnTheExamples) {
    const struct {
        // The input value for a range of 10. From 1 up it is a position counted from 1: 3.0 gives
        // index 2, and 12.0 stops at the tenth, index 9. Below 1 it is a share of the range, as
        // 0.55 gives 6; negative values give 0. The one-based result is one higher in each row.
        float x;
        float zero_based;
        float one_based;
    } rows[] = {{0.55f, 6, 7}, {3.0f, 2, 3}, {12.0f, 9, 10}, {-1.0f, 0, 1}, {0.0f, 0, 1}, {0.99f, 10, 11}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        const kvn_io_event zero = index_range_from_value(10, row.x);
        const kvn_io_event one = index_range_from_value_1based(10, row.x);
        EXPECT_EQ(zero.value, row.zero_based);
        EXPECT_EQ(zero.raw_value, row.zero_based);
        EXPECT_EQ(one.value, row.one_based);
        EXPECT_EQ(one.raw_value, row.one_based);
        // The index is carried by value and raw_value alone; mode and source stay 0.
        EXPECT_EQ(zero.mode, 0);
        EXPECT_EQ(zero.source, 0);
    }
}

TEST_F(IoSimulate, ReadersAndSendersOfTheReceivers) {
    EXPECT_EQ(iobase_input_value(nullptr, 1, 1), 0.0);
    EXPECT_EQ(iobase_input_value(receiver.get(), 1, 1), 0.0);  // unknown key pair: -33 reads 0
    receiver->post_event(1, 1, event(2.75f));
    frame(0);
    // 1.9 and 1.2 become the key pair (1, 1), and the stored 2.75 reads as 2.
    EXPECT_EQ(iobase_input_value(receiver.get(), 1.9, 1.2), 2.0);  // keys and value truncated
    // No DMX or MIDI receiver: nothing is read or sent.
    EXPECT_EQ(dmx_input_value(*receivers, 1), 0.0);
    EXPECT_EQ(midi_input_value(*receivers, 0, 1), 0.0);
    EXPECT_FALSE(send_dmx_value(*receivers, 1, 0.5));
    EXPECT_FALSE(send_midi_value(*receivers, 0, 1, 0.5));
    // The motor-fader path sends to the key pair of the line loaded last.
    load_lines({mapline(0, 4, "/kvn/fader", 1), mapline(0, 6, "/kvn/fader", 1)});
    receiver->send_to_address("/kvn/fader", 0.3f);
    // No line has this address, so nothing is added to the sent list.
    receiver->send_to_address("/kvn/none", 0.3f);
    EXPECT_EQ(receiver->sent, (std::vector<test_receiver::record>{{0, 6, 0.3f}}));
}

}  // namespace
