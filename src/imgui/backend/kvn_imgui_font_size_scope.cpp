#include <imgui.h>

#include "foundation/text/kvn_ui_font.h"
#include "imgui/backend/kvn_imgui_core.h"

namespace {
float normal_font_size() {
    static const float size = ui_font_size_normal();
    return size;
}
}  // namespace

// Text drawn at scale 1 of a normal-size font while the icons come from the
// large merge: the caller has raised the window's font scale before.
imgui_font_size_scope::imgui_font_size_scope() : remembered_size_(ImGui::GetFontSize()) {
    const float normal = normal_font_size();
    if (remembered_size_ <= normal) return;
    ImGui::PushFont(imgui_font_large_icons());
    ImGui::SetWindowFontScale(remembered_size_ / normal * 0.5f);
}

imgui_font_size_scope::~imgui_font_size_scope() {
    if (remembered_size_ > normal_font_size()) ImGui::PopFont();
}
