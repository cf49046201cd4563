// The TUIO receiver: sequences of "alive" and "set" messages as the events
// they post, tap names both ways, simulated events, mapping lines driving a
// widget, and seeded mutations of well-formed messages.
#include <cstdint>
#include <random>
#include <stdexcept>
#include <variant>

#include "control/kvn_osc_received_message.h"
#include "io/kvn_iotuio.h"
#include "kvn_io_test_fixture.h"

namespace {

using namespace kvn_io_test;

// One argument as the OSC parser types it.
struct i32 {
    std::int32_t v;
};
struct f32 {
    float v;
};
// A type of its own, so that a test can send the tag 'd' where the receiver expects 'f'.
struct f64 {
    double v;
};
using argument = std::variant<i32, f32, f64, std::string>;

// A message built from typed arguments, without going through the OSC parser. Wrong types and
// indexes throw here, so a receiver that reads an argument without checking it shows up as an
// exception in the tests.
class fake_message : public kvn_osc_received_message {
public:
    fake_message(std::string address, std::vector<argument> arguments)
        : address_(std::move(address)), arguments_(std::move(arguments)) {}
    std::string address() const override { return address_; }
    std::size_t argument_count() const override { return arguments_.size(); }
    char type_tag(std::size_t index) const override {
        // Same order as the alternatives of argument, because the variant's index picks the tag:
        // an f32 is alternative 1 and gives 'f'. Change both together.
        static constexpr char tags[] = {'i', 'f', 'd', 's'};
        return tags[arguments_.at(index).index()];
    }
    double number_value(std::size_t index) const override {
        // at() throws for an index past the last argument, where operator[] would read beyond the
        // vector.
        const argument& a = arguments_.at(index);
        if (const auto* i = std::get_if<i32>(&a)) return i->v;
        if (const auto* f = std::get_if<f32>(&a)) return f->v;
        if (const auto* d = std::get_if<f64>(&a)) return d->v;
        throw std::runtime_error("wrong argument type");
    }
    std::string string_value(std::size_t index) const override {
        const auto* s = std::get_if<std::string>(&arguments_.at(index));
        if (!s) throw std::runtime_error("wrong argument type");
        return *s;
    }
    // Gives the mutation test write access to the list; the address can only be set through the
    // constructor.
    std::vector<argument>& arguments() { return arguments_; }

private:
    std::string address_;
    std::vector<argument> arguments_;
};

// The cursor profile, the only address in these tests whose "set" messages lead to posted values.
constexpr const char* cursor = "/tuio/2Dcur";

// Builds the list of live sessions. The order of ids matters, since a session's place in the list
// is its tap number.
fake_message alive(std::vector<std::int32_t> ids, const char* address = cursor) {
    std::vector<argument> arguments{std::string("alive")};
    for (std::int32_t id : ids) arguments.push_back(i32{id});
    return {address, arguments};
}

// Builds a "set" message; rest begins with the session id, followed by the values in the order x,
// y, X, Y, m.
fake_message set(std::vector<argument> rest, const char* address = cursor) {
    std::vector<argument> arguments{std::string("set")};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return {address, arguments};
}

class IoTuio : public io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        config_store->remove_section("/tuiomappings/");
        // Written before the receiver is made, as its taps come from this setting. Five taps are
        // numbered 0 to 4.
        config_store->set_int("/io/tuio", "max_tap_count", 5);
        tuio = std::make_unique<kvn_iotuio>(*receivers);
    }
    void TearDown() override {
        tuio.reset();
        io_test::TearDown();
    }
    std::vector<std::string> posted() {
        // The forwarded texts are shared under this mutex, so it is held while they are read.
        std::lock_guard lock(services.mutex);
        std::vector<std::string> found;
        // Keeps name and value and drops the rest: "tuio 2Dcur_Tap00_x value 1.75 raw 1.75 mode 1
        // source 7" becomes "2Dcur_Tap00_x value 1.75". The 5 is the length of "tuio ", by which
        // the position of " raw" is too large for a length.
        for (const std::string& text : services.forwarded)
            if (text.rfind("tuio ", 0) == 0) found.push_back(text.substr(5, text.find(" raw") - 5));
        return found;
    }
    // The receiver's lines logged since the row began.
    std::vector<std::string> tuio_log() const {
        std::vector<std::string> found;
        const auto records = log.records();
        for (std::size_t i = log_mark; i < records.size(); ++i) {
            const std::string& text = records[i].text;
            // Searched for rather than expected at the start, so text that the logging puts in
            // front does not matter.
            const std::size_t at = text.find("TUIO IO:");
            if (at != std::string::npos) found.push_back(text.substr(at));
        }
        return found;
    }
    std::unique_ptr<kvn_iotuio> tuio;
    // Index of the first log record that belongs to the current row; tuio_log() leaves out what
    // came before.
    std::size_t log_mark = 0;
};

TEST_F(IoTuio, MessageSequencesPostCursorValues) {
    // Session 42 with all five values. With 17 and 42 alive it is second in the list and so
    // becomes Tap01.
    const std::vector<argument> full{i32{42}, f32{0.5f}, f32{0.25f}, f32{0.0f}, f32{0.0f}, f32{0.0f}};
    // Values are posted as they are read, so a row with a bad or missing value still posts those
    // before it and then logs one line. A sixth cursor is dropped without a log line. The session
    // list is shared by all profiles, which is why an "alive" for another one makes session 42
    // unknown.
    const struct {
        const char* name;
        std::vector<fake_message> messages;
        std::vector<std::string> posted;
        std::vector<std::string> log;
    } rows[] = {
        {"second session is tap 1",
         {alive({17, 42}), set(full)},
         {"2Dcur_Tap01_x value 0.5", "2Dcur_Tap01_y value 0.25", "2Dcur_Tap01_X value 0", "2Dcur_Tap01_Y value 0",
          "2Dcur_Tap01_m value 0"},
         {}},
        {"unknown session",
         {alive({17, 42}), set({i32{99}, f32{0.5f}})},
         {},
         {"TUIO IO: Session ID (temporary object ID) unknown"}},
        {"missing values",
         {alive({17, 42}), set({i32{42}, f32{0.5f}})},
         {"2Dcur_Tap01_x value 0.5"},
         {"TUIO IO: set command missing values"}},
        {"a double where a float belongs",
         {alive({17, 42}), set({i32{42}, f32{0.5f}, f64{0.25}, f32{0.0f}, f32{0.0f}, f32{0.0f}})},
         {"2Dcur_Tap01_x value 0.5"},
         {"TUIO IO: set command value is not a float"}},
        {"an int where a float belongs",
         {alive({42}), set({i32{42}, i32{1}, f32{0.25f}, f32{0.0f}, f32{0.0f}, f32{0.0f}})},
         {},
         {"TUIO IO: set command value is not a float"}},
        {"sixth cursor beyond max_tap_count",
         {alive({1, 2, 3, 4, 5, 6}), set({i32{6}, f32{0.5f}, f32{0.25f}, f32{0.0f}, f32{0.0f}, f32{0.0f}})},
         {},
         {}},
        {"fifth cursor still posts",
         {alive({1, 2, 3, 4, 5, 6}), set({i32{5}, f32{0.5f}, f32{0.25f}, f32{0.0f}, f32{0.0f}, f32{0.75f}})},
         {"2Dcur_Tap04_x value 0.5", "2Dcur_Tap04_y value 0.25", "2Dcur_Tap04_X value 0", "2Dcur_Tap04_Y value 0",
          "2Dcur_Tap04_m value 0.75"},
         {}},
        {"alive of another profile clears cursor sessions",
         {alive({42}), alive({7}, "/tuio/2Dobj"), set(full)},
         {},
         {"TUIO IO: Session ID (temporary object ID) unknown"}},
        {"set on another profile posts nothing", {alive({42}, "/tuio/2Dobj"), set(full, "/tuio/2Dobj")}, {}, {}},
        {"alive stops at the first non-int id",
         {fake_message(cursor, {std::string("alive"), i32{3}, std::string("x"), i32{42}}), set(full)},
         {},
         {"TUIO IO: Session ID (temporary object ID) unknown"}},
        {"an id listed twice keeps its later place",
         {alive({42, 8, 42}), set(full)},
         {"2Dcur_Tap02_x value 0.5", "2Dcur_Tap02_y value 0.25", "2Dcur_Tap02_X value 0", "2Dcur_Tap02_Y value 0",
          "2Dcur_Tap02_m value 0"},
         {}},
        {"no arguments", {fake_message(cursor, {})}, {}, {"TUIO IO: no command found"}},
        {"first argument no string", {fake_message(cursor, {i32{1}})}, {}, {}},
        {"set without index", {alive({42}), set({})}, {}, {"TUIO IO: set command has no index"}},
        {"set index no number", {alive({42}), set({f32{42.0f}})}, {}, {"TUIO IO: set index is not a number"}},
        {"fseq and source ignored",
         {fake_message(cursor, {std::string("fseq"), i32{12}}),
          fake_message(cursor, {std::string("source"), std::string("x")})},
         {},
         {}},
        {"set before any alive", {set(full)}, {}, {"TUIO IO: Session ID (temporary object ID) unknown"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new receiver, as sessions from the row before would otherwise still be
        // known; "set before any alive" depends on it. The framework has already called SetUp once
        // and calls TearDown after the last row, so the pairs stay balanced.
        TearDown();
        SetUp();
        services.forwarded.clear();
        // Taken after SetUp, so that lines logged while the receiver is made do not count for the
        // row.
        log_mark = log.records().size();
        for (const fake_message& message : row.messages) tuio->parse_message(message);
        EXPECT_EQ(posted(), row.posted);
        EXPECT_EQ(tuio_log(), row.log);
    }
}

TEST_F(IoTuio, ValuesArePostedUnscaledWithTheirKeys) {
    tuio->parse_message(alive({9}));
    // 1.75, -0.5 and 3.0 lie outside 0 to 1 and must arrive unchanged, neither clamped nor scaled.
    tuio->parse_message(set({i32{9}, f32{1.75f}, f32{-0.5f}, f32{3.0f}, f32{0.0f}, f32{0.0f}}));
    // Reads the full texts under the lock, since posted() would cut off the raw value, mode and
    // source checked here.
    std::lock_guard lock(services.mutex);
    ASSERT_EQ(services.forwarded.size(), 5u);
    EXPECT_EQ(services.forwarded[0], "tuio 2Dcur_Tap00_x value 1.75 raw 1.75 mode 1 source 7");
    EXPECT_EQ(services.forwarded[1], "tuio 2Dcur_Tap00_y value -0.5 raw -0.5 mode 1 source 7");
}

TEST_F(IoTuio, TapNamesAndKeysBothWays) {
    const std::vector<std::string> names = tuio->event_names();
    // Five taps times five values. The tap runs fastest, so names[4] is the last x and names[5]
    // the first y.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names.front(), "2Dcur_Tap00_x");
    EXPECT_EQ(names[4], "2Dcur_Tap04_x");
    EXPECT_EQ(names[5], "2Dcur_Tap00_y");
    EXPECT_EQ(names.back(), "2Dcur_Tap04_m");
    // The first key is the tap and the second the value, 0 to 4 for x, y, X, Y, m. A tap or value
    // out of range gives an empty text.
    EXPECT_EQ(tuio->keys_to_text(0, 4), "2Dcur_Tap00_m");
    EXPECT_EQ(tuio->keys_to_text(7, 0), "");
    EXPECT_EQ(tuio->keys_to_text(2, 5), "");
    EXPECT_EQ(tuio->text_to_keys("2Dcur_Tap04_Y"), kvn_iobase::key_pair(4, 3));
    EXPECT_EQ(tuio->text_to_keys("2Dcur_Tap02_X"), kvn_iobase::key_pair(2, 2));
    EXPECT_EQ(tuio->text_to_keys("2Dcur_Tap05_x"), kvn_iobase::key_pair(-33, -33));
    // Case must count in the lookup, because _x and _X are different values of the same tap.
    EXPECT_EQ(tuio->text_to_keys("2dcur_tap00_x"), kvn_iobase::key_pair(-33, -33));
    EXPECT_EQ(tuio->get_name(), "TUIO");

    // The old receiver goes first, so that two of them never exist on the same receivers. Twelve
    // taps then give 12 * 5 = 60 names, the last tap being 11.
    tuio.reset();
    config_store->set_int("/io/tuio", "max_tap_count", 12);
    tuio = std::make_unique<kvn_iotuio>(*receivers);
    EXPECT_EQ(tuio->event_names().size(), 60u);
    EXPECT_EQ(tuio->text_to_keys("2Dcur_Tap11_m"), kvn_iobase::key_pair(11, 4));
}

TEST_F(IoTuio, SimulatedEventsAndMappingLinesDriveWidgets) {
    target_widget& x = widget("/kvn/test/x");
    TiXmlElement section("config0");
    section.InsertEndChild(mapline(1, 0, "/kvn/test/x", 1));
    tuio->build_mapping_ui(section);

    // The name stands for the key pair (1, 0), the one mapped above, so a simulated event takes
    // the same line to the widget as a real message.
    receivers->simulate_event("tuio 2Dcur_Tap01_x 0.25", kvn_simulate_origin::program);
    frame(10.0);
    // Stops the test here if nothing arrived, since back() on an empty list is undefined.
    ASSERT_FALSE(x.events.empty());
    EXPECT_FLOAT_EQ(x.events.back().value, 0.25f);

    // Session 4 is second in the list and therefore Tap01, which leads to the same mapping line as
    // the simulated event.
    tuio->parse_message(alive({3, 4}));
    tuio->parse_message(set({i32{4}, f32{0.75f}, f32{0.5f}, f32{0.0f}, f32{0.0f}, f32{0.0f}}));
    frame(20.0);
    EXPECT_FLOAT_EQ(x.events.back().value, 0.75f);
    EXPECT_EQ(x.events.back().source, 7);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

// Seeded mutations of a well-formed sequence: argument types swapped,
// arguments dropped or added, addresses cut; nothing throws and nothing
// beyond the known keys is posted.
TEST_F(IoTuio, MutatedMessagesNeverThrow) {
    // The fixed seed repeats the same mutations on each run. The generator's output is set by the
    // C++ standard, and taking remainders keeps it so, while the standard distributions may differ
    // between libraries.
    std::mt19937 random(116);
    const std::vector<fake_message> seeds = {alive({17, 42}),
                                             set({i32{42}, f32{0.5f}, f32{0.25f}, f32{0.0f}, f32{0.0f}, f32{0.0f}})};
    const std::vector<const char*> addresses = {"/tuio/2Dcur", "/tuio/", "/tuio", "/tuio/2Dobj", "/tuio/2Dcurx", ""};
    for (int round = 0; round < 2000; ++round) {
        // A copy, so that changes do not pile up in the seeds over the rounds.
        fake_message message = seeds[random() % seeds.size()];
        std::vector<argument>& arguments = message.arguments();
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            // Earlier changes may have removed every argument. Then 0 avoids a remainder by zero
            // and is still a valid place to insert, but not to erase, hence the check in case 0.
            const std::size_t at = arguments.empty() ? 0 : random() % arguments.size();
            switch (random() % 5) {
                case 0:
                    if (!arguments.empty()) arguments.erase(arguments.begin() + static_cast<long>(at));
                    break;
                case 1: arguments.insert(arguments.begin() + static_cast<long>(at), f64{0.5}); break;
                case 2:
                    arguments.insert(arguments.begin() + static_cast<long>(at),
                                     i32{static_cast<std::int32_t>(random())});
                    break;
                case 3: arguments.insert(arguments.begin() + static_cast<long>(at), std::string("set")); break;
                default: arguments.push_back(f32{static_cast<float>(random() % 1000) / 100.0f}); break;
            }
        }
        // Built anew because the address cannot be changed on an existing message.
        const fake_message mutated(addresses[random() % addresses.size()], arguments);
        // The receiver is kept over all rounds, so the sessions of an earlier "alive" are still
        // there when a later mutated "set" arrives.
        EXPECT_NO_THROW(tuio->parse_message(mutated));
    }
    // Whatever was posted must carry a name the receiver knows. The tap name ends at the first
    // space, and a first key of -33 would mean it was not found.
    for (const std::string& text : posted())
        EXPECT_NE(tuio->text_to_keys(text.substr(0, text.find(' '))).first, -33) << text;
}

}  // namespace
