// kvn_imgui_zoom_scope: items drawn while it lives are scaled to a zoom:
// the current window's font scale becomes zoom x ImGui's global font scale
// and the paddings and spacings of the style (window, frame, item and inner
// item padding; indent, scrollbar, grab minimum and frame border sizes)
// their values at the scope's start x zoom. Its end gives the window the
// global font scale back and pops the style.
//
// GUI thread only, inside an ImGui frame and window; scopes end in reverse
// order of their start.
#pragma once
#include <imgui.h>

class kvn_imgui_zoom_scope {
public:
    explicit kvn_imgui_zoom_scope(float zoom);
    ~kvn_imgui_zoom_scope();
    kvn_imgui_zoom_scope(const kvn_imgui_zoom_scope&) = delete;
    kvn_imgui_zoom_scope& operator=(const kvn_imgui_zoom_scope&) = delete;

private:
    float global_scale_;
};
