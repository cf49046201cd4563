// The analyzer's panel in headless ImGui frames: the rows shown with and
// without a stream and beat column, the frequency labels, the tap button
// that stops at six taps, and the band sliders made, dragged and deleted
// over the graph.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>

#include "audio/kvn_analyzer_slider.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_audioanalyzer_fixture.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

namespace s = kvn_settings;
// The drag over 3000 pixels further down counts on being longer than this width.
constexpr float panel_width = 800.0f;
constexpr float panel_height = 400.0f;

// Runs the analyzer in an ImGui context without a window on screen. frame() draws the panel once
// under a given pointer and click() strings three frames into a press and release. The window
// helpers then read ImGui's own window list, so the tests aim at what the last frame laid out. A
// test has to draw before it looks a window up.
class AudioAnalyzerPanel : public kvn_test::analyzer_test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body but not TearDown, which then resets optionals
        // and pointers that are still empty.
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        analyzer_test::SetUp();
        main_frame.emplace();
        imgui.emplace(panel_width, panel_height);
        // The analyzer comes last, so that the registry, the main frame and the ImGui context
        // stand when it makes its sliders.
        make();
    }
    void TearDown() override {
        // The analyzer outlives the context and the main frame; the base TearDown destroys it, and
        // only then the registry its sliders' addresses are in.
        imgui.reset();
        main_frame.reset();
        analyzer_test::TearDown();
    }
    // The default pointer lies outside the display, so a plain frame() hovers nothing.
    void frame(ImVec2 pointer = ImVec2(-100, -100), bool left = false, bool right = false) {
        imgui->frame_with_buttons(pointer, left, right, [this] { analyzer->draw_contents(); });
    }
    // A click: the pointer comes, the button goes down, then up.
    void click(ImVec2 at, bool right = false) {
        // ImGui finds the hovered window from the frame before, so the pointer has to rest on the
        // target for a frame before the press.
        frame(at, false, false);
        frame(at, !right, right);
        frame(at, false, false);
    }
    // The window of the last frame whose name holds part.
    static ImGuiWindow* window_named(const std::string& part) {
        // ImGui keeps windows that are no longer drawn in this list, hence the test of Active. A
        // child's name is built from its parent's name and an ID, so only a part of it is
        // compared.
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && std::string(window->Name).find(part) != std::string::npos) return window;
        return nullptr;
    }
    static ImGuiWindow* open_popup() {
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && (window->Flags & ImGuiWindowFlags_Popup)) return window;
        return nullptr;
    }
    // The first entry of the open pop-up menu.
    void click_first_popup_entry() {
        frame(ImGui::GetIO().MousePos);  // the menu appears in full
        ImGuiWindow* popup = open_popup();
        // This leaves the helper only, not the test. Both callers assert the slider count next,
        // which stops them if no menu was open.
        ASSERT_NE(popup, nullptr);
        // Half the height, at most 12 pixels down: a menu 20 high is hit at 10, one 60 high at 12,
        // still in its first row.
        click(ImVec2(popup->Pos.x + 20.0f, popup->Pos.y + std::min(popup->Size.y / 2.0f, 12.0f)));
    }
    // The graph's left edge and width (screen pixels) over the sliders canvas.
    std::pair<float, float> graph_span() {
        float handle = 0.0f;
        imgui->frame_with_buttons(ImVec2(-100, -100), false, false, [&] {
            handle = kvn_analyzer_sliders_container::handle_width();
            analyzer->draw_contents();
        });
        ImGuiWindow* canvas = window_named("AnalizerSlidersCanvas");
        // Half a handle hangs over at each end: a canvas 700 wide with handles of 20 has a graph
        // that starts 10 in and is 680 wide.
        return {canvas->Pos.x + handle / 2.0f, canvas->Size.x - handle};
    }

    std::optional<kvn_test::main_frame_scope> main_frame;
    std::optional<kvn_test::imgui_test_context> imgui;
};

// One analyzer goes through all three cases, so the last one also shows that the stream's row goes
// away again.
TEST_F(AudioAnalyzerPanel, RowsFollowTheStreamAndTheBeatColumn) {
    struct layout_case {
        const char* name;
        double rate;
        bool beat_column;
    };
    // Filled by the first case, which therefore has to be one without a stream.
    std::optional<float> top_without_stream;
    for (const layout_case& c : {layout_case{"no stream", 0.0, true}, layout_case{"stream", 44100.0, true},
                                 layout_case{"no beat column", 0.0, false}}) {
        stream.rate = c.rate;
        config->set(s::generators_showtimeloop, c.beat_column);
        // ImGui sizes windows from what an earlier frame measured, so the changed layout gets a
        // second frame before it is read.
        frame();
        frame();
        ImGuiWindow* graph = window_named("AudioAnalyzerFrame");
        ASSERT_NE(graph, nullptr) << c.name;
        if (!top_without_stream) top_without_stream = graph->Pos.y;
        // The stream's row pushes the graph down by about one row: with rows of 20 pixels, by more
        // than 19.
        if (c.rate > 0.0)
            EXPECT_GT(graph->Pos.y, *top_without_stream + ImGui::GetFrameHeight() - 1.0f) << c.name;
        else
            EXPECT_EQ(graph->Pos.y, *top_without_stream) << c.name;
        // Of the 800 pixels, the graph ends before 720 beside the beat column and after 780
        // without it.
        if (c.beat_column)
            EXPECT_LT(graph->Pos.x + graph->Size.x, panel_width - 80.0f) << c.name;
        else
            EXPECT_GT(graph->Pos.x + graph->Size.x, panel_width - 20.0f) << c.name;
    }
}

// Thousands are rounded, not cut: 2840 gives 3kHz and 22720 gives 23kHz, while 1420 goes down to
// 1kHz.
TEST_F(AudioAnalyzerPanel, FrequencyLabels) {
    const std::vector<std::pair<float, std::string>> cases{
        {22, "22Hz"}, {710, "710Hz"}, {1420, "1kHz"}, {2840, "3kHz"}, {22720, "23kHz"}};
    for (const auto& [hz, text] : cases) EXPECT_EQ(kvn_audioanalyzer::frequency_label(hz), text);
}

TEST_F(AudioAnalyzerPanel, TheTapButtonStopsAtSixTaps) {
    config->set(s::generators_beatdetectiontype, 1);
    frame();
    frame();
    const kvn_rect& button = analyzer->tap_button().get_screen_rect();
    const ImVec2 at((button.x1 + button.x2) / 2.0f, (button.y1 + button.y2) / 2.0f);
    ASSERT_GT(button.x2, button.x1);
    for (int i = 0; i < 10; ++i) {
        // Evenly spaced taps give the same tempo whichever six are kept: 60000 / 100 ms = 600 bpm.
        kvn_shell::set_engine_time(100.0 * (i + 1));
        click(at);
    }
    EXPECT_EQ(analyzer->tempo().tap_count(), 6u);
    EXPECT_EQ(analyzer->tap_button().get_text(), "6");
    // Full, the button is drawn red.
    frame();
    // GetColorU32 applies the style's alpha, so this is comparable with the colours in the
    // vertices. One match inside the button is enough, since the smoothed rim fades to
    // transparent.
    const ImU32 red = ImGui::GetColorU32(ImVec4(0.8f, 0.0f, 0.0f, 0.8f));
    bool drawn_red = false;
    const ImDrawData* drawn = ImGui::GetDrawData();
    for (int list = 0; list < drawn->CmdListsCount; ++list)
        for (const ImDrawVert& vertex : drawn->CmdLists[list]->VtxBuffer)
            drawn_red = drawn_red || (vertex.col == red && vertex.pos.x >= button.x1 && vertex.pos.x <= button.x2 &&
                                      vertex.pos.y >= button.y1 && vertex.pos.y <= button.y2);
    EXPECT_TRUE(drawn_red);
    EXPECT_FLOAT_EQ(analyzer->compute_bpm(), 600.0f);
}

TEST_F(AudioAnalyzerPanel, RightClicksAtTheGraphEdgesMakeSliders) {
    // A new analyzer already has two sliders; without them the counts and addresses below come
    // from the clicks alone.
    analyzer->clear_sliders();
    frame();
    frame();
    const auto [left, width] = graph_span();
    ImGuiWindow* canvas = window_named("AnalizerSlidersCanvas");
    const float y = canvas->Pos.y + canvas->Size.y / 2.0f;
    // Half a pixel inside each edge. Positions are fractions of the graph's width, so the
    // tolerance of 2.5 pixels is about 0.0037 on a graph 680 wide.
    for (const auto& [x, expected] : {std::pair{left + 0.5f, 0.0f}, std::pair{left + width - 0.5f, 1.0f}}) {
        click(ImVec2(x, y), true);
        click_first_popup_entry();
        ASSERT_EQ(analyzer->slider_count(), expected == 0.0f ? 1u : 2u);
        // ImGui takes the pointer in whole pixels.
        EXPECT_NEAR(analyzer->slider_at(analyzer->slider_count() - 1)->position(), expected, 2.5f / width);
    }
    EXPECT_TRUE(registry->find_by_address("/kvn/audiochannel1"));
}

TEST_F(AudioAnalyzerPanel, SlidersDragClampedAndDeleteFromTheirMenu) {
    frame();
    frame();
    ASSERT_EQ(analyzer->slider_count(), 2u);
    // A slider's window carries its address in its name.
    ImGuiWindow* first = window_named("/kvn/audiochannel0");
    ASSERT_NE(first, nullptr);
    const ImVec2 grab(first->Pos.x + first->Size.x / 2.0f, first->Pos.y + first->Size.y / 2.0f);
    frame(grab, true);
    frame(ImVec2(grab.x + 2.0f, grab.y), true);
    // Far beyond the display's right edge; the position still has to end at exactly 1.
    frame(ImVec2(grab.x + 3000.0f, grab.y), true);
    // Released out there, so that the drag is over before the second slider is clicked.
    frame(ImVec2(grab.x + 3000.0f, grab.y), false);
    EXPECT_EQ(analyzer->slider_at(0)->position(), 1.0f);

    frame();
    ImGuiWindow* second = window_named("/kvn/audiochannel1");
    ASSERT_NE(second, nullptr);
    click(ImVec2(second->Pos.x + second->Size.x / 2.0f, second->Pos.y + second->Size.y / 2.0f), true);
    click_first_popup_entry();
    ASSERT_EQ(analyzer->slider_count(), 1u);
    // The slider left is the dragged one, and the deleted one has given its address back to the
    // registry.
    EXPECT_EQ(analyzer->slider_at(0)->local_id(), 0);
    EXPECT_FALSE(registry->find_by_address("/kvn/audiochannel1"));
}

TEST_F(AudioAnalyzerPanel, AddWaitsForAPresetName) {
    stream.rate = 44100.0;
    stream.channels = 2;
    frame();
    frame();
    // "Presets" at the row's right end, then "Add to presets".
    const float row_y = GImGui->Style.WindowPadding.y + ImGui::GetFrameHeight() / 2.0f;
    // 110 pixels from the right padding and 4 into the button: with a padding of 8 that is x =
    // 686.
    click(ImVec2(panel_width - GImGui->Style.WindowPadding.x - 110.0f + 4.0f, row_y));
    frame();
    ImGuiWindow* menu = open_popup();
    ASSERT_NE(menu, nullptr);
    click(ImVec2(menu->Pos.x + 20.0f, menu->Pos.y + GImGui->Style.WindowPadding.y + 6.0f));
    frame();
    ImGuiWindow* dialog = nullptr;
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && (window->Flags & ImGuiWindowFlags_Modal)) dialog = window;
    ASSERT_NE(dialog, nullptr);
    // The middle of the dialog's second row. With a title bar and rows of 20, a padding of 8 and a
    // spacing of 4, it lies 20 + 8 + 20 + 4 + 10 = 62 pixels down.
    const ImVec2 add(dialog->Pos.x + GImGui->Style.WindowPadding.x + 40.0f,
                     dialog->Pos.y + dialog->TitleBarHeight() + GImGui->Style.WindowPadding.y +
                         ImGui::GetFrameHeight() + GImGui->Style.ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f);
    // With the name still empty nothing is saved and the dialog stays open, so the same spot can
    // be clicked again.
    click(add);
    EXPECT_TRUE(analyzer->user_presets().empty());
    // Into the name field, then "Add".
    click(ImVec2(add.x, add.y - ImGui::GetFrameHeight() - GImGui->Style.ItemSpacing.y));
    ImGui::GetIO().AddInputCharactersUTF8("Live");
    // The queued characters are read by the next frame; it has to pass while the field still has
    // the focus.
    frame(add);
    click(add);
    ASSERT_EQ(analyzer->user_presets().size(), 1u);
    // Only the name and its separator are compared; the slider values follow them.
    EXPECT_EQ(analyzer->user_presets()[0].substr(0, 6), "Live##");
}

}  // namespace
