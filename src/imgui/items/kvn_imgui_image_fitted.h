// An image button that draws its texture as an arbitrary quad over a
// transparency checkerboard (clip previews, layer handles, the master
// output). GUI thread, inside an ImGui window.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <span>

// quad: the four corners, each in 0..1 of the image area, then their four
// texture coordinates. The corners are overwritten with their screen
// positions. A negative frame_padding takes the style's frame padding.
// background fills the frame and tints the checkerboard. True when pressed.
bool kvn_imgui_image_fitted(std::uint32_t texture_id, const ImVec2& size, std::span<ImVec2, 8> quad, int frame_padding,
                            const ImVec4& background);
