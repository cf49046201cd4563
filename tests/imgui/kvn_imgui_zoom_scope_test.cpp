// Items scaled to a zoom (the Live Editor's clips): at half zoom the text
// and the style's paddings and spacings are half as large, also in child
// windows, and everything is as before once the scope ends.
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "imgui/items/kvn_imgui_zoom_scope.h"
#include "kvn_imgui_test_context.h"

namespace {

// The style sizes the scope scales, as one row of numbers.
std::vector<float> zoom_scope_sizes(const ImGuiStyle& style) {
    return {style.WindowPadding.x, style.WindowPadding.y, style.FramePadding.x,     style.FramePadding.y,
            style.ItemSpacing.x,   style.ItemSpacing.y,   style.ItemInnerSpacing.x, style.ItemInnerSpacing.y,
            style.IndentSpacing,   style.ScrollbarSize,   style.GrabMinSize,        style.FrameBorderSize};
}

TEST(ImguiZoomScope, HalfZoomHalvesTheTextAndThePaddingsUntilItEnds) {
    kvn_test::imgui_context imgui(400.0f, 300.0f);
    imgui.build_fonts();
    ImGui::GetStyle().FrameBorderSize = 1.0f;
    ImGui::NewFrame();
    ImGui::Begin("zoomed");
    const float font = ImGui::GetFontSize();
    const std::vector<float> before = zoom_scope_sizes(ImGui::GetStyle());
    {
        const kvn_imgui_zoom_scope zoomed(0.5f);
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), font * 0.5f);
        const std::vector<float> scaled = zoom_scope_sizes(ImGui::GetStyle());
        ASSERT_EQ(scaled.size(), before.size());
        for (std::size_t i = 0; i < scaled.size(); ++i) EXPECT_FLOAT_EQ(scaled[i], before[i] * 0.5f) << "size " << i;
        ImGui::BeginChild("card", ImVec2(50.0f, 50.0f));
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), font * 0.5f) << "a child window's text";
        ImGui::EndChild();
    }
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), font);
    EXPECT_EQ(zoom_scope_sizes(ImGui::GetStyle()), before);
    ImGui::End();
    ImGui::Render();
}

}  // namespace
