// kvn_button: the clickable widget and the base of a large family (text
// buttons, skinned buttons and choices, transport buttons, and elsewhere
// pivots, routes, clips, keystone elements, preload buttons and playlist
// cells). It tracks hover and press, draws a filled frame in OpenGL or an
// ImGui button, stores its value in XML (element "Button") and reports
// everything that happens to it to its target:
//   - every mouse event that reaches it: (target index, value, 0, event kind),
//     after the widget's own handling and before its flags change;
//   - setValue: kind 1 when the value is now 0.001 or less, else kind 0.
// Without a target nothing is sent. Kind kvn_widget_kind::button. Buttons
// are not draggable unless their owner allows it.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include <wx/string.h>

#include "widgets/kvn_widget.h"

class kvn_button : public virtual kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::button;
    static constexpr float kind_value_high = 0.0f;  // setValue above 0.001
    static constexpr float kind_value_low = 1.0f;   // setValue of 0.001 or less

    kvn_button();

    int get_type_id() const override { return kind; }
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void draw() override { draw_frame(); }
    using kvn_widget::draw_imgui;
    // An ImGui button with the label; with both sizes 0 or more at that
    // size, else sized to its label. Its rectangle (ImGui screen pixels)
    // becomes the screen rectangle. True when clicked; sends nothing.
    virtual bool draw_imgui(const wxString& label, std::pair<double, double> size);
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void setValue(float value) override;
    // Refused (false) for an empty reference and for the button itself; a
    // drop onto an IO map facet connects the button to the facet's key.
    bool dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t value) override;

    // The frame: darker while pressed (with press feedback), the widget's
    // default drawing, then the edge strips.
    void draw_frame();
    // Adds amount to red, green and blue of the current drawing colour.
    static void shift_current_color(float amount);

    bool is_hovered() const { return hovered; }
    bool is_pressed() const { return pressed; }
    void set_press_feedback(bool on) { press_feedback = on; }

protected:
    void notify_target(float kind) const;
    // Appends the element named element_name with the value and the widget
    // part to parent: how buttons and their kinds store themselves.
    void store_value_xml(TiXmlNode* parent, const char* element_name);

    // The engine time (whole ms) when the pointer last came over the button;
    // the button's own, apart from the widget part's hover time.
    std::int32_t hover_start = 0;
    bool press_feedback = true;
    bool hovered = false;
    bool pressed = false;

private:
    // The ImGui label's text, converted again only when the label (or the
    // conversion) changes: a button drawn every frame keeps its label.
    const char* imgui_label_text(const wxString& label, bool utf8);
    wxString imgui_label_source;
    std::string imgui_label_converted;
    bool imgui_label_utf8 = false;
};
