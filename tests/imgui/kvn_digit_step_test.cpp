// Digit stepping in the keyboard text entry of the number editors: the
// caret's digit decides the step, key repeat, the wheel over a bounded
// integer, the caret remembered between entries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imgui/kvn_editor_harness.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"

namespace {

using kvn_test::editor_harness;

// Enters text entry with Ctrl+click on the last drawn item.
void enter_text_entry(editor_harness& h, const std::function<void()>& body) {
    h.frames(2, body);
    h.ctrl(true);
    h.click(h.at(0.5f, 0.5f), body);
    h.ctrl(false);
    h.frame(body);
    ASSERT_TRUE(ImGui::TempInputIsActive(GImGui->InputTextState.ID)) << "the editor is in text entry";
}

int caret() { return GImGui->InputTextState.Stb.cursor; }

// Moves the caret to the position with the Left and Right keys.
void put_caret(editor_harness& h, int position, const std::function<void()>& body) {
    while (caret() > position) h.tap(ImGuiKey_LeftArrow, body);
    while (caret() < position) h.tap(ImGuiKey_RightArrow, body);
}

struct float_case {
    int caret;
    ImGuiKey key;
    float expected;
};

TEST(DigitStep, TheCaretsDigitDecidesTheFloatStep) {
    const std::vector<float_case> cases = {
        {4, ImGuiKey_UpArrow, 12.445f},    // after 12.3: tenths (the first entry's caret)
        {4, ImGuiKey_DownArrow, 12.245f},  //
        {3, ImGuiKey_UpArrow, 12.345f},    // right after the point: no step
        {2, ImGuiKey_UpArrow, 13.345f},    // after the ones
        {1, ImGuiKey_DownArrow, 2.345f},   // after the tens
        {5, ImGuiKey_UpArrow, 12.355f},    // hundredths
        {6, ImGuiKey_UpArrow, 12.346f},    // thousandths
    };
    for (const float_case& c : cases) {
        editor_harness h;
        float value = 12.345f;
        // A label of its own: the caret is remembered per item for the process.
        const std::string label = "##f" + std::to_string(&c - cases.data());
        const auto body = [&] { kvn_imgui_drag_float(label.c_str(), &value, 0.1f, 0.0f, 0.0f, "%.3f", 0); };
        enter_text_entry(h, body);
        EXPECT_EQ(caret(), 4) << "first entry: after the first decimal";
        put_caret(h, c.caret, body);
        h.tap(c.key, body);
        EXPECT_NEAR(value, c.expected, 1e-4f) << "caret " << c.caret;
    }
}

// An integer drag field in text entry with the caret at a position.
struct int_entry {
    editor_harness h;
    int value;
    int minimum;
    int maximum;
    std::function<void()> body = [this] { kvn_imgui_drag_int("##i", &value, 1.0f, minimum, maximum, "%d", 0); };

    int_entry(int start, int low, int high, int caret_at) : value(start), minimum(low), maximum(high) {
        enter_text_entry(h, body);
        put_caret(h, caret_at, body);
    }
    void tap(ImGuiKey key) { h.tap(key, body); }
    // One frame of wheel movement and the frame that applies the text.
    void wheel(float amount) {
        h.wheel(amount, body);
        h.frame(body);
    }
};

TEST(DigitStep, AnIntegerThatGrowsADigitKeepsTheCaretOnItsDigit) {
    int_entry e(99, 0, 0, 2);
    e.tap(ImGuiKey_UpArrow);
    EXPECT_EQ(e.value, 100);
    EXPECT_EQ(caret(), 3) << "still after the ones";
    e.tap(ImGuiKey_UpArrow);
    EXPECT_EQ(e.value, 101);
    e.tap(ImGuiKey_DownArrow);
    e.tap(ImGuiKey_DownArrow);
    EXPECT_EQ(e.value, 99);
    EXPECT_EQ(caret(), 2) << "one digit less: the caret follows";
}

TEST(DigitStep, AHeldKeyRepeatsAndLeavesTheCaretWhereItIs) {
    int_entry e(98, 0, 0, 2);
    std::vector<int> seen;
    e.h.key(ImGuiKey_UpArrow, true);
    for (int i = 0; i < 60 && seen.size() < 3; ++i) {
        e.h.frame(e.body);
        if (e.value != 98 && (seen.empty() || seen.back() != e.value)) seen.push_back(e.value);
    }
    e.h.key(ImGuiKey_UpArrow, false);
    // 99 on the press; the repeats come after 0.2 s: 100 leaves the caret
    // after "10", so the next repeat steps the tens.
    EXPECT_EQ(seen, (std::vector<int>{99, 100, 110}));
}

TEST(DigitStep, TheWheelStepsABoundedIntegerUpToItsMaximum) {
    int_entry e(5, 0, 10, 1);
    std::vector<int> seen;
    for (int notch = 0; notch < 6; ++notch) {
        e.wheel(1.0f);
        seen.push_back(e.value);
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 7, 8, 9, 10, 10}));
    e.wheel(-3.0f);
    EXPECT_EQ(e.value, 9) << "one step per wheel frame, whatever the amount";
}

TEST(DigitStep, ARangeWithoutWidthDoesNotClamp) {
    int_entry e(5, 3, 3, 1);
    e.tap(ImGuiKey_UpArrow);
    EXPECT_EQ(e.value, 6);
}

TEST(DigitStep, TheCaretComesBackToTheSameDigitOnTheNextEntry) {
    editor_harness h;
    float value = 12.345f;
    const auto body = [&] { kvn_imgui_drag_float("##f", &value, 0.1f, 0.0f, 0.0f, "%.3f", 0); };
    enter_text_entry(h, body);
    put_caret(h, 2, body);
    h.tap(ImGuiKey_Enter, body);
    ASSERT_EQ(GImGui->ActiveId, 0u) << "Enter leaves the entry";

    enter_text_entry(h, body);
    EXPECT_EQ(caret(), 2);
    EXPECT_FALSE(GImGui->InputTextState.HasSelection());
    h.tap(ImGuiKey_UpArrow, body);
    EXPECT_NEAR(value, 13.345f, 1e-4f);
}

}  // namespace
