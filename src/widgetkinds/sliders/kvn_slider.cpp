/*
 * Pointer positions, wheel notches, arrow keys and stored XML are turned into a number that ends
 * in setValue. That hands it to the base class first and then tells the target, and mouse and
 * wheel input add a second notification of their own kind afterwards. Hovering takes exclusive
 * mouse delivery, which leaving or destruction gives up.
 */
#include "widgetkinds/sliders/kvn_slider.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/pivots/kvn_mapfacet.h"

// Inside a constructor the call reaches this class's own setValue, even when a derived class
// overrides it.
kvn_slider::kvn_slider() { setValue(0.5f); }

// The keys are released too, since an owner may have given them to the slider.
kvn_slider::~kvn_slider() {
    mouse_receiver::release();
    key_receiver::release();
}

void kvn_slider::set_x2(float x2) {
    bbox.x2 = x2;
    mirror_rect_b.x2 = x2;
    mirror_rect_a.x2 = x2;
}

void kvn_slider::set_y2(float y2) {
    bbox.y2 = y2;
    mirror_rect_b.y2 = y2;
    mirror_rect_a.y2 = y2;
}

// The result refers to the live bbox; a change made through it does not reach the two mirror
// rectangles.
kvn_rect& kvn_slider::set_bbox(const kvn_rect& box) {
    mirror_rect_b = box;
    mirror_rect_a = mirror_rect_b;
    bbox = mirror_rect_a;
    return bbox;
}

void kvn_slider::notify_slider_target(float notification_kind) const {
    if (!target) return;
    target->receive_notification(
        t_widget_notification{static_cast<float>(target_index), get_value(), 0.0f, notification_kind});
}

// The base goes first because the notification reads get_value, not v.
void kvn_slider::setValue(float v) {
    kvn_widget_transformset_member::setValue(v);
    notify_slider_target(kind_value_set);
}

// The raw kind is sent last, so during a drag the target hears kind 4 with the new value before it
// hears the drag itself.
void kvn_slider::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_widget::handle_mouseevent(event);
    switch (event.kind) {
        case kvn_mouse_kind::hover: mouse_receiver::grab(); break;
        case kvn_mouse_kind::leave: mouse_receiver::release(); break;
        case kvn_mouse_kind::double_click: reset_value(); break;
        case kvn_mouse_kind::release: {
            kvn_widgetregistry* registry = kvn_app_context::current().registry();
            // Without a registry the pointer stays empty, dropped_on answers false and the release
            // sets the value like a drag.
            const kvn_wptr<kvn_widget> onto = registry ? registry->drop_target : kvn_wptr<kvn_widget>();
            if (!dropped_on(onto, 0)) set_value_from_pointer(event.x, event.y);
            break;
        }
        case kvn_mouse_kind::drag: set_value_from_pointer(event.x, event.y); break;
        default: break;
    }
    notify_slider_target(static_cast<float>(event.kind));
}

// The longer screen side decides, not the horizontal flag, and a square counts as vertical. With
// x1 = 50, 300 pixels wide and 20 high, x = 150 gives 0.3333 and is cut to 0.333.
void kvn_slider::set_value_from_pointer(std::int32_t x, std::int32_t y) {
    const double width = screen_rect.width();
    const double height = screen_rect.height();
    double f = 0.0;
    if (width > height && width > 0.0) {
        f = (x - screen_rect.x1) / width;
    } else if (height > 0.0) {
        f = (y - screen_rect.y1) / height;
    } else {
        return;  // not drawn yet: no size to map the pointer onto
    }
    // A drag can leave the rectangle, which would give a fraction below 0 or above 1.
    f = std::clamp(f, 0.0, 1.0);
    setValue(static_cast<float>(std::floor(f * 1000.0) / 1000.0));
}

void kvn_slider::step_value(bool up, bool shift) {
    double step = shift ? 0.1 : 0.01;
    const double current = get_value();
    setValue(static_cast<float>(up ? current + step : current - step));
}

t_eventreceiver_event_result kvn_slider::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    if (rotation != 0) {
        // The inequality flips the direction: a rotation of 120 steps up, and down when reversed.
        // The size of the rotation does not matter, one event is one step.
        step_value((rotation > 0) != is_mousewheel_reversed(kvn_app_context::current().config()), event.ShiftDown());
        notify_slider_target(kind_wheel_step);
    }
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_slider::handle_event(kvn_wxkeyevent event) {
    // Other key kinds are consumed without a step, so a key press that also arrives as a character
    // moves the value once.
    if (event.key_kind == kvn_wxkeyevent::character) {
        switch (event.GetKeyCode()) {
            case WXK_UP:
            case WXK_RIGHT: step_value(true, event.ShiftDown()); break;
            case WXK_LEFT:
            case WXK_DOWN: step_value(false, event.ShiftDown()); break;
            default: break;
        }
    }
    return t_eventreceiver_event_result::event_consumed;
}

// False, for no widget or the slider itself, lets the caller take the value from the pointer. True
// means the drop landed elsewhere, even if nothing was linked, as on a slider without Control.
bool kvn_slider::dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t /*value*/) {
    if (!onto || onto.target() == this) return false;
    const int onto_kind = onto->get_type_id();
    if (onto_kind == kind || onto_kind == scrollbar_kind) {
        kvn_main_layout_host* host = main_layout_host();
        if (host && host->is_ctrl_down()) store_w(onto);
    } else if (onto_kind == kvn_mapfacet::kind) {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(onto.target())) facet->connect_widget(self());
    }
    return true;
}

void kvn_slider::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("Slider");
    TiXmlElement* stored_element = element.get();
    const double stored = get_value();
    xml_put_double(stored_element, {"value", &stored});
    kvn_widget::store_xml(stored_element);
    // LinkEndChild takes ownership of the element, hence the release; until then the unique_ptr
    // frees it if a call throws.
    parent->LinkEndChild(element.release());
}

// A missing attribute or InnerWidget leaves that part as it was. A stored value goes through
// setValue, so loading notifies the target.
void kvn_slider::load_xml(const TiXmlElement* element, std::int32_t mode) {
    // The reader only reads; it takes the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(element);
    if (element->Attribute("value")) {
        double stored = get_value();
        xml_get_double(readable, {"value", &stored});
        setValue(static_cast<float>(stored));
    }
    if (element->Attribute("loval") && element->Attribute("hival")) {
        double low = range_min;
        double high = range_max;
        xml_get_double(readable, {"loval", &low});
        xml_get_double(readable, {"hival", &high});
        set_range(low, high);
    }
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget")) kvn_widget::load_xml(inner, mode);
}
