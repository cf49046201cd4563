/*
 * Draws a rectangle of the shared skin texture on a button, either over the OpenGL frame or as an
 * ImGui image button. Mouse moves stamp hover_time, and element_alpha() derives the opacity from
 * the time passed since then, so the fade needs no timer. The skin atlas is fetched from the
 * application context at each drawing and must be there by then.
 */
#include "widgetkinds/buttons/kvn_skinnedbutton.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/items/kvn_imgui_id_scope.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

const kvn_skin_atlas& skinned_button_atlas() {
    const kvn_skin_atlas* const skin = kvn_app_context::current().skin();
    // Only drawing gets here, so a button can be built and handle events before the atlas is set.
    if (!skin) throw std::logic_error("skinned button drawn without the skin atlas");
    return *skin;
}

}  // namespace

kvn_skinnedbutton::kvn_skinnedbutton(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2, bool fade)
    : skin_x1(x1), skin_x2(x2), skin_y1(y1), skin_y2(y2), fade_on_hover(fade) {}

kvn_skinnedbutton::kvn_skinnedbutton(const kvn_skin_element& element, bool fade)
    : kvn_skinnedbutton(element.x1, element.x2, element.y1, element.y2, fade) {}

void kvn_skinnedbutton::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_button::handle_mouseevent(event);
    restart_fade_on_move(event);
}

void kvn_skinnedbutton::restart_fade_on_move(const t_widget_mouse_event& event) {
    // Only the time is stored; each further move starts the full second again.
    if (fade_on_hover && event.kind == kvn_mouse_kind::hover) hover_time = kvn_shell::engine_time();
}

float kvn_skinnedbutton::element_alpha() const {
    if (!fade_on_hover) return 1.0f;
    // What is left of the fade in milliseconds: after a move at 5000, the time 5400 leaves 5000 -
    // 4400 = 600, an opacity of 0.6. From 6000 on the result is 0 or less, and the max below holds
    // it at 0.
    const double left = hover_time - (kvn_shell::engine_time() - fade_ms);
    return static_cast<float>(std::max(left, 0.0) / fade_ms);
}

void kvn_skinnedbutton::draw() {
    draw_frame();
    draw_element();
}

void kvn_skinnedbutton::draw_element() {
    // Drawn at the frame's own depth, the element could lose the depth test against it; the offset
    // lasts until the end of this method.
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    skinned_button_atlas().draw_element(static_cast<std::uint32_t>(skin_x1), static_cast<std::uint32_t>(skin_x2),
                                        static_cast<std::uint32_t>(skin_y1), static_cast<std::uint32_t>(skin_y2),
                                        kvn_color{1.0f, 1.0f, 1.0f, element_alpha()}, bbox);
}

void kvn_skinnedbutton::toggle_value() { setValue(is_on() ? 0.0f : 1.0f); }

bool kvn_skinnedbutton::draw_imgui(const wxString& /*label*/, std::pair<double, double> size) {
    const kvn_skin_atlas& atlas = skinned_button_atlas();
    // One negative side is enough to drop both: (-1, 50) gives the default square, not a width
    // fitted to 50.
    const bool sized = size.first >= 0.0 && size.second >= 0.0;
    const ImVec2 extent = sized ? ImVec2(static_cast<float>(size.first), static_cast<float>(size.second))
                                : ImVec2(default_imgui_size, default_imgui_size);
    const kvn_rect uv =
        atlas.element_texcoords(static_cast<std::uint32_t>(skin_x1), static_cast<std::uint32_t>(skin_x2),
                                static_cast<std::uint32_t>(skin_y1), static_cast<std::uint32_t>(skin_y2));
    // Taken before the click is known, so a toggled value changes the brightness from the next
    // frame on.
    const ImVec4 tint = ImGui::GetStyleColorVec4(is_on() ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    constexpr int no_frame_padding = 0;
    const ImVec4 transparent(0.0f, 0.0f, 0.0f, 0.0f);
    bool clicked = false;
    {
        // The image button is known by its texture, which every skinned
        // button shares.
        const kvn_imgui_id_scope widget_scope(id);
        // The texture number is widened to pointer size first, since ImTextureID may be a pointer
        // type.
        const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(atlas.texture));
        // Upper-left corner first, so that the picture stands upright.
        clicked = ImGui::ImageButton(texture, extent, ImVec2(uv.x1, uv.y2), ImVec2(uv.x2, uv.y1), no_frame_padding,
                                     transparent, tint);
    }
    // Runs after the identifier scope has closed, so whatever setValue sets off does not work
    // under this button's ImGui identifier.
    if (clicked) toggle_value();
    return clicked;
}
