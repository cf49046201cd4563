/*
 * Turns mouse events and value changes into notifications for the button's target and keeps the
 * flags that drawing reads. A mouse event passes through the base widget, then to the target, and
 * only then changes the flags, so a receiver that looks back at the button sees its earlier state.
 * Values take one path, setValue, which construction and loading use as well, so these notify a
 * target that is already set.
 */
#include "widgets/kvn_button.h"

#include <imgui.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <memory>

#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

constexpr float low_value_limit = 0.001f;
constexpr float press_darkening = 0.15f;
const kvn_color edge_strip_color{0.0f, 0.0f, 0.0f, 0.4f};

}  // namespace

// Virtual dispatch inside a constructor stops at this class, so an override of setValue in a
// derived button does not run here.
kvn_button::kvn_button() {
    kvn_button::setValue(0.0f);
    draggable = 0;
}

void kvn_button::notify_target(float kind) const {
    if (!target) return;
    target->receive_notification(t_widget_notification{static_cast<float>(target_index), get_value(), 0.0f, kind});
}

void kvn_button::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    notify_target(static_cast<float>(event.kind));
    switch (event.kind) {
        case kvn_mouse_kind::hover:
            // Only the first hover event sets the start time; repeated ones leave it, so the time
            // rested grows until a leave, a release or a drag outside clears the flag.
            if (!hovered) {
                hovered = true;
                hover_start = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
            }
            break;
        case kvn_mouse_kind::press: pressed = true; break;
        case kvn_mouse_kind::release: {
            const kvn_widgetregistry* registry = kvn_app_context::current().registry();
            // Without a registry an empty reference is passed, which dropped_on refuses. A release
            // while the drop target is this button is refused as well.
            dropped_on(registry ? registry->drop_target : kvn_wptr<kvn_widget>(), 0);
            hovered = false;
            pressed = false;
            break;
        }
        case kvn_mouse_kind::leave: hovered = false; break;
        case kvn_mouse_kind::drag_outside:
            hovered = false;
            pressed = false;
            break;
        default: break;
    }
}

void kvn_button::shift_current_color(float amount) {
    kvn_color c = get_current_color();
    c.r += amount;
    c.g += amount;
    c.b += amount;
    set_color(c);
}

// The caller sets the drawing colour first, as the darkening works on the current one: a grey of
// 0.5 becomes 0.35. Nothing here restores it afterwards.
void kvn_button::draw_frame() {
    if (pressed && press_feedback) shift_current_color(-press_darkening);
    kvn_widget::draw();
    if (edge_strip_bits == 0) return;
    // Lasts to the end of the function, so the strips lie one layer step off the frame and do not
    // compete with it for the same depth.
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    set_color(edge_strip_color);
    draw_edge_strips(1.0f);
}

bool kvn_button::draw_imgui(const wxString& label, std::pair<double, double> size) {
    // Read before the button is submitted, since ImGui moves the cursor on with each item. The
    // size below is read afterwards, as it belongs to the last item.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    bool clicked = false;
    // One negative side is enough to fall back to the label's size: (120, -1) ignores the 120.
    if (size.first >= 0.0 && size.second >= 0.0) {
        clicked = ImGui::Button(imgui_label_text(label, true),
                                ImVec2(static_cast<float>(size.first), static_cast<float>(size.second)));
    } else {
        clicked = ImGui::Button(imgui_label_text(label, false));
    }
    const ImVec2 extent = ImGui::GetItemRectSize();
    screen_rect = kvn_rect(corner.x, corner.y, corner.x + extent.x, corner.y + extent.y);
    return clicked;
}

const char* kvn_button::imgui_label_text(const wxString& label, bool utf8) {
    // An empty converted text counts as nothing cached, so an empty label is converted at each
    // call. The returned pointer is good until the next conversion.
    if (imgui_label_converted.empty() || utf8 != imgui_label_utf8 || label != imgui_label_source) {
        imgui_label_source = label;
        imgui_label_utf8 = utf8;
        imgui_label_converted = utf8 ? std::string(label.utf8_str()) : std::string(label.mb_str());
    }
    return imgui_label_converted.c_str();
}

void kvn_button::store_xml(TiXmlNode* parent) { store_value_xml(parent, "Button"); }

void kvn_button::store_value_xml(TiXmlNode* parent, const char* element_name) {
    // The smart pointer frees the element if filling it throws; LinkEndChild then takes over
    // ownership, hence the release.
    auto element = std::make_unique<TiXmlElement>(element_name);
    TiXmlElement* stored_element = element.get();
    // Kinds that keep their own value (an integer control's number) store it.
    const double stored = get_value();
    xml_put_double(stored_element, {"value", &stored});
    kvn_widget::store_xml(stored_element);
    parent->LinkEndChild(element.release());
}

void kvn_button::load_xml(const TiXmlElement* element, std::int32_t mode) {
    // NaN marks that no value was read, in which case the button keeps the value it has and sends
    // nothing.
    double stored = std::numeric_limits<double>::quiet_NaN();
    // The reader only reads; it takes the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(element);
    xml_get_double(readable, {"value", &stored});
    if (!std::isnan(stored)) setValue(static_cast<float>(stored));
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget")) kvn_widget::load_xml(inner, mode);
}

void kvn_button::setValue(float v) {
    kvn_widget::setValue(v);
    // Judges the value read back after the base has stored it, not the argument, so the kind sent
    // matches the value sent.
    notify_target(get_value() <= low_value_limit ? kind_value_low : kind_value_high);
}

bool kvn_button::dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t /*value*/) {
    if (!onto || onto.target() == this) return false;
    // A drop onto another kind connects nothing but still returns true, which only says that the
    // drop was not refused.
    if (onto->get_type_id() == kvn_mapfacet::kind) {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(onto.target())) facet->connect_widget(self());
    }
    return true;
}
