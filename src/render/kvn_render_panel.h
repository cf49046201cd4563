// kvn_render_panel: the master output's window "Output" in the right-hand
// panels: the picture of the previous frame (the Normal view: the composed
// output, with the final effect while "Preview Final Effect" is on; the
// Keystone view: the mapped output), fitted into the canvas and zoomable
// (wheel, middle drag; moved by right or left drag; a double click or the
// reset icon returns to zoom 1 and no pan), a top bar (wall clock, running
// time, view switch, view reset) and the footer tabs Transforms, Effects
// and Audio. The canvas and the footer are divided by a divider kept under
// /dividers/render_canvas_container; the footer tab chosen is kept as
// /render/ store_active_tab.
//
// The master output owns it and draws it first in its frame. GUI thread
// only, inside an ImGui frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "render/kvn_render_canvas_view.h"
#include "widgetkinds/buttons/kvn_toggleabletextbutton.h"

class kvn_render;
class kvn_render_services;

class kvn_render_panel : public t_kvn_imgui_sizer_member_base {
public:
    // Both outlive the panel.
    kvn_render_panel(kvn_render& render, kvn_render_services& services);
    // Stores the divider and the chosen tab.
    ~kvn_render_panel();
    kvn_render_panel(const kvn_render_panel&) = delete;
    kvn_render_panel& operator=(const kvn_render_panel&) = delete;

    // The window with its content (nothing while it is not shown).
    void draw_window();
    // The content, inside the current window.
    void draw_panel();
    void draw_transforms_tab();
    void draw_effects_tab();
    void draw_audio_tab();

    // The texture the canvas shows now.
    unsigned shown_texture() const;
    bool keystone_view() const { return show_corrected.get_value() > 0.5f; }

    // A footer tab: its name and its body.
    struct tab {
        wxString name;
        void (kvn_render_panel::*draw)();
    };
    const std::vector<tab>& tabs() const { return tab_list; }
    int get_active_tab() const { return active_tab; }

    kvn_render_canvas_view view;
    // The view switch: "Normal" or "Keystone" (value above 0.5).
    kvn_toggleabletextbutton show_corrected;

private:
    void draw_canvas(float canvas_height);
    void follow_canvas_mouse();
    void draw_top_bar();
    void draw_footer();

    kvn_render& render;
    kvn_render_services& services;
    kvn_imgui_divider_state canvas_divider{"render_canvas_container"};
    std::vector<tab> tab_list;
    int active_tab = 0;
    bool tab_applied = false;
    wxString clock_text;
};
