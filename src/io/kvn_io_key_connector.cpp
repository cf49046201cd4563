/*
 * Builds one mapping line from a dropped widget or patch and gives it to the receiver. Both entry
 * points refuse an empty address, choose type, delta and time, and meet in add_line, which writes
 * the element. Nothing reaches the receiver on a path that returns false.
 */
#include "io/kvn_io_key_connector.h"

#include <tinyxml.h>

#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iobase.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_kind.h"

namespace {

// The kind number of a track (the clips' kvn_track, above this folder).
constexpr int connector_track_kind = 12;
constexpr std::int32_t connector_type_go_to = 3;
constexpr std::int32_t connector_type_bounce = 8;

bool connector_shape_presses(std::int32_t shape) { return shape == 0 || shape == 4 || shape == 5; }

// The widget's own address wins; the registry is asked only when it has none. Without a registry
// the result is empty, which connect_widget takes as a refusal.
std::string connector_address_of(kvn_io_services& services, const kvn_wptr<kvn_widget>& widget) {
    if (widget->has_address()) return widget->get_address().utf8_string();
    const kvn_widgetregistry* registry = services.registry();
    return registry ? registry->address_of(widget).utf8_string() : std::string();
}

}  // namespace

bool kvn_io_key_connector::connect_widget(const kvn_wptr<kvn_widget>& widget) {
    if (!widget) return false;
    const std::string address = connector_address_of(receiver_.receivers().services(), widget);
    if (address.empty()) return false;
    add_line(address, values_for_kind(widget->get_type_id()));
    return true;
}

bool kvn_io_key_connector::connect_patch(const std::string& set_address, std::int32_t patch_index) {
    if (set_address.empty()) return false;
    const std::string& device = receiver_.name();
    // A MIDI knob or slider shape keeps the defaults (type 1, delta 0, time 0), so the patch index
    // is not in its line. On a keyboard key patch 7 gives type 3, delta 7, time 0.
    line_values values;
    if (device == "keyboard" || device == "dmx" || (device == "midi" && connector_shape_presses(shape_)))
        values = {connector_type_go_to, static_cast<double>(patch_index), 0.0};
    add_line(set_address, values);
    return true;
}

kvn_io_key_connector::line_values kvn_io_key_connector::values_for_kind(int widget_kind) const {
    // Device names are compared with exact case, unlike kvn_io_receivers::find; a name in other
    // letters would fall through to the defaults.
    const std::string& device = receiver_.name();
    if (device == "keyboard" && (widget_kind == kvn_widget_kind::slider || widget_kind == connector_track_kind))
        return {connector_type_bounce, 0.1, 100.0};
    if (device == "midi" && widget_kind == kvn_widget_kind::choice) return {connector_type_go_to, 0.0, 100.0};
    return {};
}

void kvn_io_key_connector::add_line(const std::string& address, const line_values& values) {
    TiXmlElement line("iomapline");
    line.SetAttribute("keyA", keyA_);
    line.SetAttribute("keyB", keyB_);
    line.SetAttribute("receiver", address);
    line.SetDoubleAttribute("delta", values.delta);
    line.SetDoubleAttribute("time", values.time);
    line.SetAttribute("type", values.type);
    receiver_.add_mapping_line(line);
}
