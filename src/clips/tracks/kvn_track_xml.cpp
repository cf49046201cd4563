// The track's widget form: a "Track" element with the Mode combo and the
// Crossfade toggle in holders of their own, the track's value and the
// track's widget part (identifier and routes), each read back. The layers
// travel in the patch form only.
#include <tinyxml.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "clips/kvn_stored_controls.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/xml/kvn_xml_values.h"
#include "startup/kvn_startup_flag.h"

namespace {

const wxString& track_xml_refusal() {
    static const wxString text = "LS002: Cannot load kvn_track element. Possibly corrupted file.";
    return text;
}

}  // namespace

void kvn_track::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_track::store_xml: no parent node");
    auto track_element = std::make_unique<TiXmlElement>("Track");
    TiXmlElement* element = track_element.get();
    store_control_xml(*element, "Layermodes", Mode);
    store_control_xml(*element, "Crossfade", Crossfade);
    const float value = get_value();
    xml_put_float(element, {"Value", &value});
    kvn_widget::store_xml(element);
    parent->LinkEndChild(track_element.release());
}

void kvn_track::load_xml(const TiXmlElement* element, std::int32_t load_mode) {
    if (!element) throw std::invalid_argument("kvn_track::load_xml: no element");
    if (element->FirstChildElement("Layermodes")) {
        // The combo's place belongs to the track's layout, not to the file.
        const kvn_rect box = Mode.get_bbox();
        load_control_xml(*element, "Layermodes", "Choice2", Mode, load_mode, track_xml_refusal());
        Mode.set_bbox(box);
    }
    load_control_xml(*element, "Crossfade", "Choice", Crossfade, load_mode, track_xml_refusal());
    owner.set_crossfade_member(this, is_crossfade_on());
    // The widget part store_xml writes: the identifier other widgets' routes
    // name and the track's own routes, which a show would lose otherwise.
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget")) kvn_widget::load_xml(inner, load_mode);
    if (is_starting_up()) return;
    if (const std::optional<double> value = finite_xml_number(*element, "Value")) setValue(static_cast<float>(*value));
}
