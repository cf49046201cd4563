// The IO map: one event applied through a key pair's mapping lines, read
// back from the target widget over frames of a hand-driven engine clock.
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "foundation/report/kvn_report.h"

#include "io/kvn_io_script_packing.h"
#include "kvn_io_test_fixture.h"

namespace {

using namespace kvn_io_test;

class IoTrigger : public io_test {};

// One mapping line and one event. Here start is the widget's value beforehand and value the one
// the event carries; delta is the goal for "go to" and the distance for the "go for" types.
struct fade_row {
    const char* name;
    int type;
    double delta;
    double time;
    float start;
    float value;
    int mode;
    std::vector<std::pair<double, float>> expected;  // engine ms after the event at 0 -> widget value
};

TEST_F(IoTrigger, EachTypeMovesTheWidgetOverFrames) {
    // Opposite means 1 - 0.3 = 0.7. "Go to" is linear: from 0.1 to 0.9 it stands at 0.5 after half
    // the time. "Go for" adds delta, or subtracts it in mode 3, and stops at the range's end,
    // while the loop wraps 0.8 + 0.3 = 1.1 round to 0.1.
    const fade_row rows[] = {
        {"pass value", 1, 0.5, 100, 0.2f, 0.4f, 1, {{0, 0.4f}, {100, 0.4f}}},
        {"pass opposite value", 2, 0.5, 1000, 0.2f, 0.3f, 1, {{0, 0.7f}}},
        {"do nothing", 0, 0.5, 100, 0.2f, 0.9f, 1, {{0, 0.2f}, {100, 0.2f}}},
        {"go to", 3, 0.9, 100, 0.1f, 0.0f, 1, {{0, 0.1f}, {50, 0.5f}, {100, 0.9f}}},
        {"go for and stop", 6, 0.1, 100, 0.5f, 1.0f, 1, {{50, 0.55f}, {100, 0.6f}}},
        {"go for and stop, decrement", 6, 0.1, 100, 0.5f, 1.0f, 3, {{50, 0.45f}, {100, 0.4f}}},
        {"decrement stops at 0", 6, 0.1, 100, 0.05f, 1.0f, 3, {{100, 0.0f}}},
        {"go for and loop", 7, 0.3, 100, 0.8f, 1.0f, 1, {{100, 0.1f}}},
        {"pass double precision", 11, 0.3, 100, 0.8f, 0.25f, 1, {{0, 0.25f}}},
    };
    for (const fade_row& row : rows) {
        SCOPED_TRACE(row.name);
        kvn_shell::set_engine_time(0.0);
        target_widget& target = widget(std::string("/kvn/test/") + std::to_string(row.type), row.start);
        load_lines(
            {mapline(1, 2, std::string("/kvn/test/") + std::to_string(row.type), row.type, row.delta, row.time)});
        receiver->post_event(1, 2, event(row.value, row.mode));
        // Posting alone moves nothing; this frame applies the event at 0 ms and starts the fade.
        // The loop below then only advances the registry.
        frame(0);
        for (const auto& [ms, value] : row.expected) {
            kvn_shell::set_engine_time(ms);
            registry->frame_update();
            EXPECT_NEAR(target.get_value(), value, 1e-5) << "at " << ms << " ms";
        }
        // The event's own value is remembered whatever the line does with it: "do nothing" leaves
        // the widget at 0.2 and still stores 0.9.
        EXPECT_EQ(receiver->get_last_value(1, 2), row.value);
    }
}

TEST_F(IoTrigger, BounceRunsOnOverSuccessiveEventsAndRestartsWhenTheLineChanges) {
    target_widget& target = widget("/kvn/test/bounce", 0.2f);
    load_lines({mapline(0, 7, "/kvn/test/bounce", 8, 0.3, 10)});
    // From 0.2 in steps of 0.3: 0.5, 0.8, then 1.1 is reflected to 0.9 and the direction turns.
    // 0.6, 0.3 and 0.0 follow, and -0.3 is reflected to 0.3. Direction has to survive between
    // events for this.
    const float expected[] = {0.5f, 0.8f, 0.9f, 0.6f, 0.3f, 0.0f, 0.3f};
    double now = 0;
    for (float value : expected) {
        receiver->post_event(0, 7, event(1.0f));
        frame(now);
        // The fade takes 10 ms, so this second frame completes it before the next event arrives.
        frame(now + 10);
        EXPECT_NEAR(target.get_value(), value, 1e-5);
        now += 20;
    }
    // A new delta starts a new series from the widget's value (0.3).
    load_lines({mapline(0, 7, "/kvn/test/bounce", 8, 0.2, 10)});
    receiver->post_event(0, 7, event(1.0f));
    frame(now);
    frame(now + 10);
    EXPECT_NEAR(target.get_value(), 0.5f, 1e-5);
}

TEST_F(IoTrigger, TriggerLinesLatchOnPressAndReleaseInTheirOrder) {
    struct row {
        const char* name;
        int first;
        int second;
        std::vector<float> after_press;
        std::vector<float> after_release;
    };
    // Type 12 acts on press and 13 on release. The lists are all sets since the row began, so
    // equal lists mean that the release added none. A second press line on a latched widget sets
    // nothing again.
    const row rows[] = {
        {"press then release line", 12, 13, {0.0f}, {0.0f}},
        {"release then press line", 13, 12, {}, {0.0f}},
        {"two press lines", 12, 12, {0.0f}, {0.0f}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        target_widget& button = widget("/kvn/test/button");
        // Both lines on one key pair and widget, as a hand-edited section
        // holds them (the editors would merge them).
        TiXmlElement section("config0");
        section.InsertEndChild(mapline(3, 1, "/kvn/test/button", r.first));
        section.InsertEndChild(mapline(3, 1, "/kvn/test/button", r.second));
        receiver->set_config_section(section);
        receiver->load_mapping_lines();
        // Checks that both lines were kept; with a merged pair the row would test something else.
        ASSERT_EQ(receiver->key_entry(3, 1)->lines.size(), 2u);

        receiver->post_event(3, 1, event(0.5f));  // exactly 0.5: nothing
        frame(0);
        EXPECT_TRUE(button.set_values.empty());
        receiver->post_event(3, 1, event(1.0f));
        frame(10);
        EXPECT_EQ(button.set_values, r.after_press);
        receiver->post_event(3, 1, event(0.0f));
        frame(20);
        EXPECT_EQ(button.set_values, r.after_release);
        // The release must clear the latch whichever line set it, or the widget would count as
        // held from then on.
        EXPECT_TRUE(receivers->latched_widgets().empty());
    }
}

TEST_F(IoTrigger, ScriptsRunWithTheWidgetValueOrMinus33AndErrorsGoToTheConsole) {
    widget("/kvn/test/s", 0.0f);
    TiXmlElement found = mapline(1, 1, "/kvn/test/s", 1);
    found.SetAttribute("script", pack_io_script("function on_trigger(v) {}"));
    TiXmlElement missing = mapline(1, 1, "/kvn/test/gone", 1);
    missing.SetAttribute("script", pack_io_script("function on_trigger(v) { fail(); }"));
    // The third line has neither widget nor script, so two calls are expected: one with the
    // widget's new 0.75 and one with -33 for the widget that is not found.
    load_lines({found, missing, mapline(1, 1, "", 1)});
    receiver->post_event(1, 1, event(0.75f));
    frame(0);
    EXPECT_EQ(services.engine.calls, (std::vector<double>{0.75, -33.0}));
    EXPECT_EQ(services.console, std::vector<std::string>{"on_trigger() error: boom\n"});
    EXPECT_EQ(receiver->applied.size(), 3u);  // every line is still logged
}

TEST_F(IoTrigger, LearnTakesTheNextEventsKeysOnce) {
    if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    wxFrame window(nullptr, wxID_ANY, "learn");
    // Declared after the frame so that it is destroyed first; a wxWidgets parent deletes the
    // children it still has, which must not happen to objects on the stack.
    wxTextCtrl keys(&window, wxID_ANY, "");
    keys.Disable();
    wxButton button(&window, wxID_ANY, "Cancel");
    receiver->add_learn_window(keys.GetId());
    receiver->add_learn_window(button.GetId());
    // An id that finds no window must be skipped without keeping the other two from being served.
    receiver->add_learn_window(-4242);  // a window that no longer exists
    receiver->post_event(4, 9, event(1.0f));
    frame(0);
    EXPECT_EQ(keys.GetValue(), "4/9");
    EXPECT_TRUE(keys.IsEnabled());
    EXPECT_EQ(button.GetLabel(), "Learn");
    // The first event used up the list of learning windows, so these keys go nowhere.
    receiver->post_event(5, 5, event(1.0f));
    frame(10);
    EXPECT_EQ(keys.GetValue(), "4/9");
}

TEST_F(IoTrigger, UnknownTypesDriveNothingAndAreLoggedOnce) {
    // Clears the memory of texts logged once; otherwise a note from an earlier test would suppress
    // the ones counted here.
    forget_logged_once_texts();
    target_widget& target = widget("/kvn/test/x", 0.3f);
    load_lines({mapline(1, 1, "/kvn/test/x", 14), mapline(1, 1, "/kvn/test/y", -1)});
    widget("/kvn/test/y", 0.3f);
    for (double ms : {0.0, 10.0}) {
        receiver->post_event(1, 1, event(0.9f));
        frame(ms);
    }
    EXPECT_FLOAT_EQ(target.get_value(), 0.3f);
    int notes = 0;
    // rfind() from position 0 tests for the prefix, and the comparison adds 0 or 1. Two types over
    // two events would give four notes if each were logged every time.
    for (const std::string& text : log.texts(wxLOG_Message)) notes += text.rfind("IO027:", 0) == 0;
    EXPECT_EQ(notes, 2);  // one per type
}

}  // namespace
