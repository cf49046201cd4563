// The time fields with a fake pointer and keyboard: the texts of a time,
// typed minutes carrying into the hours, the unit switch and the program's
// frame rate standing in for a rate of 0.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "imgui/kvn_framed_editor_fixture.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"

namespace {

using kvn_test::editor_harness;

// The centre of timecode field i (0 = hours) of a row at the window's start.
ImVec2 field_centre(int i) {
    // Callers run a frame first: CalcTextSize measures with the font that a frame has set.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::CalcTextSize("000").x;
    // Each field is as wide as "000" and the next one follows after " : ". If these measure 21 and
    // 14 pixels, the step is 35 and the centre of field 2 lies 70 + 10.5 = 80.5 pixels right of
    // the padding.
    const float step = width + ImGui::CalcTextSize(" : ").x;
    return ImVec2(style.WindowPadding.x + static_cast<float>(i) * step + width / 2,
                  style.WindowPadding.y + ImGui::GetFrameHeight() / 2);
}

// The text a field offers for typing (Ctrl+click), left again with Escape.
std::string field_text(editor_harness& h, int i, const std::function<void()>& body) {
    h.frame(body);
    h.ctrl(true);
    h.click(field_centre(i), body);
    h.ctrl(false);
    // One more frame with Ctrl up, so that the entry is open and filled before its text is read.
    h.frame(body);
    const ImGuiInputTextState& state = GImGui->InputTextState;
    // ImGui keeps the state of the last text entry after it closes. Comparing its ID with the
    // active item stops an old text from passing for this field's, and the size check avoids
    // reading an empty buffer. The fallback text makes a failed comparison explain itself.
    std::string text = GImGui->ActiveId == state.ID && state.TextA.Size > 0 ? state.TextA.Data : "(no text entry)";
    // Escape drops the entry without applying it, so reading a field leaves the time alone and the
    // next field can be opened.
    h.tap(ImGuiKey_Escape, body);
    return text;
}

std::array<std::string, 4> field_texts(editor_harness& h, const std::function<void()>& body) {
    std::array<std::string, 4> texts;
    // The fields are opened one after the other from hours to frames, each over several frames, so
    // the body must draw the same row every time.
    for (int i = 0; i < 4; ++i) texts[i] = field_text(h, i, body);
    return texts;
}

// Types the text into field i and presses Enter.
void type_into(editor_harness& h, int i, const char* text, const std::function<void()>& body) {
    // Ctrl is held for both the click that opens the entry and the A that selects its text, then
    // released, since ImGui ignores typed characters under Ctrl.
    h.frame(body);
    h.ctrl(true);
    h.click(field_centre(i), body);
    h.tap(ImGuiKey_A, body);  // select all
    h.ctrl(false);
    // Each byte goes in as one character, so the text has to be plain ASCII. The characters are
    // queued and the next frame takes them.
    for (const char* c = text; *c; ++c) h.io().AddInputCharacter(static_cast<unsigned>(*c));
    h.frame(body);
    h.tap(ImGuiKey_Enter, body);
}

TEST(TimeInput, FieldsOfATimeAtFortyMillisecondFrames) {
    editor_harness h;
    const int length = 100000;  // frames of 40 ms
    // 3723480 ms in all. The 480 ms left after the whole seconds make 480 / 40 = 12 frames.
    const int ms = 3600000 + 2 * 60000 + 3 * 1000 + 480;
    // The time passes through a float fraction of the 4000000 ms length, here about 0.931.
    // Neighbouring floats there are some 6e-8 apart, or 0.24 ms, far less than one frame, so the
    // fields come back exact.
    float fraction = static_cast<float>(ms) / (length * 40.0f);
    const auto body = [&] { kvn_imgui_time_input("t", &fraction, length, 40.0f); };
    EXPECT_EQ(field_texts(h, body), (std::array<std::string, 4>{"01", "02", "03", "12"}));
}

TEST(TimeInput, FieldsShowTheirValuesPaddedToTwoDigits) {
    struct padded_case {
        int value;
        const char* shown;
    };
    // Two digits are a minimum, not a limit: 123 keeps all three, and a minus sign counts as one
    // of the two places, so -5 gets no zero.
    const std::vector<padded_case> cases = {{0, "{ 00 }"},    {7, "{ 07 }"},  {42, "{ 42 }"},
                                            {123, "{ 123 }"}, {-5, "{ -5 }"}, {-42, "{ -42 }"}};
    editor_harness h;
    for (const padded_case& c : cases) {
        int hours = c.value, minutes = 1, seconds = 2, frames = 3;
        bool changed = false, edited = false, text_entry = false;
        std::string text;
        h.frame([&] {
            ImGui::LogToBuffer();
            kvn_imgui_timecode_fields("t", hours, minutes, seconds, frames, changed, edited, text_entry);
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        // Searching backwards from position 0 can match only at the very start, where the hours
        // field, drawn first, must stand.
        EXPECT_EQ(text.rfind(c.shown, 0), 0u) << c.value << " drew " << text;
        // No other field can produce this text: minutes and seconds are 1 and 2, and none of the
        // hours is 3.
        EXPECT_NE(text.find("{ 03 }"), std::string::npos) << "the frames field, " << text;
    }
}

TEST(TimeInput, TypedMinutesCarryIntoTheHoursAndAreClampedToTheLength) {
    struct carry_case {
        int length;  // frames of 40 ms
        int typed_ms;
    };
    // 75 minutes are 4500000 ms. The first length is 8000000 ms, so the fraction becomes 0.5625;
    // the second is only 3600000 ms, so the time stops at the end and the fraction is 1.
    const std::vector<carry_case> cases = {
        {200000, 75 * 60000},  // 8000 s: 01 : 15 : 00 : 00
        {90000, 90000 * 40},   // one hour: the end
    };
    for (const carry_case& c : cases) {
        editor_harness h;
        float fraction = 0.0f;
        bool changed = false;
        // The call stands left of the "or" so that it runs in every frame. With the flag first,
        // the row would no longer be drawn once a change had been seen.
        const auto body = [&] { changed = kvn_imgui_time_input("t", &fraction, c.length, 40.0f) || changed; };
        type_into(h, 1, "75", body);
        EXPECT_TRUE(changed);
        EXPECT_FLOAT_EQ(fraction, static_cast<float>(c.typed_ms) / (c.length * 40.0f)) << "length " << c.length;
        if (c.length == 200000) {
            EXPECT_EQ(field_texts(h, body), (std::array<std::string, 4>{"01", "15", "00", "00"}));
        }
    }
}

TEST(TimeInput, TypingAppliesOnlyWhenTheEntryIsLeft) {
    editor_harness h;
    float fraction = 0.0f;
    const auto body = [&] { kvn_imgui_time_input("t", &fraction, 200000, 40.0f); };
    h.frame(body);
    h.ctrl(true);
    h.click(field_centre(2), body);
    h.tap(ImGuiKey_A, body);
    h.ctrl(false);
    h.io().AddInputCharacter('9');
    // Two frames with the 9 typed but not confirmed; the fraction must still be exactly 0.
    h.frames(2, body);
    EXPECT_EQ(fraction, 0.0f);
    h.tap(ImGuiKey_Enter, body);
    // 9 s of 8000 s is 0.001125.
    EXPECT_FLOAT_EQ(fraction, 9000.0f / (200000 * 40.0f));
}

TEST(TimeInput, CtrlWheelStepsAFieldAtOnce) {
    editor_harness h;
    float fraction = 0.0f;
    const auto body = [&] { kvn_imgui_time_input("t", &fraction, 200000, 40.0f); };
    h.frame(body);
    // The field is only hovered, never clicked, so the steps need neither a text entry nor Enter.
    h.move_to(field_centre(2));
    h.ctrl(true);
    h.wheel(1.0f, body);
    h.shift(true);
    h.wheel(1.0f, body);
    // Ctrl stays down for both turns, and the second adds to the result of the first: 1000 + 10000
    // ms.
    EXPECT_FLOAT_EQ(fraction, 11000.0f / (200000 * 40.0f)) << "1 s, then 10 s with Shift";
}

// The time fields read the program's frame rate from the context's settings
// store: the test's own is installed there.
class TimeFieldTest : public kvn_test::framed_editor_test {
protected:
    kvn_test::scratch_config config_;
    // Has to stay below the store it refers to: members are built in this order and destroyed in
    // reverse, so the store is removed from the context before it goes away.
    const kvn_scoped_install<kvn_config> installed_config_{*config_};
};

TEST_F(TimeFieldTest, RateZeroUsesTheProgramsFrameRate) {
    struct rate_case {
        int configured;
        const char* frames;  // of 1480 ms
    };
    // 1480 ms leaves 480 ms after the whole second. At 25 frames per second that is 480 / 40 = 12
    // frames; at 30 it is 480 / 33.3 = 14.4, shown as 14.
    const std::vector<rate_case> cases = {
        {25, "12"},  // 40 ms frames
        {0, "14"},   // a stored 0: the default 30 frames per second, no division by zero
        {-5, "14"},
    };
    for (const rate_case& c : cases) {
        config_->set(kvn_settings::performance_framerate, c.configured);
        int ms = 1480;
        // The rate of 0 in the last argument is what sends the field to the configured rate.
        const auto body = [&] { kvn_imgui_time_input_ms("t", &ms, 10000, 0.0f); };
        EXPECT_EQ(field_text(*harness, 3, body), c.frames) << "configured " << c.configured;
        EXPECT_EQ(field_text(*harness, 2, body), "01") << "configured " << c.configured;
    }
}

TEST_F(TimeFieldTest, MillisecondsOfTypedTimecode) {
    config_->set(kvn_settings::performance_framerate, 25);
    int ms = 0;
    bool changed = false;
    const auto body = [&] { changed = kvn_imgui_time_input_ms("t", &ms, 100000, 0.0f) || changed; };
    type_into(*harness, 3, "5", body);
    EXPECT_TRUE(changed);
    // 5 frames at 25 per second are 5 * 40 ms.
    EXPECT_EQ(ms, 200);
}

TEST_F(TimeFieldTest, SwitchingTheUnitKeepsTheMilliseconds) {
    config_->set(kvn_settings::performance_framerate, 25);
    int unit = 1;
    int ms = 61480;
    bool changed = false;
    ImRect button;
    const auto body = [&] {
        changed = kvn_imgui_time_field(&unit, "time", &ms, 1.0f, 0, 100000, "%d") || changed;
        // Read right after the call, when the last item is the unit button; its rectangle is what
        // the loop clicks.
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    // Starts from unit 1, so each of the three rounds is a real switch: to 0, back to 1 and to 0
    // again.
    for (const int wanted : {0, 1, 0}) {
        harness->frame(body);
        harness->click(button.GetCenter(), body);
        harness->frame(body);
        // The popup's window is filled in only when the popup is drawn, which is why a frame runs
        // between the click and this line.
        ImGuiWindow* popup = GImGui->OpenPopupStack.empty() ? nullptr : GImGui->OpenPopupStack.back().Window;
        ASSERT_NE(popup, nullptr) << "the unit button opens the list";
        const ImGuiStyle& style = ImGui::GetStyle();
        const float line = ImGui::GetTextLineHeightWithSpacing();
        // Aims at the middle of the wanted row: row 1 lies 1.5 line heights below the popup's top
        // padding.
        harness->click(ImVec2(popup->Pos.x + style.WindowPadding.x + 4,
                              popup->Pos.y + style.WindowPadding.y + (static_cast<float>(wanted) + 0.5f) * line),
                       body);
        EXPECT_EQ(unit, wanted);
        EXPECT_EQ(ms, 61480);
        // The flag gathers the results of all frames since the start, so neither opening the list
        // nor choosing from it may report a change.
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(time_field_units().at(0), "ms");
    EXPECT_EQ(time_field_units().at(1), "hh:mm:ss:ff");
}

}  // namespace
