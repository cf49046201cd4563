// kvn_keystone2element_proxy_outputwindow: the keystone editor's stand-in
// for one output window (by its index in the output-window list). Its
// surface shows the window's section of the mapped output; its panel shows
// or hides the window, gives it a title bar or none, edits its position and
// size (or covers chosen monitors) and "Change" moves the window there;
// "Delete" destroys it. A flash lasts 10 frames of the window.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <functional>

#include "keystone/outputs/kvn_keystone2element_proxy_output_base.h"

class kvn_keystone2element_proxy_outputwindow : public kvn_keystone2element_proxy_output_base {
public:
    static constexpr int solid_frames = 2147483647;
    static constexpr int flash_frames = 10;

    // rebuild: the editor's proxy rebuild ("Change" runs it).
    kvn_keystone2element_proxy_outputwindow(kvn_keystone_editor_link& editor, kvn_output_proxy_lists& lists,
                                            std::size_t window_index, std::function<void()> rebuild);

    std::size_t get_window_index() const { return window_index; }

    GLuint get_content_texture() override { return kvn_keystone2element::get_content_texture(); }
    // The record's rectangle from the window's place and client size.
    void sync_geometry() override;
    colour4 get_editor_colour() override;
    colour4 get_output_colour() override { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    kvn_display_record* get_display_record() override;
    wxString get_display_name() override { return "Output Window"; }
    void draw_display_panel() override;
    void set_display_mode(int mode, const colour4& colour) override;
    // "Change": the window to the record's rectangle, then the rebuild.
    void apply_window_change();
    // A cover check box changed: the record takes the union of the checked
    // monitors when it has an area.
    void apply_cover_union();

    bool show_window = true;
    bool show_title_bar = false;

protected:
    void place_name_label() override;
    void draw_surface() override;

private:
    // The window's display-mode frames; 0 without a window.
    int window_frames() const;

    std::size_t window_index;
    std::function<void()> rebuild_;
};
