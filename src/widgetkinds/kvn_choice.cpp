/*
 * Makes a two-state switch of a skinned button: the value alone decides whether the skin or the
 * bare frame is drawn, and a mouse release or the checkbox changes it.
 */
#include "widgetkinds/kvn_choice.h"

#include "imgui/items/kvn_imgui_id_scope.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "widgets/events/kvn_mouse_dispatch.h"

kvn_choice::kvn_choice(const kvn_skin_element& element) : kvn_skinnedbutton(element, false) {
    kvn_button::setValue(0.0f);
}

void kvn_choice::handle_mouseevent(const t_widget_mouse_event& event) {
    // Toggled first, so the button's own handling already sees the new value.
    if (event.kind == kvn_mouse_kind::release) toggle_value();
    kvn_skinnedbutton::handle_mouseevent(event);
}

void kvn_choice::draw() {
    if (is_on()) {
        kvn_skinnedbutton::draw();
    } else {
        draw_frame();
    }
}

bool kvn_choice::draw_imgui(const wxString& label, std::pair<double, double> /*size*/) {
    // Ticked only at 1: a routed value such as 0.7 truncates to 0.
    unsigned char ticked = static_cast<int>(get_value()) != 0 ? 1 : 0;
    bool changed = false;
    {
        // Keeps choices with equal labels apart in ImGui.
        const kvn_imgui_id_scope widget_scope(id);
        changed = kvn_imgui_checkbox(label.mb_str(), ticked);
    }
    // A value of 0.7 shows an empty box, so a click ticks it and stores 1.
    if (changed) setValue(ticked != 0 ? 1.0f : 0.0f);
    show_status_text();
    return changed;
}

bool kvn_choice::draw_imgui_image(const wxString& label, std::pair<double, double> size) {
    return kvn_skinnedbutton::draw_imgui(label, size);
}

void kvn_choice::store_xml(TiXmlNode* parent) { store_value_xml(parent, "Choice"); }
