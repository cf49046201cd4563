// The clip's transport row in headless ImGui frames with a scripted pointer
// and keyboard, on real clips with fake media: typed speeds and the pause
// they may bring, play modes the media refuses, the time fields and the
// range bar writing the clip's sliders, the key menu and the speed's reset;
// and the jump to shortly before key out.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_clip_play_modes.h"
#include "imgui/kvn_editor_harness.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

// A fake media that refuses the play modes the test names.
class transport_media : public kvn_test::clip_fake_media {
public:
    using clip_fake_media::clip_fake_media;
    bool supports_play_mode(const wxString& mode) override { return refused.count(std::string(mode.utf8_str())) == 0; }
    std::set<std::string> refused;
};

class ClipTransport : public kvn_test::clip_test {
protected:
    static constexpr float transport_width = 640.0f;
    const std::string suffix = "7";

    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        clip_test::SetUp();
        frame_scope = std::make_unique<kvn_test::main_frame_scope>();
        harness = std::make_unique<kvn_test::editor_harness>();
        body = [this] { clip->draw_transport(suffix); };
        frame();
    }
    void TearDown() override {
        harness.reset();
        clip_test::TearDown();
        frame_scope.reset();
    }
    transport_media& give_transport_media(unsigned frames = 100, float duration = 40.0f,
                                          int kind = kvn_media_kind::movie) {
        clip->set_media(nullptr, true);
        own_media = std::make_unique<transport_media>(frames, duration, kind);
        clip->set_media(own_media.get(), true);
        frame();
        return *own_media;
    }
    void frame() { harness->frame(body); }

    static float fh() { return ImGui::GetFrameHeight(); }
    static const ImGuiStyle& style() { return ImGui::GetStyle(); }
    float right_edge() const { return transport_width - style().WindowPadding.x; }
    ImVec2 play_button() const { return {style().WindowPadding.x + fh() / 2, style().WindowPadding.y + fh() / 2}; }
    ImVec2 mode_combo() const { return {right_edge() - 2 * fh(), style().WindowPadding.y + fh() / 2}; }
    // Rows: play/time/mode, range bar, key fields, speed; the bar takes
    // what is left between the first and the third.
    float speed_row_y() const {
        const ImGuiID id = ImGui::FindWindowByName("editors")->GetID(("Speed##" + suffix).c_str());
        for (float y = 0.0f; y < 300.0f; y += 1.0f) {
            harness->move_to(ImVec2(transport_width / 2, y));
            harness->frame(body);
            if (GImGui->HoveredId == id) return y + fh() / 2;
        }
        ADD_FAILURE() << "no speed slider";
        return 0.0f;
    }
    ImVec2 speed_slider() const { return {transport_width / 2, speed_row_y()}; }
    // Field i (0 = hours) of the key-in or the key-out time.
    ImVec2 key_field(bool key_out, int i) const {
        const float w000 = ImGui::CalcTextSize("000").x;
        const float colon = ImGui::CalcTextSize(" : ").x;
        const float whole = 4 * w000 + 3 * colon + ImGui::CalcTextSize("  ").x;
        const float left = key_out ? right_edge() - whole : style().WindowPadding.x;
        return {left + static_cast<float>(i) * (w000 + colon) + w000 / 2, speed_row_y() - fh() - style().ItemSpacing.y};
    }
    ImRect range_bar() const {
        const float top = style().WindowPadding.y + fh() + style().ItemSpacing.y;
        const float bottom = key_field(false, 0).y - fh() / 2 - style().ItemSpacing.y;
        return {ImVec2(style().WindowPadding.x, top), ImVec2(right_edge(), bottom)};
    }
    // Where a value v sits on the bar (as the range bar draws it).
    float bar_x(float v) const {
        const ImRect bar = range_bar();
        const float u = fh() / 18.0f;
        const float band_left = bar.Min.x + 5 * u;
        const float band_width = bar.GetWidth() - 10 * u;
        return band_left + 2 + 7 * u + v * (band_width - 4 - 14 * u);
    }

    void click(ImVec2 at) { harness->click(at, body); }
    // Ctrl+click into a field, select all, type, Enter.
    void type_into(ImVec2 at, const char* text) {
        frame();
        harness->ctrl(true);
        click(at);
        harness->tap(ImGuiKey_A, body);
        harness->ctrl(false);
        for (const char* c = text; *c; ++c) harness->io().AddInputCharacter(static_cast<unsigned>(*c));
        frame();
        harness->tap(ImGuiKey_Enter, body);
        frame();
    }
    // The open popup window (a combo's list or a menu), or null.
    static ImGuiWindow* open_popup() {
        for (ImGuiWindow* window : GImGui->Windows)
            if ((window->Flags & ImGuiWindowFlags_Popup) && window->Active) return window;
        return nullptr;
    }
    // Entry i of the open popup's list.
    static ImVec2 popup_entry(int i) {
        const ImGuiWindow* popup = open_popup();
        if (!popup) return {-100.0f, -100.0f};
        const float step = ImGui::GetFontSize() + style().ItemSpacing.y;
        return {popup->DC.CursorStartPos.x + 10.0f,
                popup->DC.CursorStartPos.y + static_cast<float>(i) * step + ImGui::GetFontSize() / 2};
    }
    // Opens the mode combo and clicks entry i; answers whether the list
    // stayed open (a disabled entry cannot be chosen).
    bool choose_mode(int i) {
        click(mode_combo());
        frame();
        click(popup_entry(i));
        frame();
        const bool stayed = open_popup() != nullptr;
        if (stayed) click(ImVec2(transport_width / 2, 400.0f));
        frame();
        return stayed;
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame_scope;
    std::unique_ptr<kvn_test::editor_harness> harness;
    std::function<void()> body;
    std::unique_ptr<transport_media> own_media;
};

TEST_F(ClipTransport, TypedSpeedZeroPausesAtNormalSpeedAndFromZeroPlaysFirst) {
    struct speed_case {
        const char* name;
        float speed_before;  // Speed value
        bool paused_before;
        const char* typed;
        float speed_after;
        bool stopped_after;  // the Mode is "stop"
    };
    const std::vector<speed_case> cases = {
        {"0 at speed 1", 0.6f, false, "0", 0.6f, true},
        {"0 at speed 3", 0.8f, false, "0", 0.6f, true},
        {"2 from standstill", 0.5f, true, "2", 0.7f, false},
        {"2 from speed 1 paused: stays paused", 0.6f, true, "2", 0.7f, true},
        {"-1 while playing", 0.6f, false, "-1", 0.4f, false},
    };
    for (const speed_case& c : cases) {
        give_transport_media();
        clip->set_play_mode("loop");
        clip->play();
        if (c.paused_before) clip->pause();
        clip->speed_slider().setValue(c.speed_before);
        type_into(speed_slider(), c.typed);
        EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), c.speed_after) << c.name;
        EXPECT_EQ(clip->get_play_mode_name(), c.stopped_after ? "stop" : "loop") << c.name;
        // The play button follows the speed, and a typed 0 pauses it.
        EXPECT_EQ(clip->is_playing(), std::strcmp(c.typed, "0") != 0) << c.name;
    }
}

TEST_F(ClipTransport, ModesTheMediaRefusesAreGreyedAndCannotBeChosen) {
    struct mode_case {
        const char* name;
        bool with_media;
        int kind;
        std::set<std::string> refused;
    };
    const std::vector<mode_case> cases = {
        {"movie", true, kvn_media_kind::movie, {"bounce", "jitter", "random"}},
        {"live input", true, kvn_media_kind::live, {"oneshot", "bounce", "jitter", "random"}},
        {"no media", false, kvn_media_kind::movie, {}},
    };
    for (const mode_case& c : cases) {
        if (c.with_media) {
            give_transport_media(100, 40.0f, c.kind).refused = c.refused;
        } else {
            clip->set_media(nullptr, true);
        }
        const std::vector<wxString>& names = kvn_clip_play_modes::names();
        for (int i = 1; i < kvn_clip_play_modes::stop_at_start; ++i) {
            const std::string entry(names[static_cast<std::size_t>(i)].utf8_str());
            const bool refused = c.refused.count(entry) > 0;
            clip->set_play_mode("stop");
            const bool stayed = choose_mode(i);
            EXPECT_EQ(stayed, refused) << c.name << ": " << entry;
            EXPECT_EQ(clip->get_play_mode_name(), refused ? wxString("stop") : names[static_cast<std::size_t>(i)])
                << c.name << ": " << entry;
        }
    }
}

TEST_F(ClipTransport, TimeFieldsAndRangeBarWriteTheSliders) {
    transport_media& movie = give_transport_media(100, 40.0f);  // 4 s
    clip->set_play_mode("loop");
    // Seconds field of key in: 2 s of 4.
    type_into(key_field(false, 2), "2");
    EXPECT_FLOAT_EQ(clip->key_in_slider().get_value(), 0.5f);
    EXPECT_DOUBLE_EQ(clip->get_position(), 0.5) << "the clip rewinds to the new key in";
    ASSERT_FALSE(movie.seeks.empty());
    EXPECT_EQ(movie.seeks.back(), 50);
    // Seconds field of key out: 3 s of 4.
    type_into(key_field(true, 2), "3");
    EXPECT_FLOAT_EQ(clip->key_out_slider().get_value(), 0.75f);
    // Frames field of the current time, right of the play button: the clip
    // stands at key in (2 s), and 10 frames more make 2.4 s, 0.6 of the
    // media; the clip goes there.
    const float w000 = ImGui::CalcTextSize("000").x;
    const float first_field = style().WindowPadding.x + fh() + style().ItemSpacing.x;
    const float field_step = w000 + ImGui::CalcTextSize(" : ").x;
    type_into(ImVec2(first_field + 3 * field_step + w000 / 2, play_button().y), "10");
    EXPECT_NEAR(clip->position_slider().get_value(), 0.6f, 1e-4f);
    EXPECT_NEAR(clip->get_position(), 0.6, 1e-4);
    // Key in dragged on the bar to 0.25: its slider follows.
    // (Points first: finding them moves the pointer.)
    const ImVec2 grab(bar_x(0.5f) - 1.0f, range_bar().Min.y + 2 * fh() / 18.0f);
    const ImVec2 drop(bar_x(0.25f), grab.y);
    frame();
    harness->move_to(grab);
    harness->button(true);
    frame();
    harness->move_to(drop);
    frame();
    frame();
    harness->button(false);
    frame();
    EXPECT_NEAR(clip->key_in_slider().get_value(), 0.25f, 0.01f);
    EXPECT_NEAR(clip->get_position(), clip->key_in_slider().get_value(), 1e-6) << "rewound to key in";
    EXPECT_FLOAT_EQ(clip->key_out_slider().get_value(), 0.75f);
}

TEST_F(ClipTransport, KeyMenuCopiesThePositionAndNeverCrossesTheKeys) {
    struct menu_case {
        const char* name;
        double anchor;
        float key_in, key_out;
        int entry;  // 0 "Copy to Key In", 1 "Copy to Key Out"
        float key_in_after, key_out_after;
        double anchor_after;
    };
    // 100 frames of 40 ms: L = 4000 ms, the jump goes 2000 ms (0.5) back.
    const std::vector<menu_case> cases = {
        {"key in", 0.3, 0.1f, 0.9f, 0, 0.3f, 0.9f, 0.3},
        {"key in after key out", 0.6, 0.1f, 0.4f, 0, 0.6f, 0.6f, 0.6},
        {"key out", 0.7, 0.1f, 0.9f, 1, 0.1f, 0.7f, 0.2},
        {"key out before key in", 0.2, 0.5f, 0.9f, 1, 0.2f, 0.2f, 0.0},
    };
    for (const menu_case& c : cases) {
        give_transport_media(100, 40.0f);
        clip->key_in_slider().setValue(c.key_in);
        clip->key_out_slider().setValue(c.key_out);
        clip->set_position(c.anchor);
        frame();
        harness->io().MouseDown[1] = true;
        harness->move_to(ImVec2(transport_width / 2, range_bar().GetCenter().y));
        frame();
        harness->io().MouseDown[1] = false;
        frame();
        frame();
        ASSERT_NE(open_popup(), nullptr) << c.name << ": a right click on the bar opens the menu";
        clip->set_position(c.anchor);  // the frames above did not move the clock
        click(popup_entry(c.entry));
        EXPECT_FLOAT_EQ(clip->key_in_slider().get_value(), c.key_in_after) << c.name;
        EXPECT_FLOAT_EQ(clip->key_out_slider().get_value(), c.key_out_after) << c.name;
        EXPECT_NEAR(clip->get_position(), c.anchor_after, 1e-6) << c.name;
        EXPECT_LE(clip->key_in_slider().get_value(), clip->key_out_slider().get_value()) << c.name;
    }
}

TEST_F(ClipTransport, ADoubleClickOnTheSpeedResetsIt) {
    give_transport_media();
    clip->speed_slider().setValue(0.8f);
    const ImVec2 at = speed_slider();
    click(at);
    click(at);
    frame();
    EXPECT_FLOAT_EQ(clip->speed_slider().get_value(), 0.6f);
}

TEST_F(ClipTransport, PlayButtonPausesAndPlays) {
    give_transport_media();
    clip->set_play_mode("loop");
    clip->play();
    click(play_button());
    EXPECT_FALSE(clip->is_playing());
    EXPECT_EQ(clip->get_play_mode_name(), "stop");
    click(play_button());
    EXPECT_TRUE(clip->is_playing());
    EXPECT_EQ(clip->get_play_mode_name(), "loop");
}

TEST_F(ClipTransport, ThePositionKnobIsGreenOnlyInAPlayingMode) {
    constexpr ImU32 knob_green = 0xFF00DC00;
    const auto knob_is_green = [] {
        for (const ImDrawVert& vertex : ImGui::FindWindowByName("editors")->DrawList->VtxBuffer)
            if (vertex.col == knob_green) return true;
        return false;
    };
    struct knob_case {
        float mode;
        bool green;
    };
    const std::vector<knob_case> cases = {
        {0.0f, false},
        {1.0f, false},
        {kvn_clip_play_modes::value_of(kvn_clip_play_modes::loop), true},
        {kvn_clip_play_modes::value_of(kvn_clip_play_modes::bounce), true},
    };
    give_transport_media();
    for (const knob_case& c : cases) {
        clip->mode_slider().setValue(c.mode);
        frame();
        EXPECT_EQ(knob_is_green(), c.green) << "Mode " << c.mode;
    }
}

// A card too narrow for both times side by side still shows every field of
// key in and key out: each of the eight fields can be pointed at inside it.
TEST_F(ClipTransport, ANarrowCardShowsAllFourFieldsOfBothKeyTimes) {
    give_transport_media();
    const float w000 = ImGui::CalcTextSize("000").x;
    const float whole = 4 * w000 + 3 * ImGui::CalcTextSize(" : ").x + ImGui::CalcTextSize("  ").x;
    // Room for one time and about half of the other.
    const float card = 1.6f * whole + 2 * style().WindowPadding.x;
    body = [this, card] {
        ImGui::BeginChild("card", ImVec2(card, 300.0f), true);
        clip->draw_transport(suffix);
        ImGui::EndChild();
    };
    frame();
    ImGuiWindow* child = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::strncmp(window->Name, "editors/card", 12) == 0) child = window;
    ASSERT_NE(child, nullptr);
    std::set<ImGuiID> fields;
    for (const char* key : {"keyin", "keyout"}) {
        for (int i = 0; i < 4; ++i) {
            const std::string label = std::string(i < 3 ? " : ##" : "  ##") + key + suffix + std::to_string(i);
            fields.insert(child->GetID(label.c_str()));
        }
    }
    // The row of the key fields: below the range bar, found by pointing.
    const ImGuiID first = child->GetID((" : ##keyin" + suffix + "0").c_str());
    const float x0 = child->Pos.x + style().WindowPadding.x + w000 / 2;
    float row = -1.0f;
    for (float y = child->Pos.y; y < child->Pos.y + 300.0f && row < 0.0f; y += 1.0f) {
        harness->move_to(ImVec2(x0, y));
        frame();
        if (GImGui->HoveredId == first) row = y;
    }
    ASSERT_GE(row, 0.0f) << "no key-in field";
    std::set<ImGuiID> seen;
    for (float x = child->Pos.x; x < child->Pos.x + card; x += 2.0f) {
        harness->move_to(ImVec2(x, row));
        frame();
        if (fields.count(GImGui->HoveredId)) seen.insert(GImGui->HoveredId);
    }
    EXPECT_EQ(seen.size(), fields.size()) << "fields that can be pointed at inside the card";
}

TEST_F(ClipTransport, WithoutMediaTheTimesAreDisabledZeros) {
    clip->set_media(nullptr, true);
    clip->key_in_slider().setValue(0.25f);
    type_into(key_field(false, 2), "2");
    EXPECT_FLOAT_EQ(clip->key_in_slider().get_value(), 0.25f) << "disabled fields take no typing";
}

TEST_F(ClipTransport, JumpBeforeKeyOutGoesFiveSecondsOrHalfTheClipBack) {
    struct jump_case {
        const char* name;
        bool with_media;
        unsigned frames;
        float duration;
        double anchor_after;
    };
    const std::vector<jump_case> cases = {
        {"long media: 5 s", true, 10000, 40.0f, 0.9 - 5000.0 / 400000.0},
        {"short media: half", true, 100, 40.0f, 0.4},
        {"no media", false, 0, 0.0f, 0.3},
        {"no frames", true, 0, 40.0f, 0.3},
        {"frames of no duration", true, 100, 0.0f, 0.3},
    };
    for (const jump_case& c : cases) {
        clip->set_media(nullptr, true);
        if (c.with_media) give_transport_media(c.frames, c.duration);
        clip->key_out_slider().setValue(0.9f);
        clip->set_position(0.3);
        clip->jump_before_key_out();
        EXPECT_NEAR(clip->get_position(), c.anchor_after, 1e-6) << c.name;
    }
}

}  // namespace
