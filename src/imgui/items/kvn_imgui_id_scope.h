// kvn_imgui_id_scope: puts a widget's identifier on ImGui's ID stack for the
// length of the scope. ImGui tells items apart by their label (an image
// button by its texture) within a window; widgets that draw items with
// labels or textures that other widgets share wrap them in this scope, so
// that a click reaches only the widget that drew the item. The visible
// labels stay as they are.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

#include <cstdint>

class kvn_imgui_id_scope {
public:
    explicit kvn_imgui_id_scope(std::uint32_t widget_id) { ImGui::PushID(static_cast<int>(widget_id)); }
    ~kvn_imgui_id_scope() { ImGui::PopID(); }
    kvn_imgui_id_scope(const kvn_imgui_id_scope&) = delete;
    kvn_imgui_id_scope& operator=(const kvn_imgui_id_scope&) = delete;
};
