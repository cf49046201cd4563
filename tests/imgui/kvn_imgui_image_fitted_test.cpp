// The image button: its padding, the quad written back in screen
// coordinates and drawn with its texture, and its press.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "imgui/items/kvn_imgui_image_fitted.h"
#include "kvn_imgui_item_frames.h"

namespace {

// No GL texture stands behind this number: the frames are headless, and the value only has to come
// back as the TextureId of a draw command.
constexpr std::uint32_t texture = 7;
const ImVec2 image_size(64.0f, 32.0f);
const ImVec4 half_grey(0.5f, 0.5f, 0.5f, 0.5f);

// A quad over the right part of the image, texture flipped vertically.
std::array<ImVec2, 8> right_part_quad() {
    // Entries 0 to 3 are the corners as fractions of the image, clockwise from the top left;
    // entries 4 to 7 are their texture coordinates in the same order. The top corners take v = 1
    // and the bottom ones v = 0, which is the flip.
    return {ImVec2(0.5f, 0.0f), ImVec2(1.0f, 0.0f), ImVec2(1.0f, 1.0f), ImVec2(0.5f, 1.0f),
            ImVec2(0.0f, 1.0f), ImVec2(1.0f, 1.0f), ImVec2(1.0f, 0.0f), ImVec2(0.0f, 0.0f)};
}

class ImGuiImageFitted : public ::testing::Test {
protected:
    kvn_test::imgui_item_frames frames_;
};

TEST_F(ImGuiImageFitted, PadsByTheStyleForANegativeFramePadding) {
    const ImVec2 style_padding = ImGui::GetStyle().FramePadding;
    struct padding_case {
        int frame_padding;
        ImVec2 padding;
    };
    // Only the negative value falls back to the style; 0 is a real padding of nothing. With 5 the
    // 64 by 32 image makes an item of 74 by 42.
    for (const padding_case& c :
         {padding_case{-1, style_padding}, padding_case{0, ImVec2(0, 0)}, padding_case{5, ImVec2(5, 5)}}) {
        // The call overwrites the corners with screen coordinates, so each case needs a fresh quad
        // of fractions.
        auto quad = right_part_quad();
        ImRect item;
        frames_.frame([&] {
            kvn_imgui_image_fitted(texture, image_size, quad, c.frame_padding, half_grey);
            // ImGui reports the rectangle of the last item submitted, so it is read straight after
            // the call, inside the frame.
            item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        });
        EXPECT_FLOAT_EQ(item.GetWidth(), image_size.x + 2.0f * c.padding.x) << "frame padding " << c.frame_padding;
        EXPECT_FLOAT_EQ(item.GetHeight(), image_size.y + 2.0f * c.padding.y) << "frame padding " << c.frame_padding;
        // The quad starts halfway across the image: with a padding of 5 that is 5 + 32 = 37 pixels
        // from the item's left edge.
        EXPECT_FLOAT_EQ(quad[0].x, item.Min.x + c.padding.x + 0.5f * image_size.x)
            << "frame padding " << c.frame_padding;
        EXPECT_FLOAT_EQ(quad[0].y, item.Min.y + c.padding.y) << "frame padding " << c.frame_padding;
    }
}

TEST_F(ImGuiImageFitted, DrawsTheTextureOnTheQuadWrittenBackInScreenCoordinates) {
    auto quad = right_part_quad();
    const auto given = quad;
    std::vector<ImDrawVert> drawn;
    ImVec2 area;
    bool texture_drawn = false;
    frames_.frame([&] {
        // Read before the call, since submitting the item moves the cursor. The added 2 is the
        // frame padding passed below.
        area = ImGui::GetCursorScreenPos() + ImVec2(2, 2);
        drawn = kvn_test::imgui_item_frames::vertices_of(
            [&] { kvn_imgui_image_fitted(texture, image_size, quad, 2, half_grey); });
        const ImDrawList* list = ImGui::GetWindowDrawList();
        // Six indices are two triangles, so the quad must sit in a draw command of its own,
        // carrying the texture.
        texture_drawn = std::any_of(list->CmdBuffer.begin(), list->CmdBuffer.end(), [](const ImDrawCmd& cmd) {
            return cmd.TextureId == reinterpret_cast<ImTextureID>(std::uintptr_t{texture}) && cmd.ElemCount == 6;
        });
    });
    EXPECT_TRUE(texture_drawn);
    ASSERT_GE(drawn.size(), 4u);
    // The image has to be the last thing the call draws; vertices of anything beneath it come
    // earlier in the list.
    const ImDrawVert* image = drawn.data() + drawn.size() - 4;
    for (int i = 0; i < 4; ++i) {
        const ImVec2 screen(area.x + given[i].x * image_size.x, area.y + given[i].y * image_size.y);
        EXPECT_FLOAT_EQ(quad[i].x, screen.x) << "corner " << i;
        EXPECT_FLOAT_EQ(quad[i].y, screen.y) << "corner " << i;
        EXPECT_FLOAT_EQ(quad[4 + i].x, given[4 + i].x) << "texture coordinates stay";
        EXPECT_FLOAT_EQ(quad[4 + i].y, given[4 + i].y) << "texture coordinates stay";
        EXPECT_FLOAT_EQ(image[i].pos.x, screen.x) << "corner " << i;
        EXPECT_FLOAT_EQ(image[i].pos.y, screen.y) << "corner " << i;
        EXPECT_FLOAT_EQ(image[i].uv.x, given[4 + i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(image[i].uv.y, given[4 + i].y) << "corner " << i;
        // White vertices leave the texture's colours as they are, so the half_grey argument must
        // not tint the image.
        EXPECT_EQ(image[i].col, IM_COL32_WHITE);
    }
}

TEST_F(ImGuiImageFitted, IsPressedWhenTheButtonIsReleasedOverIt) {
    ImRect item;
    auto press = [&](ImVec2 mouse, bool down) {
        bool pressed = false;
        frames_.frame(
            [&] {
                auto quad = right_part_quad();
                pressed = kvn_imgui_image_fitted(texture, image_size, quad, -1, half_grey);
                item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            },
            mouse, down);
        return pressed;
    };
    // This frame only lays the item out, so that its rectangle is known before the mouse is aimed
    // at it.
    press(ImVec2(-1, -1), false);
    const ImVec2 inside = item.GetCenter();
    // Holding the button down is not yet a press; the release over the item in the next frame is.
    EXPECT_FALSE(press(inside, true));
    EXPECT_TRUE(press(inside, false));
    // 20 pixels beyond the item's corner is still inside the window, so this click misses the item
    // and not the whole window.
    EXPECT_FALSE(press(item.Max + ImVec2(20, 20), true));
    EXPECT_FALSE(press(item.Max + ImVec2(20, 20), false));
}

}  // namespace
