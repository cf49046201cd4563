// kvn_choice: an on/off switch, a skinned button whose value is 0 (off) or
// 1 (on). A release toggles it; it shows its skin element only while on. As
// an ImGui item it is a checkbox (or, for the layer panel, the skinned image
// button). It stores itself as a "Choice" element. Kind
// kvn_widget_kind::choice.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <utility>

#include <wx/string.h>

#include "widgetkinds/buttons/kvn_skinnedbutton.h"

class kvn_choice : public kvn_skinnedbutton {
public:
    static constexpr int kind = kvn_widget_kind::choice;

    explicit kvn_choice(const kvn_skin_element& element);

    int get_type_id() const override { return kind; }
    // A release toggles the value (the target hears it), then the button's
    // handling.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The skinned button's drawing while on (value above 0.5), else only
    // the frame.
    void draw() override;
    using kvn_skinnedbutton::draw_imgui;
    // A checkbox with the label, ticked while the value is 1 (a value
    // between 0 and 1 is not ticked); a change sets 1 or 0. The size is not
    // used. True when it changed.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;
    // The skinned button's image button in place of the checkbox.
    bool draw_imgui_image(const wxString& label, std::pair<double, double> size);
    // "Choice" with the value and the widget part; the button reads it
    // back (load_xml).
    void store_xml(TiXmlNode* parent) override;
};
