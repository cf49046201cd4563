// kvn_preloadclip_panel: the ImGui drawing of one preload clip in the
// Preload panel: the icon body of its tile (title row, preview body, the
// row of control buttons), the settings window of the open place with its
// placement choice and mapping-element chooser, and the Copy/Move/Swap
// pop-up after one preload was dropped onto another. The place makes one
// for the frame it draws; what is shared by every preload (the settings
// window's divider offsets, the drop choice and its Update Playlist flag)
// the preload places keep (kvn_preloadclip_panel_state).
//
// GUI thread only, inside an ImGui frame.
#pragma once
#include <imgui.h>
#include <wx/string.h>

#include <string>
#include <vector>

#include "preload/kvn_preloadclip_panel_state.h"

class kvn_preloadclip;
class kvn_preloadscanvas;

class kvn_preloadclip_panel {
public:
    // What a tile of the given width shows.
    enum class icon_band {
        picture_only,            // the preview with the place-number overlay
        title_picture_numbered,  // title row, preview with overlay, buttons
        title_numbered,          // title row with number, plain preview, buttons
    };
    // How the preload is placed when played.
    enum class placement { normal, track_and_layer, mapping_element };
    using drop_action = kvn_preload_drop_action;

    kvn_preloadclip_panel(kvn_preloadclip& preload, kvn_preloadscanvas& canvas);

    // ---- icon and list row ---------------------------------------------------
    static icon_band band_for_width(float width, float dpi_scale);
    // Answers true when the preview body was clicked.
    bool draw_icon_body(const std::string& label, bool& activated);
    void draw_control_buttons(const std::string& label, ImVec2 size);
    void draw_title_row(const std::string& label, ImVec2 size, bool with_number);
    bool draw_preview_body(const std::string& label, ImVec2 size, bool& active, bool number_overlay);

    // ---- settings window ------------------------------------------------------
    // The window's title with its fixed identity; others are the other
    // selected place numbers of a multi-edit (empty: one preload).
    static std::string settings_window_title(unsigned place_index, const std::vector<unsigned>& others);
    void draw_settings_window(bool* open);
    // The Tags tab inside the clip's effect panel.
    static void draw_tags_tab(kvn_preloadclip& preload, const wxString& tab_label);

    // ---- placement --------------------------------------------------------------
    static placement current_placement(const kvn_preloadclip& preload);
    // What selecting the mode does to the preload's choices and target.
    static void select_placement(kvn_preloadclip& preload, placement mode, const std::vector<wxString>& element_names);
    // The chooser's entries: the element names, last element first, and a
    // stored target that is not among them.
    static std::vector<wxString> chooser_entries(const std::vector<wxString>& element_names, const wxString& target);
    void draw_keystone_target_chooser(const std::string& label);

    // ---- drop pop-up --------------------------------------------------------------
    // Answers true when the chosen action was carried out (OK or Shift).
    bool draw_drop_popup();

private:
    // The preload as the drag source of the item just drawn (its picture
    // as the tooltip).
    void draw_drag_source();
    void draw_settings_layout(float scale);
    void draw_preview_region();
    void draw_placement_tab();
    void run_drop_action(drop_action action);

    kvn_preloadclip& preload;
    kvn_preloadscanvas& canvas;
};
