// The program's own number editors: Ctrl and Shift+Ctrl wheel steps, the
// change filter of the slider behaviour, the hint tooltip, integer formats
// made from float formats, numbers in the "C" locale.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "imgui/kvn_editor_harness.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_scalar_format.h"
#include "imgui/values/kvn_imgui_value_sliders.h"
#include "support/kvn_test_locale.h"

namespace {

using kvn_test::editor_harness;

// One test body runs over all three editors through this enum; model_editor::draw picks the call
// for each.
enum class editor { slider, value_slider, knob };

const char* editor_name(editor e) {
    switch (e) {
        case editor::slider: return "slider";
        case editor::value_slider: return "value slider";
        case editor::knob: return "knob";
    }
    // Reached only for a value outside the enumerators, since the switch returns for each listed
    // one. Without it such a value would run off the end of a function that must return a string.
    return "?";
}

// The model value refreshed into a local every frame and written back only
// on a reported change, as the panels do.
struct model_editor {
    editor kind;
    // The middle of the 0 to 1 range. Tests that build the struct from a kind alone compare
    // against this 0.5.
    float model = 0.5f;
    // Overwritten by each draw, so it tells about the latest frame only.
    bool last_changed = false;
    // Adds up over all frames, so a change reported in the middle of a drag still counts after the
    // button is up.
    int changes = 0;

    // The editor writes to the local copy, and the model takes it only when the call returns true.
    // An editor that moved its value from 0.5 to 0.51 but returned false would leave the model at
    // 0.5, and the checks on the model would fail.
    void draw() {
        float local = model;
        switch (kind) {
            case editor::slider: last_changed = kvn_imgui_slider_float("##e", &local, 0.0f, 1.0f, "%.3f", 0); break;
            case editor::value_slider:
                last_changed = kvn_imgui_value_slider("##e", ImVec2(40, 200), &local, 0.0f, 1.0f, "%.3f", 0, false);
                break;
            case editor::knob: last_changed = kvn_imgui_knob("##e", 40.0f, &local, 0.0f, 1.0f, "%.3f", 0); break;
        }
        if (last_changed) {
            model = local;
            ++changes;
        }
    }
};

struct wheel_case {
    editor kind;
    bool ctrl;
    bool shift;
    float start;
    float expected;
};

// With Ctrl a slider steps by 0.01 and with Shift+Ctrl by 0.001; for the knob the two steps are
// swapped. Each case gets a harness of its own, so no modifier or hover state passes from one to
// the next.
TEST(ScalarEditors, CtrlAndShiftCtrlWheelStepsDifferBetweenSlidersAndKnobs) {
    const std::vector<wheel_case> cases = {
        {editor::slider, true, false, 0.5f, 0.51f},       {editor::slider, true, true, 0.5f, 0.501f},
        {editor::value_slider, true, false, 0.5f, 0.51f}, {editor::value_slider, true, true, 0.5f, 0.501f},
        {editor::knob, true, false, 0.5f, 0.501f},        {editor::knob, true, true, 0.5f, 0.51f},
        {editor::slider, false, false, 0.5f, 0.5f},       {editor::knob, false, true, 0.5f, 0.5f},
        {editor::slider, true, false, 1.0f, 1.01f},  // the maximum does not hold the wheel
        {editor::value_slider, true, false, 1.0f, 1.01f},
    };
    for (const wheel_case& c : cases) {
        editor_harness h;
        model_editor e{c.kind, c.start};
        const auto body = [&] { e.draw(); };
        // The item has to be drawn once before at() can give a point inside it.
        h.frame(body);
        h.move_to(h.at(0.5f, 0.5f));
        h.frames(2, body);
        h.ctrl(c.ctrl);
        h.shift(c.shift);
        h.wheel(1.0f, body);
        // Only Ctrl turns the wheel on: the knob case with Shift alone stays at 0.5 and reports
        // nothing.
        const bool expected_change = c.ctrl;
        EXPECT_EQ(e.last_changed, expected_change) << editor_name(c.kind);
        EXPECT_NEAR(e.model, c.expected, 1e-5f) << editor_name(c.kind) << " ctrl " << c.ctrl << " shift " << c.shift;
        // This holds for the rows without Ctrl too, where neither turn moves the value. A slider
        // that went from 1 to 1.01 comes back to 1.
        h.wheel(-1.0f, body);
        EXPECT_NEAR(e.model, c.start, 1e-5f) << "a negative wheel steps back";
    }
}

TEST(ScalarEditors, TheWheelDoesNothingWhileAnotherItemIsActive) {
    editor_harness h;
    float first = 0.5f;
    float second = 0.5f;
    ImRect first_rect;
    const auto body = [&] {
        kvn_imgui_slider_float("##a", &first, 0.0f, 1.0f, "%.3f", 0);
        // Kept here because at() refers to the item drawn last, which is the second slider. The
        // first one's place has to be noted right after its own call.
        first_rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        kvn_imgui_slider_float("##b", &second, 0.0f, 1.0f, "%.3f", 0);
    };
    h.frame(body);
    h.move_to(h.at(0.5f, 0.5f));
    h.button(true);
    h.frames(2, body);  // the second slider holds the mouse
    // The button stays down, so the pointer is now over the first slider while the second is still
    // the active item. Hover alone would let the wheel through.
    h.move_to(first_rect.GetCenter());
    h.frame(body);
    h.ctrl(true);
    const float before = first;
    h.wheel(1.0f, body);
    EXPECT_EQ(first, before);
}

TEST(ScalarEditors, ShortPressesAndShiftDragsChangeNothing) {
    for (editor kind : {editor::slider, editor::value_slider, editor::knob}) {
        {
            editor_harness h;
            model_editor e{kind};
            const auto body = [&] { e.draw(); };
            h.frame(body);
            // Well away from the value's place in the middle. A horizontal slider that jumped to
            // the pointer would go to about 0.9, and so would a vertical one, whose top tenth is
            // near its maximum.
            h.move_to(h.at(0.9f, 0.1f));
            h.frame(body);
            h.button(true);
            h.frames(2, body);  // 0.067 s, no movement
            h.button(false);
            h.frames(2, body);
            EXPECT_EQ(e.changes, 0) << editor_name(kind) << ": a short press";
            EXPECT_EQ(e.model, 0.5f);
        }
        {
            editor_harness h;
            model_editor e{kind};
            const auto body = [&] { e.draw(); };
            h.frame(body);
            // Taken once, so both drags below are measured from the same point.
            const ImVec2 start = h.at(0.5f, 0.5f);
            h.move_to(start);
            h.frame(body);
            h.shift(true);
            h.button(true);
            // Goes right and up together, so one loop drives horizontal and vertical editors
            // alike. Twelve steps of 4 pixels make 48 in each direction, which leaves no doubt
            // that the pointer was dragged.
            for (int step = 1; step <= 12; ++step) {
                h.move_to(ImVec2(start.x + 4.0f * step, start.y - 4.0f * step));
                h.frame(body);
            }
            h.button(false);
            h.frame(body);
            EXPECT_EQ(e.changes, 0) << editor_name(kind) << ": a drag with Shift";
            EXPECT_EQ(e.model, 0.5f);

            // The change count is still 0 here, so a count above 0 at the end can come only from
            // this second drag of 24 pixels (4 steps of 6) each way.
            h.shift(false);
            h.button(true);
            for (int step = 1; step <= 4; ++step) {
                h.move_to(ImVec2(start.x + 6.0f * step, start.y - 6.0f * step));
                h.frame(body);
            }
            h.button(false);
            h.frame(body);
            EXPECT_GT(e.changes, 0) << editor_name(kind) << ": the same drag without Shift";
            EXPECT_GT(e.model, 0.5f);
        }
    }
}

TEST(ScalarEditors, TheHintComesAfterASecondOfHoverAndEndsAfterThreeCtrlReleases) {
    editor_harness h;
    float value = 0.5f;
    const auto body = [&] { kvn_imgui_slider_float("##h", &value, 0.0f, 1.0f, "%.3f", 0); };
    h.frame(body);
    h.move_to(h.at(0.5f, 0.5f));
    h.frames(25, body);  // 0.8 s
    EXPECT_FALSE(editor_harness::tooltip_shown()) << "not before a second";
    h.frames(10, body);  // 1.2 s
    EXPECT_TRUE(editor_harness::tooltip_shown());

    h.ctrl(true);
    h.frame(body);
    EXPECT_FALSE(editor_harness::tooltip_shown()) << "not while Ctrl is held";
    h.ctrl(false);
    h.frame(body);
    // The count lives in the state of the current ImGui context. One press and release of Ctrl
    // adds 1, and below 3 the hint comes back as soon as Ctrl is up.
    EXPECT_EQ(kvn_imgui_editor_state::of_current_context().ctrl_hint_count, 1);
    EXPECT_TRUE(editor_harness::tooltip_shown());

    // Four more releases on top of the first would make 5; the count must stop at 3.
    for (int release = 0; release < 4; ++release) {
        h.ctrl(true);
        h.frame(body);
        h.ctrl(false);
        h.frame(body);
    }
    EXPECT_EQ(kvn_imgui_editor_state::of_current_context().ctrl_hint_count, 3) << "counts to 3 and stops";
    // 40 frames are 1.33 s, longer than the hint's delay, so its absence is not a matter of
    // waiting.
    h.frames(40, body);
    EXPECT_FALSE(editor_harness::tooltip_shown()) << "never again";
}

TEST(ScalarEditors, TheHintShowsOverValueSlidersAndKnobsButNotOverDragFields) {
    struct hint_case {
        const char* name;
        std::function<void(float*)> draw;
        bool shown;
    };
    const std::vector<hint_case> cases = {
        {"value slider", [](float* v) { kvn_imgui_value_slider("##v", ImVec2(40, 200), v, 0, 1, "%.2f", 0, true); },
         true},
        {"knob", [](float* v) { kvn_imgui_knob("##k", 30.0f, v, 0, 1, "%.2f", 0); }, true},
        {"drag", [](float* v) { kvn_imgui_drag_float("##d", v, 0.01f, 0, 1, "%.2f", 0); }, false},
    };
    for (const hint_case& c : cases) {
        editor_harness h;
        float value = 0.3f;
        const auto body = [&] { c.draw(&value); };
        h.frame(body);
        h.move_to(h.at(0.5f, 0.5f));
        // 1.33 s of hover is past the delay, so a missing tooltip over the drag field means that
        // it has no hint, not that the hint is still to come.
        h.frames(40, body);
        EXPECT_EQ(editor_harness::tooltip_shown(), c.shown) << c.name;
    }
}

// The text an item drew, through ImGui's log capture ("{" and "}" around
// the value of a scalar editor).
std::string drawn_text(editor_harness& h, const std::function<void()>& draw) {
    std::string text;
    h.frame([&] {
        // Logging is started inside the frame and around the one item, so the buffer holds only
        // what that item draws.
        ImGui::LogToBuffer();
        draw();
        // Copied before LogFinish, which empties the log buffer.
        text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    return text;
}

// The float conversion with its precision becomes an integer one and the text around it stays: 42
// in "gain %.1f dB" reads "gain 42 dB". A null format falls back to the plain number.
TEST(ScalarEditors, IntegerEditorsMakeIntegerFormatsFromFloatFormats) {
    struct format_case {
        const char* given;
        const char* shown;
    };
    const std::vector<format_case> cases = {
        {"%.0f", "{ 42 }"},     {"%.2f ms", "{ 42 ms }"},           {"%f", "{ 42 }"},
        {"%d px", "{ 42 px }"}, {"gain %.1f dB", "{ gain 42 dB }"}, {nullptr, "{ 42 }"},
    };
    editor_harness h;
    for (const format_case& c : cases) {
        int value = 42;
        const std::string text = drawn_text(h, [&] { kvn_imgui_slider_int("##i", &value, 0, 100, c.given, 0); });
        EXPECT_NE(text.find(c.shown), std::string::npos) << (c.given ? c.given : "null") << " drew " << text;
    }
    std::array<char, 64> buffer{};
    EXPECT_STREQ(kvn_imgui_scalar_format(ImGuiDataType_Float, "%.2f ms", buffer), "%.2f ms") << "floats keep theirs";
}

TEST(ScalarEditors, NumbersAreShownAndTypedWithAPointUnderAGermanLocale) {
    const kvn_test::german_locale& german = kvn_test::german_locale::get();
    // Both locale checks stop the test. With a decimal point already in force the checks below
    // would pass without proving anything.
    ASSERT_TRUE(german.ok()) << german.problem();
    const kvn_test::german_numbers_in_force german_numbers(german.folder());
    ASSERT_TRUE(german_numbers.ok()) << "the German locale is in force";

    editor_harness h;
    float value = 0.5f;
    const auto body = [&] { kvn_imgui_slider_float("##g", &value, 0.0f, 1.0f, "%.3f", 0); };
    // Formatting by the German rules would give "0,500" here.
    EXPECT_NE(drawn_text(h, body).find("{ 0.500 }"), std::string::npos);

    h.frame(body);
    h.ctrl(true);
    // Ctrl+click turns the slider into a text entry.
    h.click(h.at(0.5f, 0.5f), body);
    h.tap(ImGuiKey_A, body);  // the entry starts with the caret on a digit: select all to replace
    // Ctrl has to be up before the characters arrive, because ImGui's text input ignores typed
    // characters while it is held.
    h.ctrl(false);
    for (char c : std::string("0.25")) h.io().AddInputCharacter(static_cast<unsigned>(c));
    h.frame(body);
    EXPECT_TRUE(ImGui::TempInputIsActive(GImGui->InputTextState.ID)) << "in text entry";
    // Read before Enter to show that the point got past the entry's character filter; had it been
    // dropped, the text would be "025".
    EXPECT_STREQ(GImGui->InputTextState.TextA.Data, "0.25");
    h.tap(ImGuiKey_Enter, body);
    // A parse by the German rules would stop at the point and give 0.
    EXPECT_FLOAT_EQ(value, 0.25f);
}

}  // namespace
