// kvn_widget's part of the saved show: the "InnerWidget" element with the
// identifier, the bounding box and the routes.
//
// A "Route" element names its ends by "from_id" and "to_id": a widget's
// address, or its identifier as six digits when it has no address. Text of
// digits only is an identifier (000000 included); anything else is an
// address. A route is written by its source, and also by its target when
// the source has an address, so each end that loads adds it through the
// duplicate check and the route exists once.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "foundation/math/kvn_float_compare.h"
#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_text.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/addresses/kvn_route.h"
#include "widgets/addresses/kvn_route_maker.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_audioanalyzer_channels.h"
#include "widgets/kvn_widget.h"

namespace {

// Channel sliders made for routes get these slider parameters.
constexpr float channel_slider_first = 0.0f;
constexpr float channel_slider_second = 0.05f;
constexpr float channel_slider_third = 0.5f;
// More digits than a channel or stored identifier can have.
constexpr std::size_t max_number_digits = 9;

bool is_all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An identifier as written by the route ("%.6d"); false for an address.
bool is_stored_identifier(std::string_view text) { return is_all_digits(text) && text.size() <= max_number_digits; }

std::string attribute_text(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? std::string(text) : std::string();
}

void put_coordinate(TiXmlElement* element, const char* name, float coordinate, float default_value) {
    if (!float_equals(coordinate, default_value)) xml_put_float(element, {name, &coordinate});
}

void get_coordinate(const TiXmlElement& element, const char* name, float& coordinate) {
    const char* text = element.Attribute(name);
    if (!text) return;
    if (const auto number = kvn_number_text::scan_double(text)) coordinate = static_cast<float>(*number);
}

kvn_widgetregistry& require_registry() {
    auto* registry = kvn_app_context::current().registry();
    if (!registry) throw std::logic_error("kvn_widget: routes need a widget registry");
    return *registry;
}

// The widget registered under address; for an audio channel's address the
// audio analyzer is first asked to make that channel's slider.
kvn_wptr<kvn_widget> find_route_end(const wxString& address) {
    kvn_widgetregistry& registry = require_registry();
    kvn_wptr<kvn_widget> found = registry.find_by_address(address);
    if (found) return found;
    auto* analyzer = kvn_app_context::current().audio_channels();
    wxString channel;
    if (!analyzer || !address.StartsWith(kvn_audioanalyzer_channels::address_prefix, &channel)) return found;
    const std::string digits = channel.utf8_string();
    if (is_all_digits(digits) && digits.size() > max_number_digits)
        KVN_ERROR("A004: Audio analyzer slider id out of range: " + digits);
    if (!is_stored_identifier(digits)) return found;
    analyzer->add_channel_slider(kvn_number_text::to_int(digits), channel_slider_first, channel_slider_second,
                                 channel_slider_third);
    return registry.find_by_address(address);
}

// The target of an outgoing route written with to_id as it stands: the
// widget itself when its element is read again in the same session (an
// undo step, say) before its target has recorded its identifier.
kvn_wptr<kvn_widget> outgoing_target_named(const std::vector<kvn_wptr<kvn_route>>* routes, const std::string& to_id) {
    if (!routes) return {};
    const wxString name = kvn_xml_text::from_narrow(to_id.c_str());
    for (const auto& route : *routes) {
        if (!route) continue;
        kvn_wptr<kvn_widget> target = route->get_route_target();
        if (target && target->get_address_or_id() == name) return target;
    }
    return {};
}

}  // namespace

void kvn_widget::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_widget::store_xml: no parent node");
    auto inner = std::make_unique<TiXmlElement>("InnerWidget");
    char stored_id[16];
    std::snprintf(stored_id, sizeof stored_id, "%.6d", static_cast<int>(id));
    inner->SetAttribute("id", stored_id);
    put_coordinate(inner.get(), "bboxx1", bbox.x1, 0.0f);
    put_coordinate(inner.get(), "bboxx2", bbox.x2, 1.0f);
    put_coordinate(inner.get(), "bboxy1", bbox.y1, 0.0f);
    put_coordinate(inner.get(), "bboxy2", bbox.y2, 1.0f);
    if (outgoing_routes) {
        for (const auto& route : *outgoing_routes) route->store_xml(inner.get());  // "Null pointer" when emptied
    }
    if (incoming_routes) {
        for (const auto& route : *incoming_routes) {
            const kvn_wptr<kvn_widget> source = route->get_route_source();
            if (source && source->has_address()) route->store_xml(inner.get());
        }
    }
    parent->LinkEndChild(inner.release());
}

void kvn_widget::load_xml(const TiXmlElement* element, std::int32_t mode) {
    if (!element) throw std::invalid_argument("kvn_widget::load_xml: no element");
    load_mode = mode;
    get_coordinate(*element, "bboxx1", bbox.x1);
    get_coordinate(*element, "bboxx2", bbox.x2);
    get_coordinate(*element, "bboxy1", bbox.y1);
    get_coordinate(*element, "bboxy2", bbox.y2);
    // Without an identifier nothing is recorded: routes stored by other
    // widgets cannot name this one.
    if (const char* stored = element->Attribute("id")) {
        if (const auto number = kvn_number_text::scan_int(stored))
            if (auto* registry = kvn_app_context::current().registry()) registry->set_by_id_pair(self(), *number, mode);
    }
    for (const TiXmlElement* route = element->FirstChildElement("Route"); route;
         route = route->NextSiblingElement("Route")) {
        load_route_xml(*route);
    }
}

void kvn_widget::load_route_xml(const TiXmlElement& route_element) {
    const std::string from = attribute_text(route_element, "from_id");
    const std::string to = attribute_text(route_element, "to_id");
    kvn_route* route = nullptr;
    if (is_stored_identifier(from)) {
        // Written by this widget as the source, under its identifier.
        route = add_loaded_route_to(to);
    } else {
        const kvn_wptr<kvn_widget> source = find_route_end(kvn_xml_text::from_narrow(from.c_str()));
        if (!source) return;  // the source does not exist (any more)
        // This widget's own route, written under its address, goes where
        // to_id says; any other source gets a route to this widget.
        route = source.target() == this ? add_loaded_route_to(to) : source->add_route_to(self());
    }
    if (!route) return;  // an equal route exists already
    route->set_expression(kvn_xml_text::from_narrow(attribute_text(route_element, "Function").c_str()));
    route->load_curve(route_element, load_mode);
}

kvn_route* kvn_widget::add_loaded_route_to(const std::string& to) {
    kvn_widgetregistry& registry = require_registry();
    if (!is_stored_identifier(to)) {
        const kvn_wptr<kvn_widget> target = find_route_end(kvn_xml_text::from_narrow(to.c_str()));
        return target ? add_route_to(target) : nullptr;
    }
    const std::int32_t stored_target = kvn_number_text::to_int(to);
    // The target may load later: the route finds it through the registry's
    // identifier table when it runs. When it has loaded already and a route
    // leads there, this element repeats that route.
    kvn_wptr<kvn_widget> existing = registry.find_by_id_pair(stored_target, load_mode);
    if (!existing) existing = outgoing_target_named(outgoing_routes.get(), to);
    if (refuses_duplicate_route(existing)) return nullptr;
    std::unique_ptr<kvn_route> made =
        kvn_app_context::current().route_maker().make_route(self(), stored_target, load_mode);
    const kvn_wptr<kvn_route> route(made.get());
    set_route_link(route, false);
    registry.add_top_layer_widget(route);
    return made.release();  // the top layer owns it now
}
