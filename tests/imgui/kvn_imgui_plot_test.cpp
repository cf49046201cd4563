// The value plot: how many steps it takes, where the fill meets the zero
// line, and what it draws with too few values or an empty range.
#include <gtest/gtest.h>

#include <vector>

#include "imgui/items/kvn_imgui_plot.h"
#include "kvn_imgui_item_frames.h"

namespace {

constexpr ImU32 fill_colour = 0xFFC37B00;
constexpr ImU32 curve_colour = 0xFFF6FFB4;
// ImGui draws single lines through pixel centres: half a pixel right and down.
constexpr float line_offset = 0.5f;

// The values a plot reads, and the indices it read them at.
struct plot_source {
    std::vector<float> values;
    std::vector<int> reads;
};

float plot_source_read(void* data, int index) {
    auto* source = static_cast<plot_source*>(data);
    source->reads.push_back(index);
    return source->values.at(static_cast<std::size_t>(index));
}

class ImGuiPlot : public ::testing::Test {
protected:
    // Plots source in one frame; the vertices it drew and its inner frame.
    std::vector<ImDrawVert> plot(plot_source& source, int offset, float scale_min, float scale_max, ImVec2 size) {
        std::vector<ImDrawVert> drawn;
        frames_.frame([&] {
            const ImVec2 cursor = ImGui::GetCursorScreenPos();
            inner_ = ImRect(cursor + ImGui::GetStyle().FramePadding, cursor + size - ImGui::GetStyle().FramePadding);
            drawn = kvn_test::imgui_item_frames::vertices_of([&] {
                kvn_imgui_plot(ImGuiPlotType_Lines, "##plot", plot_source_read, &source,
                               static_cast<int>(source.values.size()), offset, nullptr, scale_min, scale_max, size);
            });
        });
        return drawn;
    }

    kvn_test::imgui_item_frames frames_;
    ImRect inner_;
};

TEST_F(ImGuiPlot, TakesOneStepFewerThanTheNarrowerOfWidthAndCount) {
    struct step_case {
        float width;
        int count;
        int offset;
        int steps;
    };
    for (const step_case& c : {step_case{100, 128, 0, 99}, step_case{200, 128, 0, 127}, step_case{100, 128, 5, 99},
                               step_case{100, 2, 1, 1}}) {
        plot_source source{std::vector<float>(static_cast<std::size_t>(c.count), 0.5f), {}};
        const auto drawn = plot(source, c.offset, 0.0f, 1.0f, ImVec2(c.width, 40.0f));
        const std::string where = "width " + std::to_string(c.width) + ", count " + std::to_string(c.count);
        // One quad per curve segment; one read to start and one per step.
        EXPECT_EQ(kvn_test::vertices_in(drawn, curve_colour).size(), 4u * c.steps) << where;
        ASSERT_EQ(source.reads.size(), static_cast<std::size_t>(c.steps + 1)) << where;
        EXPECT_EQ(source.reads.front(), c.offset % c.count) << where;
        EXPECT_EQ(source.reads.back(), (c.count - 1 + c.offset) % c.count)
            << "the last value ends the curve, " << where;
    }
}

TEST_F(ImGuiPlot, FillsBetweenTheCurveAndTheLineOfZero) {
    struct zero_case {
        float scale_min;
        float scale_max;
        float value;
        float zero_above_bottom;  // in inner heights
    };
    for (const zero_case& c :
         {zero_case{-1.0f, 3.0f, 1.0f, 0.25f}, zero_case{-1.0f, 3.0f, -0.5f, 0.25f}, zero_case{0.0f, 3.0f, 1.5f, 0.0f},
          zero_case{1.0f, 3.0f, 2.0f, 0.0f}, zero_case{-3.0f, -1.0f, -2.0f, 1.0f}}) {
        plot_source source{std::vector<float>(16, c.value), {}};
        const auto fill =
            kvn_test::vertices_in(plot(source, 0, c.scale_min, c.scale_max, ImVec2(100, 60)), fill_colour);
        ASSERT_FALSE(fill.empty());
        const float h = inner_.GetHeight();
        const float value_y = inner_.Max.y - h * (c.value - c.scale_min) / (c.scale_max - c.scale_min);
        const float zero_y = inner_.Max.y - h * c.zero_above_bottom;
        const ImRect drawn = kvn_test::bounds_of(fill);
        const std::string where = "range " + std::to_string(c.scale_min) + ".." + std::to_string(c.scale_max) +
                                  ", value " + std::to_string(c.value);
        EXPECT_NEAR(drawn.Min.y, std::min(value_y, zero_y), 1e-3f) << where;
        EXPECT_NEAR(drawn.Max.y, std::max(value_y, zero_y), 1e-3f) << where;
        EXPECT_FLOAT_EQ(drawn.Min.x, inner_.Min.x) << where;
        EXPECT_FLOAT_EQ(drawn.Max.x, inner_.Max.x) << where;
    }
}

TEST_F(ImGuiPlot, OneValueDrawsOnlyTheFrame) {
    plot_source source{{2.0f}, {}};
    const auto drawn = plot(source, 0, 0.0f, 3.0f, ImVec2(100, 60));
    EXPECT_TRUE(source.reads.empty());
    EXPECT_FALSE(kvn_test::vertices_in(drawn, ImGui::GetColorU32(ImGuiCol_FrameBg)).empty());
    EXPECT_TRUE(kvn_test::vertices_in(drawn, fill_colour).empty());
    EXPECT_TRUE(kvn_test::vertices_in(drawn, curve_colour).empty());
}

TEST_F(ImGuiPlot, AnEmptyRangePutsEveryPointOnTheBottomEdge) {
    plot_source source{{-4.0f, 0.0f, 1.0f, 7.0f, 2.0f}, {}};
    const auto drawn = plot(source, 0, 1.0f, 1.0f, ImVec2(100, 60));
    const auto curve = kvn_test::vertices_in(drawn, curve_colour);
    ASSERT_EQ(curve.size(), 16u);
    const ImRect line = kvn_test::bounds_of(curve);
    // A line 1 pixel thick through the pixel centres along the bottom edge.
    // The draw list scales the line's normals by the processor's approximate
    // reciprocal square root, which differs between processors in the last
    // bits.
    EXPECT_NEAR(line.Min.y, inner_.Max.y + line_offset - 0.5f, 1e-3f);
    EXPECT_NEAR(line.Max.y, inner_.Max.y + line_offset + 0.5f, 1e-3f);
    for (const ImDrawVert& v : kvn_test::vertices_in(drawn, fill_colour)) EXPECT_FLOAT_EQ(v.pos.y, inner_.Max.y);
}

TEST_F(ImGuiPlot, CurveFollowsTheValuesWithoutRescaling) {
    // 0 at the bottom, 4 at the top, 9 clamped to the top, -2 to the bottom.
    plot_source source{{0.0f, 4.0f, 9.0f, -2.0f}, {}};
    const auto curve = kvn_test::vertices_in(plot(source, 0, 0.0f, 4.0f, ImVec2(100, 60)), curve_colour);
    ASSERT_EQ(curve.size(), 12u);
    const float ends[] = {inner_.Max.y, inner_.Min.y, inner_.Min.y, inner_.Max.y};
    for (int segment = 0; segment < 3; ++segment) {
        // Each quad: start and end of the line offset by half the thickness.
        const ImVec2 from = (curve[4 * segment].pos + curve[4 * segment + 3].pos) * 0.5f;
        const ImVec2 to = (curve[4 * segment + 1].pos + curve[4 * segment + 2].pos) * 0.5f;
        EXPECT_NEAR(from.y, ends[segment] + line_offset, 1e-3f) << "segment " << segment;
        EXPECT_NEAR(to.y, ends[segment + 1] + line_offset, 1e-3f) << "segment " << segment;
        EXPECT_NEAR(to.x - from.x, inner_.GetWidth() / 3.0f, 1e-3f) << "segment " << segment;
    }
}

}  // namespace
