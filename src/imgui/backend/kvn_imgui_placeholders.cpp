/*
 * Gives the program's widget hit test something to find where ImGui windows lie: one widget per
 * window name, drawn over the window's rectangle. A draw looks the widget up or makes it, sets up
 * a display projection, places the widget with the model-view matrix, draws it and restores both
 * matrices. The widgets live in a map that persists between frames, so a window keeps its widget
 * while the map is not emptied.
 */
#include "imgui/backend/kvn_imgui_placeholders.h"

#include <memory>

#include <imgui_internal.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "imgui/backend/kvn_widget_imgui_dummy.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

// Making a widget must not change which widget holds the mouse.
std::shared_ptr<kvn_widget_imgui_dummy> make_placeholder() {
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    // Must be read before the widget is constructed, since it is the value set again afterwards.
    const kvn_wptr<kvn_widget> active = registry ? registry->get_active_widget() : kvn_wptr<kvn_widget>();
    auto placeholder = std::make_shared<kvn_widget_imgui_dummy>();
    if (registry) registry->set_active_widget(active);
    return placeholder;
}

kvn_widget_imgui_dummy& placeholder_of(const std::string& window_name) {
    auto& placeholders = imgui_placeholder_widgets();
    auto found = placeholders.find(window_name);
    if (found == placeholders.end()) found = placeholders.emplace(window_name, make_placeholder()).first;
    // The map shares ownership, so the reference stays valid until the entry is removed.
    return *found->second;
}

// The placeholder records the window's whole rectangle: the layer's scissor
// box belongs to the program's own drawing, not to ImGui's windows. The
// draw commands that follow clip again.
void record_whole_rectangle(kvn_widget_imgui_dummy& placeholder) {
    const bool scissor = is_scissor_enabled();
    if (scissor) disable_scissor_test();
    placeholder.draw();
    if (scissor) enable_scissor_test();
    // Set on GL directly and in both cases: the draw commands that follow need the test even when
    // the layer has it switched off.
    kvn_gl.Enable(GL_SCISSOR_TEST);
}

}  // namespace

std::map<std::string, std::shared_ptr<kvn_widget_imgui_dummy>>& imgui_placeholder_widgets() {
    static std::map<std::string, std::shared_ptr<kvn_widget_imgui_dummy>> placeholders;
    return placeholders;
}

void imgui_draw_placeholder(const std::string& window_name, const ImGuiWindow& window, ImVec2 display_size,
                            float depth) {
    kvn_widget_imgui_dummy& placeholder = placeholder_of(window_name);
    // ImGui's coordinates start at the main canvas's top-left corner.
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const float left = window.Pos.x - origin.x;
    const float top = window.Pos.y - origin.y;
    // The int cast cuts to whole units, so 10.7 becomes 10; a window starting left of the canvas
    // is placed at 0.
    const auto x = static_cast<float>(static_cast<int>(left < 0.0f ? 0.0f : left));
    const auto y = static_cast<float>(static_cast<int>(top < 0.0f ? 0.0f : top));
    const auto w = static_cast<float>(static_cast<int>(window.Size.x));
    const auto h = static_cast<float>(static_cast<int>(window.Size.y));

    matrix_mode_projection();
    push_matrix();
    load_identity_matrix();
    set_ortho(0.0f, display_size.x, display_size.y, 0.0f, -1.0f, 1.0f);
    matrix_mode_modelview();
    push_matrix();
    load_identity_matrix();
    // With y pointing down, y + h is the bottom edge: a window at (100, 50) of size 300 x 200 puts
    // the widget's origin at (100, 250).
    translate_matrix(x, y + h, depth);
    scale_matrix(w, h, 1.0f);
    set_color(kvn_color{0.0f, 0.0f, 0.0f, 0.0f});
    record_whole_rectangle(placeholder);
    // Selects the mode again so that the pop does not depend on the mode the widget's draw left.
    matrix_mode_modelview();
    pop_matrix();
    matrix_mode_projection();
    pop_matrix();
}
