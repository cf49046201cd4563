// The track's cell in the Tracks panel, drawn in headless ImGui frames over
// real tracks: hovering activates, the fader drives the crossfade partner,
// the crossfade toggle of a third track drops the oldest member, a wipe
// chosen in the combo rebuilds the output shader and the master
// composition once, and cells without room stay empty.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "foundation/glsl/kvn_shader_program_cache.h"
#include "kvn_track_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

using kvn_track_test::track_test;

// Three cells of 250 x 200 side by side from (8, 8), 8 pixels apart, over a
// 2:1 output. In each cell (border, padding 8): the fader is 19 + 3 = 22
// wide, the picture 250 - 16 - 22 - 8 = 204 wide and 102 high, starting
// (200 - 102 - 18 - 4) / 2 = 38 below the cell's top; the toggle row lies
// 4 below the picture.
constexpr float tp_cell_w = 250.0f;
constexpr float tp_cell_h = 200.0f;
constexpr float tp_cell_step = tp_cell_w + 8.0f;
constexpr float tp_picture_top = 8.0f + 38.0f;
constexpr float tp_picture_h = 102.0f;
constexpr float tp_row_y = tp_picture_top + tp_picture_h + 4.0f + 9.0f;

float tp_cell_x(int i) { return 8.0f + tp_cell_step * static_cast<float>(i); }

std::size_t tp_cached_programs() {
    std::size_t n = 0;
    for (const auto& [key, entries] : shader_program_cache()) n += entries.size();
    return n;
}

// The child window of a cell, found by its label.
ImGuiWindow* tp_cell_window(const char* label) {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(window->Name, (std::string("/") + label + "_").c_str())) return window;
    }
    return nullptr;
}

// Whether a vertex of that colour lies in the cell's rectangle in the
// last frame (in the cell's own draw list or its parent's, where ImGui
// draws child backgrounds).
bool tp_cell_filled_with(const char* label, ImU32 colour) {
    const ImGuiWindow* window = tp_cell_window(label);
    if (!window) return false;
    const ImRect cell = window->Rect();
    for (const ImDrawList* list : {window->DrawList, window->ParentWindow->DrawList}) {
        for (const ImDrawVert& vertex : list->VtxBuffer) {
            if (vertex.col == colour && cell.Contains(vertex.pos)) return true;
        }
    }
    return false;
}

class TrackCell : public track_test {
protected:
    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        configure(3, 4, true);
        make_manager();
        render_size = {64, 32};
    }
    // One frame with the pointer at (x, y) drawing every track's cell.
    void frame(float x, float y, bool down) {
        imgui.frame(x, y, down, [&] {
            for (int i = 0; i < 3; ++i) {
                if (i > 0) ImGui::SameLine();
                track(static_cast<unsigned>(i))
                    .draw_imgui(wxString::Format("track_%d", i), {double(tp_cell_w), double(tp_cell_h)});
            }
        });
    }
    void click(float x, float y) {
        frame(x, y, false);
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
    }
    // A press at (x, y) moved to y_to and released there.
    void drag_vertically(float x, float y, float y_to) {
        frame(x, y, false);
        frame(x, y, false);
        frame(x, y, true);
        for (int step = 1; step <= 4; ++step) frame(x, y + (y_to - y) * static_cast<float>(step) / 4.0f, true);
        frame(x, y_to, false);
    }
    kvn_test::imgui_test_context imgui{800.0f, 600.0f};
};

TEST_F(TrackCell, HoveringACellMakesItsTrackActiveAndRedsItNextFrame) {
    const ImU32 red = ImGui::ColorConvertFloat4ToU32(ImVec4(0.3f, 0.0f, 0.0f, 1.0f));
    const ImU32 grey = ImGui::ColorConvertFloat4ToU32(ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    frame(-100.0f, -100.0f, false);
    ASSERT_TRUE(tp_cell_filled_with("track_1", grey));
    frame(tp_cell_x(1) + 100.0f, 100.0f, false);
    EXPECT_TRUE(manager->is_active_track(&track(1))) << "no click needed";
    EXPECT_EQ(manager->get_active_track_index(), 1);
    frame(tp_cell_x(1) + 100.0f, 100.0f, false);
    EXPECT_TRUE(tp_cell_filled_with("track_1", red));
    EXPECT_FALSE(tp_cell_filled_with("track_1", grey));
    EXPECT_TRUE(tp_cell_filled_with("track_0", grey));
    EXPECT_FALSE(tp_cell_filled_with("track_0", red));
}

TEST_F(TrackCell, FaderDrivesTheCrossfadePartner) {
    ASSERT_EQ(manager->get_crossfade_pair().size(), 2u);
    const float fader_x = tp_cell_x(0) + 8.0f + 11.0f;
    const float top = tp_picture_top + 1.0f;
    const float bottom = tp_picture_top + tp_picture_h - 1.0f;
    drag_vertically(fader_x, top, bottom);
    EXPECT_LT(track(0).get_fader_value(), 0.05f) << "down to the bottom of the fader";
    EXPECT_GT(track(1).get_fader_value(), 0.95f) << "the partner goes the other way";
    drag_vertically(fader_x, bottom, top);
    EXPECT_GT(track(0).get_fader_value(), 0.95f);
    EXPECT_LT(track(1).get_fader_value(), 0.05f);
}

TEST_F(TrackCell, ThirdCrossfadeToggleDropsTheOldestMember) {
    // Started as the pair (track 2, track 1) in that order of joining.
    ASSERT_TRUE(track(0).is_crossfade_on());
    ASSERT_TRUE(track(1).is_crossfade_on());
    click(tp_cell_x(2) + 8.0f + 9.0f, tp_row_y);
    EXPECT_TRUE(track(2).is_crossfade_on());
    EXPECT_FALSE(track(1).is_crossfade_on()) << "the oldest member leaves";
    EXPECT_TRUE(track(0).is_crossfade_on());
    ASSERT_EQ(manager->get_crossfade_pair().size(), 2u);
    EXPECT_EQ(manager->get_crossfade_pair().back(), &track(2));
}

TEST_F(TrackCell, ChosenWipeRebuildsOutputShaderAndCompositionOnce) {
    use_shipped_snippets();
    // The shipped snippets replace the test's own: a manager that reads them.
    make_manager();
    track(0).render();
    shader_program_cache().clear();
    track(0).render();
    const std::size_t before = tp_cached_programs();
    const int rebuilds = services.rebuilds;

    const float combo_x = tp_cell_x(0) + 8.0f + 19.0f + 8.0f + 20.0f;
    click(combo_x, tp_row_y);
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.OpenPopupStack.Size, 1) << "the wipe list opened";
    frame(-100.0f, -100.0f, false);
    const ImGuiWindow* list = g.OpenPopupStack[0].Window;
    ASSERT_NE(list, nullptr);
    // The second entry of the list (one row is the text height plus the spacing).
    const float row = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
    const float entry_y = list->Pos.y + list->WindowPadding.y + row * 1.5f;
    const wxString before_name = track(0).get_wipe_name();
    click(list->Pos.x + 20.0f, entry_y);

    EXPECT_NE(track(0).get_wipe_name(), before_name);
    EXPECT_EQ(services.rebuilds, rebuilds + 1) << "the master composition is rebuilt once";
    EXPECT_TRUE(track(0).wipe_shader_pending());
    track(0).render();
    EXPECT_FALSE(track(0).wipe_shader_pending());
    EXPECT_EQ(tp_cached_programs(), before + 1) << "one new output shader";
    track(0).render();
    EXPECT_EQ(tp_cached_programs(), before + 1) << "and only once";
}

TEST_F(TrackCell, CellsWithoutRoomStayEmptyButVisible) {
    bool narrow_visible = false;
    bool empty_visible = false;
    const float fader_before = track(0).get_fader_value();
    for (const bool down : {false, true, false}) {
        imgui.frame(14.0f, 50.0f, down, [&] {
            narrow_visible = track(0).draw_imgui("track_0", {20.0, 200.0});
            empty_visible = track(1).draw_imgui("track_1", {0.0, 0.0});
        });
    }
    EXPECT_TRUE(narrow_visible);
    EXPECT_TRUE(empty_visible);
    EXPECT_FLOAT_EQ(track(0).get_fader_value(), fader_before) << "no fader in a cell narrower than it";
    const ImGuiWindow* empty = tp_cell_window("track_1");
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->Size.x, 1.0f) << "a size of 0 does not fill the window";
    EXPECT_FLOAT_EQ(empty->Size.y, 1.0f);

    render_size = {0, 0};
    imgui.frame(14.0f, 50.0f, false, [&] { track(0).draw_imgui("track_0", {250.0, 200.0}); });
}

}  // namespace
