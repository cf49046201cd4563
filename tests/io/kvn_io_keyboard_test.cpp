// The keyboard receiver: key events of the main canvas through the key
// dispatch become events keyed by modifiers and key code, once per change
// of a key's state; key texts both ways.
#include <wx/defs.h>

#include "io/kvn_iokeyboard.h"
#include "kvn_io_test_fixture.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"

namespace {

using namespace kvn_io_test;

class IoKeyboard : public io_test {
protected:
    void SetUp() override {
        io_test::SetUp();
        // The 500 ms window is stored before the receiver is made, and the times in the cases are
        // chosen around it.
        config_store->set_int("/io/keyboard/", "keyboard_successive_press_ignore_ms", 500);
        // The callback reads the member each time it is called, so a test can switch kiosk mode
        // while the receiver lives.
        keyboard = std::make_unique<kvn_iokeyboard>(*receivers, [this] { return kiosk; });
    }
    void TearDown() override {
        // The receiver holds on to the fixture's receivers, so it goes before the base takes them
        // down.
        keyboard.reset();
        io_test::TearDown();
    }
    // One key event at the engine time ms.
    void key(double ms, int code, std::int32_t kind, bool shift = false, bool control = false) {
        // The engine time is set before the dispatch, since the receiver judges repeats by it.
        kvn_shell::set_engine_time(ms);
        // A character event also travels in a key-down event; the kind passed beside it is what
        // tells the two apart.
        wxKeyEvent raw(kind == kvn_wxkeyevent::key_up ? wxEVT_KEY_UP : wxEVT_KEY_DOWN);
        raw.m_keyCode = code;
        raw.m_shiftDown = shift;
        raw.m_controlDown = control;
        dispatch_key_to_receivers(kvn_wxkeyevent(raw, kind));
    }
    std::vector<std::string> posted() {
        // Returns a copy taken under the lock, so the comparison works on a list that cannot
        // change meanwhile.
        std::lock_guard lock(services.mutex);
        return services.forwarded;
    }

    bool kiosk = false;
    std::unique_ptr<kvn_iokeyboard> keyboard;
};

constexpr std::int32_t down = kvn_wxkeyevent::key_down;
constexpr std::int32_t up = kvn_wxkeyevent::key_up;
constexpr std::int32_t chr = kvn_wxkeyevent::character;

// The time counts from the start of the case, and the two flags are the modifiers held at that
// event, also when the key is itself a modifier.
struct key_step {
    double ms;
    int code;
    std::int32_t kind;
    bool shift;
    bool control;
};

struct key_case {
    const char* name;
    std::vector<key_step> steps;
    bool kiosk;
    std::vector<std::string> expected;
};

TEST_F(IoKeyboard, KeySequencesPostOneEventPerChangeOfState) {
    // In the first case, the press at 0 and the release at 90 each post once, while the repeats at
    // 30 and 60 and the second release post nothing. In the second, 400 is within the window, but
    // 901 comes 501 ms after it, so the press posts again. Shift and control alone post nothing
    // and only prefix other keys, whereas alt posts as a key of its own.
    const std::vector<key_case> cases = {
        {"held key repeats within the window",
         {{0, 'A', down, false, false},
          {30, 'A', down, false, false},
          {60, 'A', down, false, false},
          {90, 'A', up, false, false},
          {120, 'A', up, false, false}},
         false,
         {"keyboard A value 1 raw 1 mode 1 source 2", "keyboard A value 0 raw 0 mode 1 source 2"}},
        {"silence beyond the window forgets the state",
         {{0, 'A', down, false, false}, {400, 'A', down, false, false}, {901, 'A', down, false, false}},
         false,
         {"keyboard A value 1 raw 1 mode 1 source 2", "keyboard A value 1 raw 1 mode 1 source 2"}},
        {"shift A",
         {{0, WXK_SHIFT, down, true, false}, {10, 'A', down, true, false}},
         false,
         {"keyboard (shift+)A value 1 raw 1 mode 1 source 2"}},
        {"control shift F1",
         {{0, WXK_CONTROL, down, false, true}, {5, WXK_SHIFT, down, true, true}, {10, WXK_F1, down, true, true}},
         false,
         {"keyboard (shift+)(ctrl+)(f1) value 1 raw 1 mode 1 source 2"}},
        {"shift and control alone",
         {{0, WXK_SHIFT, down, true, false}, {10, WXK_SHIFT, up, false, false}, {20, WXK_CONTROL, down, false, true}},
         false,
         {}},
        {"letters handed on in lower case",
         {{0, 'a', down, false, false}, {10, 'a', up, false, false}},
         false,
         {"keyboard A value 1 raw 1 mode 1 source 2", "keyboard A value 0 raw 0 mode 1 source 2"}},
        {"alt alone", {{0, WXK_ALT, down, false, false}}, false, {"keyboard (alt) value 1 raw 1 mode 1 source 2"}},
        {"character events", {{0, 'A', chr, false, false}}, false, {}},
        {"kiosk mode", {{0, 'A', down, false, false}, {10, 'A', up, false, false}}, true, {}},
    };
    double base = 0.0;
    for (const key_case& one : cases) {
        SCOPED_TRACE(one.name);
        services.forwarded.clear();
        kiosk = one.kiosk;
        // Each case starts after a silence, with no key remembered.
        base += 10000.0;
        for (const key_step& step : one.steps) key(base + step.ms, step.code, step.kind, step.shift, step.control);
        EXPECT_EQ(posted(), one.expected);
    }
}

TEST_F(IoKeyboard, PostedKeysAreModifiersAndKeyCode) {
    // The line maps modifier 1, shift, with key 65, the letter A, which is the combination pressed
    // below.
    const TiXmlElement line = mapline(1, 65, "/kvn/target", 1);
    target_widget& target = widget("/kvn/target");
    TiXmlElement section("config0");
    section.InsertEndChild(line);
    keyboard->build_mapping_ui(section);
    key(100, 'A', down, true, false);
    // The target's events are looked at only after a frame has run, ten milliseconds after the
    // key.
    frame(110);
    ASSERT_EQ(target.events.size(), 1u);
    EXPECT_FLOAT_EQ(target.events[0].value, 1.0f);
    EXPECT_EQ(target.events[0].source, kvn_io_event::source_keyboard);
}

TEST_F(IoKeyboard, KeyTextsBothWays) {
    // keyA holds the modifiers as bits, 1 for shift and 2 for control, so 3 is both; keyB is the
    // key code.
    struct text_case {
        std::int32_t keyA;
        std::int32_t keyB;
        std::string text;
    };
    const std::vector<text_case> shown = {
        {0, 65, "A"},
        {1, 65, "(shift+)A"},
        {3, 340, "(shift+)(ctrl+)(f1)"},
        {0, 307, "(alt)"},
        {2, 32, "(ctrl+)(space)"},
        {0, 330, "(num6)"},
        {0, 363, "(f24)"},
        {0, 392, "(numdivide)"},
        {-33, -33, "--/--"},
        {-33, 65, "(shift+)(ctrl+)A"},
    };
    for (const text_case& one : shown) {
        EXPECT_EQ(keyboard->keys_to_text(one.keyA, one.keyB), one.text) << one.keyA << "/" << one.keyB;
        // Negative values are shown but not read back. The low two bits of -33 are both set, which
        // agrees with the text having both modifiers, and that text cannot lead back to -33.
        if (one.keyA >= 0) {
            EXPECT_EQ(keyboard->text_to_keys(one.text), (kvn_iobase::key_pair{one.keyA, one.keyB})) << one.text;
        }
    }
    // Only the order keys_to_text writes reads back: "(shift+)" is found,
    // the rest after the first ")" is "(shift+)A", which names no key, so
    // its first character "(" is the key.
    EXPECT_EQ(keyboard->text_to_keys("(ctrl+)(shift+)A"), (kvn_iobase::key_pair{1, 40}));
    EXPECT_EQ(keyboard->text_to_keys(""), (kvn_iobase::key_pair{0, 0}));
}

TEST_F(IoKeyboard, NamesAreDistinctAndInNameOrder) {
    const std::vector<std::string> names = keyboard->event_names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A sorted list may still hold equal neighbours, so the set is what proves the names distinct.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The four groups add up to 99 names, so adding or removing a key name means changing this
    // sum.
    EXPECT_EQ(names.size(), 6u + 40u + 24u + 29u);
    EXPECT_EQ(keyboard->get_name(), "Keyboard");
    EXPECT_EQ(keyboard->default_map_name(), "Keyboardmap_DE");
}

}  // namespace
