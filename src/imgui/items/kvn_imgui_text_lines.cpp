/*
 * Shows caller text through ImGui without reading it as a format string. The help marker also
 * needs a wrap width, which it fetches only when hovered.
 */
#include "imgui/items/kvn_imgui_text_lines.h"

#include <imgui.h>

#include "foundation/config/kvn_config.h"
#include "widgets/kvn_app_context.h"

namespace {

float help_marker_tooltip_width() {
    // Set by the first call and kept, so a later configuration change has no effect in this run;
    // 300.7 becomes 300.
    static const float width = [] {
        kvn_config& cfg = kvn_app_context::current().config();
        return static_cast<float>(static_cast<int>(cfg.get_double("/windows/imgui/", "tooltip_width_px", 300.0)));
    }();
    return width;
}

}  // namespace

void kvn_imgui_text(const char* text) { ImGui::Text("%s", text); }

void kvn_imgui_tooltip(const char* text) { ImGui::SetTooltip("%s", text); }

void kvn_imgui_help_marker(const char* text) {
    ImGui::TextDisabled("(?)");
    if (!ImGui::IsItemHovered()) return;
    const float width = help_marker_tooltip_width();
    ImGui::BeginTooltip();
    // Wrap positions belong to the current window, so push and pop both sit between BeginTooltip
    // and EndTooltip.
    ImGui::PushTextWrapPos(width);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}
