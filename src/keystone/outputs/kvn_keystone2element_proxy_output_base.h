// kvn_keystone2element_proxy_output_base: what the keystone editor's two
// output proxy kinds (monitor, output window) share. A proxy stands for one
// display record (kvn_output_proxy_lists), which it looks up at every use.
// In the mapping view it is a coloured, outlined quad whose four corner
// pivots follow the record's rectangle, with the view's unit square standing
// for the main frame's rectangle (y up); dragging it moves the record's
// position (the display itself moves with "Change"). Its panel lights the
// display with a solid colour or a short flash.
//
// Proxies are never written to a keystone file and cannot be duplicated
// (M011). GUI thread only.
#pragma once
#include <array>

#include <wx/string.h>

#include "keystone/elements/kvn_keystone2element.h"

struct kvn_display_record;
class kvn_output_proxy_lists;

class kvn_keystone2element_proxy_output_base : public kvn_keystone2element {
public:
    using colour4 = std::array<float, 4>;

    // Display modes (display_mode).
    static constexpr int mode_content = 0;
    static constexpr int mode_solid = 1;
    static constexpr int mode_flash = 2;

    // The lists outlive the proxy.
    kvn_keystone2element_proxy_output_base(kvn_keystone_editor_link& editor, kvn_output_proxy_lists& lists,
                                           std::int32_t type);

    // ---- element operations ------------------------------------------------------------
    GLuint get_content_texture() override;
    kvn_wptr<kvn_keystone2element> duplicate() override;
    bool is_plain_warp() const override { return false; }
    bool can_be_deleted() const override { return false; }
    bool has_content() const override { return false; }
    void before_draw_and_render() override {}
    void store_xml(TiXmlNode* /*parent*/) override {}
    void draw() override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;

    // ---- the proxy's own operations ------------------------------------------------------
    virtual colour4 get_editor_colour() = 0;
    virtual colour4 get_output_colour() = 0;
    colour4 get_mode_colour() const { return mode_colour; }
    // The record the proxy stands for; null when its number finds none.
    virtual kvn_display_record* get_display_record() = 0;
    virtual wxString get_display_name() = 0;
    // The display's state and the display modes, then draw_display_panel.
    void draw_geometry_panel() override;
    // The kind's own part of the panel.
    virtual void draw_display_panel() {}
    // Corner pivots from the record: pivot 0 (L, B), 1 (L, T), 2 (R, B),
    // 3 (R, T) with L = (x - Fx) / Fw, R = L + width / Fw, T = 1 - (y - Fy) /
    // Fh, B = T - height / Fh over the main frame's rectangle F. Nothing
    // without a record or while F has no area.
    virtual void layout_pivots_from_display();
    virtual void set_display_mode(int mode, const colour4& colour) = 0;
    // The drag's release: the element offset moves the record by
    // (trunc(Fw dx), trunc(-Fh dy)) pixels and goes back to (0, 0).
    void apply_drag_to_record();

    // ---- fields -----------------------------------------------------------------------
    bool relayout_pending = true;
    colour4 mode_colour{1.0f, 0.0f, 0.0f, 1.0f};
    int display_mode = mode_content;
    // Set by the element list while the proxy's entry is under the mouse.
    bool list_entry_hovered = false;
    void set_list_entry_hovered(bool hovered) override { list_entry_hovered = hovered; }

protected:
    kvn_output_proxy_lists& lists() const { return lists_; }
    // Where the name label stands relative to the corner pivots.
    virtual void place_name_label() = 0;
    // Drawn under the quad (the output-window proxy's surface).
    virtual void draw_surface() {}
    // The corner pivot position i (0..3).
    std::pair<float, float> corner(int index) const;

private:
    kvn_output_proxy_lists& lists_;
};
