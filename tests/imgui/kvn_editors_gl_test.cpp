// The fader's meter and the range bar's key markers drawn through the GL
// renderer under Xvfb, checked in pixels read back.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_imgui_gl_fixture.h"
#include "imgui/values/kvn_imgui_clip_range_bar.h"
#include "imgui/values/kvn_imgui_fader.h"
#include "widgets/kvn_strong_ref.h"

namespace {

using kvn_test::near_colour;
using kvn_test::rgba;

// Draws one value editor per frame in a fixed window, works out from the layout where its parts
// must land, and compares the pixels there with expected colours. The fixture registers a main
// frame and a canvas size before drawing and withdraws the frame afterwards. Positions are built
// from the window's inset and a unit taken from ImGui's frame height, so they follow the font
// size.
constexpr rgba editors_background{40, 40, 40, 255};
const ImVec2 editors_origin(20.0f, 20.0f);

class EditorsGl : public kvn_test::imgui_gl_test {
protected:
    EditorsGl() : imgui_gl_test(480, 360) {}
    void SetUp() override {
        imgui_gl_test::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it has to be
        // checked here. frame_ then stays null and TearDown skips it.
        if (HasFatalFailure()) return;
        frame_ = new wxFrame(nullptr, wxID_ANY, "editors");
        kvn_shell::set_main_windows(frame_, nullptr);
        kvn_shell::set_canvas_size(480, 360);
    }
    void TearDown() override {
        if (frame_) {
            // The shell lets go of the frame before it is destroyed, so it is not left holding a
            // dead pointer.
            kvn_shell::set_main_windows(nullptr, nullptr);
            frame_->Destroy();
        }
        imgui_gl_test::TearDown();
    }
    // One frame with the item drawn in a window without padding at the origin.
    void draw_item(const std::function<void()>& item) {
        frame_over(editors_background, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(480, 360));
            // The padding equals editors_origin, which puts the item's corner at (20, 20). Begin
            // has taken the value by the time it is popped, so the item itself draws with the
            // normal style.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, editors_origin);
            ImGui::Begin("gl editors", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::PopStyleVar();
            item();
            ImGui::End();
        });
    }
    // Needs a live ImGui context; an 18 pixel frame height gives a unit of 1.
    static float unit() { return ImGui::GetFrameHeight() / 18.0f; }

private:
    wxFrame* frame_ = nullptr;
};

TEST_F(EditorsGl, FaderMeterTurnsRedAtFullLevel) {
    struct meter_case {
        float level;
        rgba clip_box;
    };
    const std::vector<meter_case> cases = {
        {0.9f, {20, 20, 20, 255}},
        {1.0f, {255, 0, 0, 255}},
    };
    const ImVec2 size(20.0f, 300.0f);
    for (const meter_case& c : cases) {
        float value = 0.5f;
        draw_item([&] { kvn_imgui_fader("##f", size, &value, c.level, nullptr, 0.0f, 1.0f, nullptr); });
        const float u = unit();
        // The slider starts 16 units in, and the sample lies 3 units past its right edge: with a
        // unit of 1, x = 20 + 16 + 20 + 3 = 59.
        const float meter_x = editors_origin.x + 16 * u + size.x + 3 * u;
        const float grab = 22 * u;
        EXPECT_TRUE(
            near_colour(pixel_at(static_cast<int>(meter_x), static_cast<int>(editors_origin.y + 3 * u)), c.clip_box))
            << "clip box at level " << c.level;
        // The column stops half a grab short of the slider at both ends. With a unit of 1 it runs
        // from y = 31 to 309.
        const float column_bottom = editors_origin.y + size.y - grab / 2;
        EXPECT_TRUE(
            near_colour(pixel_at(static_cast<int>(meter_x), static_cast<int>(column_bottom - 4)), {0, 255, 255, 255}))
            << "level bar at level " << c.level;
        // At full level the bar reaches the column's top, so there is no empty part left to
        // sample.
        if (c.level >= 1.0f) continue;
        const float column_height = size.y - grab;
        // For level 0.9 and a unit of 1 the bar is 0.949 * 278 = 264 pixels high and its top is
        // near y = 45; the sample 4 pixels higher is still inside the column.
        const float level_top = column_bottom - std::sqrt(c.level) * column_height;
        EXPECT_TRUE(
            near_colour(pixel_at(static_cast<int>(meter_x), static_cast<int>(level_top - 4)), {20, 20, 20, 255}))
            << "empty column above the level " << c.level;
    }
}

// The runs of pixels in the colour along a row (left of the knob), as [first, last] x.
std::vector<std::pair<int, int>> runs_in_row(const std::function<rgba(int)>& pixel, int from, int to,
                                             const rgba& colour) {
    std::vector<std::pair<int, int>> runs;
    for (int x = from; x < to; ++x) {
        if (!near_colour(pixel(x), colour)) continue;
        // Only a directly adjacent pixel extends a run: matches at 5, 6 and 9 give [5, 6] and [9,
        // 9].
        if (!runs.empty() && runs.back().second == x - 1) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}

TEST_F(EditorsGl, RangeBarKeyMarkersSitWhereTheirValuesPutThem) {
    kvn_test::probe_widget position_widget, in_widget, out_widget;
    // Declared after the widgets, so these are destroyed before them.
    kvn_strong_ref refs[] = {kvn_strong_ref(position_widget), kvn_strong_ref(in_widget), kvn_strong_ref(out_widget)};
    struct marker_case {
        float key_in, key_out;
    };
    const float width = 400.0f;
    for (const marker_case& c : {marker_case{0.25f, 0.75f}, marker_case{0.1f, 0.4f}}) {
        // The position lies right of both keys in each case, which leaves both markers in the part
        // of the row scanned left of its knob.
        float position = 0.9f, key_in = c.key_in, key_out = c.key_out;
        draw_item([&] {
            ImGui::SetNextItemWidth(width);
            kvn_imgui_clip_range_bar("range", &position, kvn_wptr<kvn_widget>(&position_widget), false, &key_in,
                                     kvn_wptr<kvn_widget>(&in_widget), &key_out, kvn_wptr<kvn_widget>(&out_widget));
        });
        const float u = unit();
        // The centre travels the width less 5 units, 2 pixels and half a 14 unit grab at each end.
        // With a unit of 1 that is 34 + v * 372, so 0.25 gives 127 and 0.75 gives 313.
        const auto grab_centre = [&](float v) {
            // The slider behaviour keeps the grab 2 pixels off the band's ends.
            return editors_origin.x + 5 * u + 2 + 7 * u + v * (width - 10 * u - 4 - 14 * u);
        };
        const int row = static_cast<int>(editors_origin.y + 19 * u);
        const auto runs = runs_in_row([&](int x) { return pixel_at(x, row); }, static_cast<int>(editors_origin.x),
                                      static_cast<int>(grab_centre(position) - 10 * u), {116, 116, 116, 255});
        std::string seen;
        for (const auto& r : runs) seen += " [" + std::to_string(r.first) + ", " + std::to_string(r.second) + "]";
        // Has to be fatal, since the checks below index both runs.
        ASSERT_EQ(runs.size(), 2u) << "a bar for each key at " << c.key_in << ", " << c.key_out << ":" << seen
                                   << " wanted near " << grab_centre(c.key_in) << ", " << grab_centre(c.key_out);
        // Runs include their last pixel, so the bar's right edge is one further on.
        EXPECT_NEAR(runs[0].second + 1, grab_centre(c.key_in), 1.0f) << "key in's bar ends at its grab's centre";
        EXPECT_LE(runs[0].second - runs[0].first + 1, u + 1.0f) << "one unit wide";
        EXPECT_NEAR(runs[1].first, grab_centre(c.key_out), 1.0f) << "key out's bar starts at its grab's centre";
        EXPECT_EQ(runs[1].second, runs[1].first) << "one pixel wide";
    }
}

}  // namespace
