// The DMX receiver on its own: universes handed in as a transport would,
// the events they post, the key texts and the output universes.
#include <cmath>
#include <limits>
#include <sstream>

#include "net/dmx/kvn_dmx_test_fixture.h"

namespace {

using kvn_dmx_test::dmx_test;
using kvn_dmx_test::universe;
using kvn_io_test::mapline;

// An event as the recording services write it.
std::string event_text(const std::string& keys, float value, float raw) {
    // A stream writes a float with six significant digits by default, so the expected texts fix
    // values only to that precision: 0.99609375 becomes 0.996094.
    std::ostringstream text;
    text << "dmx " << keys << " value " << value << " raw " << raw << " mode 1 source 4";
    return text.str();
}

// One row: the records in before set the state the receiver compares with, and only the events of
// handed are checked against expected. Universe indexes count from 0 while the key texts count
// from 1, so index 2 with channel 512 reads 3/512.
struct universe_case {
    const char* name;
    bool sixteen_bit_on_10;  // a 16-bit line on universe 1, channel 10
    // No channel follows 512, so the pair has no fine byte: a coarse 1 is expected as raw 1 * 256
    // + 0 = 256.
    bool sixteen_bit_on_512;
    // Handed in order, before the checked one: (universe index, record).
    std::vector<std::pair<int, kvn_iodmx::universe_record>> before;
    std::pair<int, kvn_iodmx::universe_record> handed;
    std::vector<std::string> expected;
};

class Iodmx : public dmx_test {};

class IodmxUniverse : public dmx_test, public ::testing::WithParamInterface<universe_case> {};

TEST_P(IodmxUniverse, PostsTheChangedChannels) {
    const universe_case& c = GetParam();
    std::vector<TiXmlElement> lines;
    if (c.sixteen_bit_on_10) lines.push_back(mapline(0, 10, "/kvn/fine", kvn_iomapline::type_pass_double_precision));
    if (c.sixteen_bit_on_512) lines.push_back(mapline(0, 512, "/kvn/fine", kvn_iomapline::type_pass_double_precision));
    load_lines(lines);
    for (const auto& [index, record] : c.before) hand(index, record);
    // Discards the events of the earlier records, which would otherwise stand ahead of the
    // expected ones.
    take_events();
    hand(c.handed.first, c.handed.second);
    EXPECT_EQ(take_events(), c.expected);
}

// An 8-bit level is posted as level / 256: 100 gives 0.390625 and 255 gives 0.99609375, so full
// level stays below 1. A 16-bit pair is coarse * 256 + fine over 65536: 0x12 and 0x34 give 0x1234
// = 4660, about 0.0711. A change of the fine channel alone is posted under the coarse channel's
// key, with no event for channel 11. Events come in ascending channel order, however the record
// was filled. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IodmxUniverse,
    ::testing::Values(
        universe_case{"unchanged", false, false, {{0, universe({{7, 100}})}}, {0, universe({{7, 100}})}, {}},
        universe_case{"one_change", false, false, {}, {0, universe({{7, 100}})}, {event_text("1/7", 0.390625f, 100)}},
        universe_case{
            "level_255", false, false, {}, {2, universe({{512, 255}})}, {event_text("3/512", 0.99609375f, 255)}},
        universe_case{"zero_after_255",
                      false,
                      false,
                      {{0, universe({{1, 255}})}},
                      {0, universe({})},
                      {event_text("1/1", 0.0f, 0)}},
        universe_case{"sixteen_bit_coarse",
                      true,
                      false,
                      {},
                      {0, universe({{10, 0x12}})},
                      {event_text("1/10", 0x1200 / 65536.0f, 0x1200)}},
        universe_case{"sixteen_bit_fine_alone",
                      true,
                      false,
                      {{0, universe({{10, 0x12}})}},
                      {0, universe({{10, 0x12}, {11, 0x34}})},
                      {event_text("1/10", 0x1234 / 65536.0f, 0x1234)}},
        universe_case{"sixteen_bit_channel_512",
                      false,
                      true,
                      {},
                      {0, universe({{512, 1}})},
                      {event_text("1/512", 256 / 65536.0f, 256)}},
        universe_case{"largest_pair",
                      true,
                      false,
                      {},
                      {0, universe({{10, 255}, {11, 255}})},
                      {event_text("1/10", 0.9999847f, 65535)}},
        universe_case{"last_universe", false, false, {}, {3, universe({{2, 1}})}, {event_text("4/2", 0.00390625f, 1)}},
        universe_case{"index_4_ignored", false, false, {}, {4, universe({{1, 9}})}, {}},
        universe_case{"index_minus_1_ignored", false, false, {}, {-1, universe({{1, 9}})}, {}},
        universe_case{"two_changes_in_order",
                      false,
                      false,
                      {{1, universe({{3, 1}})}},
                      {0, universe({{5, 2}, {4, 1}})},
                      {event_text("1/4", 0.00390625f, 1), event_text("1/5", 0.0078125f, 2)}}),
    [](const ::testing::TestParamInfo<universe_case>& info) { return std::string(info.param.name); });

TEST_F(Iodmx, UniverseDuringStartUpIsStoredAndPostedAfter) {
    starting_up = true;
    hand(0, universe({{1, 10}, {2, 20}}));
    EXPECT_TRUE(take_events().empty()) << "nothing is posted while the program starts";
    starting_up = false;
    // This record only touches universe 2; the waiting channels of universe 1 come first because
    // the events run by universe, then by channel.
    hand(1, universe({{3, 30}}));
    EXPECT_EQ(take_events(),
              (std::vector<std::string>{event_text("1/1", 10 / 256.0f, 10), event_text("1/2", 20 / 256.0f, 20),
                                        event_text("2/3", 30 / 256.0f, 30)}))
        << "the first universe after start-up posts every channel that differs from 0, of every universe";
}

TEST_F(Iodmx, EventsReachAMappedWidgetAtTheNextFrame) {
    kvn_widgetregistry registry;
    services.widget_registry = &registry;  // the receivers' services hand it down
    kvn_io_test::target_widget fader;
    registry.register_address(fader.self(), wxString::FromUTF8("/kvn/dmx_fader"));
    load_lines({mapline(0, 7, "/kvn/dmx_fader", kvn_iomapline::type_pass_value)});
    hand(0, universe({{7, 128}}));
    receivers->process_all_receivers();
    // An EXPECT with a guard, since an ASSERT would return here and skip the reset of the registry
    // pointer below.
    EXPECT_EQ(fader.events.size(), 1u);
    if (!fader.events.empty()) {
        EXPECT_FLOAT_EQ(fader.events[0].value, 0.5f);
        EXPECT_EQ(fader.events[0].source, kvn_io_event::source_dmx);
    }
    // The registry is local to this test while the services belong to the fixture, so the pointer
    // must be cleared before the registry is destroyed.
    services.widget_registry = nullptr;
}

// Two transports hand universes at the same moment: each call's copy and
// comparison are one step, so every call posts exactly its own change.
TEST_F(Iodmx, TwoTransportThreadsPostEveryChangeOnce) {
    constexpr int calls = 400;
    auto transport = [this](int index) {
        // Levels alternate between 200 and 100, and the first 200 differs from the initial 0, so
        // each call changes exactly one channel of the thread's own universe.
        for (int i = 0; i < calls; ++i) hand(index, universe({{1, i % 2 == 0 ? 200 : 100}}));
    };
    std::thread first(transport, 0);
    std::thread second(transport, 1);
    first.join();
    second.join();
    EXPECT_EQ(event_count(), 2u * calls);
}

TEST_F(Iodmx, KeyTexts) {
    // A -33 in either key means unset and turns the whole text into -/-. The first key counts from
    // 0 and is shown one higher, the second is shown as it is: (3, 512) reads 4/512.
    const std::vector<std::tuple<int, int, std::string>> shown = {
        {0, 7, "1/7"}, {3, 512, "4/512"}, {-33, 5, "-/-"}, {0, -33, "-/-"}, {-33, -33, "-/-"}};
    for (const auto& [a, b, text] : shown) EXPECT_EQ(dmx->keys_to_text(a, b), text) << a << " " << b;
    // The way back: the first number is lowered by one, so it must be at least 1, and both numbers
    // must be present. A text that fails gives -33 for both keys, not one valid half. The channel
    // is not held to 512 here, as 4/9999 shows.
    const std::vector<std::tuple<std::string, int, int>> read = {
        {"2/300", 1, 300}, {"1/7", 0, 7},     {"0/5", -33, -33}, {"x/5", -33, -33},  {"5", -33, -33},
        {"1/", -33, -33},  {"1/x", -33, -33}, {"", -33, -33},    {"-1/5", -33, -33}, {"4/9999", 3, 9999}};
    for (const auto& [text, a, b] : read) EXPECT_EQ(dmx->text_to_keys(text), (kvn_iobase::key_pair{a, b})) << text;
    EXPECT_EQ(dmx->get_name(), "DMX");
    EXPECT_TRUE(dmx->has_key_ranges());
}

TEST_F(Iodmx, SendOutput) {
    // Both indexes count from 0, so channel_index 511 is channel 512, while the messages state the
    // ranges counted from 1. A stored row has no message and leaves it null.
    struct send_case {
        int universe_index;
        int channel_index;
        float value;
        bool stored;
        // The value times 255 with the fraction cut off: 0.5 * 255 = 127.5 is stored as 127.
        int byte;
        const char* message;
    };
    // NaN compares false with every number, so a check for below 0 or above 1 would let it pass;
    // its row demands a refusal like that of 1.5.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<send_case> cases = {
        {0, 0, 1.0f, true, 255, nullptr},
        {1, 511, 0.5f, true, 127, nullptr},
        {3, 5, 0.0f, true, 0, nullptr},
        {4, 0, 1.0f, false, 0, "Send DMX: first index out of range [ 1..4 ]"},
        {-1, 0, 1.0f, false, 0, "Send DMX: first index out of range [ 1..4 ]"},
        {0, 512, 1.0f, false, 0, "Send DMX: second index out of range [ 1..512 ]"},
        {0, -1, 1.0f, false, 0, "Send DMX: second index out of range [ 1..512 ]"},
        {0, 1, 1.5f, false, 0, "Send DMX: value out of range [ 0..1 ]"},
        {0, 1, -0.1f, false, 0, "Send DMX: value out of range [ 0..1 ]"},
        {0, 1, nan, false, 0, "Send DMX: value out of range [ 0..1 ]"},
    };
    for (const send_case& c : cases) {
        // Several rows expect the same message, so each starts with a fresh error session and an
        // empty log; the count of 1 then belongs to this row alone.
        reset_error_session();
        log.clear();
        EXPECT_EQ(dmx->send_output(c.universe_index, c.channel_index, c.value), c.stored)
            << c.universe_index << "/" << c.channel_index << " " << c.value;
        if (c.stored) {
            EXPECT_EQ(dmx->output_universe(c.universe_index)[c.channel_index], c.byte);
        } else {
            EXPECT_EQ(logged(c.message), 1) << c.message;
        }
    }
    EXPECT_EQ(dmx->output_universe(0)[1], 0) << "nothing stored by the refused values";
    EXPECT_TRUE(dmx->output_changed());

    EXPECT_TRUE(dmx->send_output_byte(2, 9, 0x1FF));
    EXPECT_EQ(dmx->output_universe(2)[9], 0xFF) << "the low 8 bits";
    log.clear();
    EXPECT_FALSE(dmx->send_output_byte(4, 0, 1));
    EXPECT_EQ(logged("Send DMX: first index out of range [ 1..4 ]"), 1);
}

// The setting takes effect at the next call, with nothing reloaded in between. The line carries
// the second key padded to three digits, the address, the value with six decimals and the raw
// value.
TEST_F(Iodmx, LogsInputWhileTheSettingIsOn) {
    kvn_iomapline line;
    line.keyB = 7;
    line.address = "/kvn/fader";
    kvn_io_event event;
    event.value = 0.5f;
    event.raw_value = 128;
    dmx->log_input(event, line);
    EXPECT_EQ(logged("DMX Input:"), 0);
    config_store->set_bool("/io/dmx/", "log_dmx_input", true);
    dmx->log_input(event, line);
    EXPECT_EQ(logged("DMX Input: (007) /kvn/fader, 0.500000, 128"), 1);
}

}  // namespace
