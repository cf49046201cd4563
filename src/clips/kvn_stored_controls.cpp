/*
 * Nests a control's XML in an element named after its role and loads it back with unusable numbers
 * filtered out. load_control_xml finds the role's element and passes it to
 * load_control_from_holder, which checks the kind and then the numbers before the control sees
 * anything. The caller's document is not altered by loading.
 */
#include "clips/kvn_stored_controls.h"

#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "foundation/text/kvn_number_text.h"
#include "widgets/kvn_widget.h"

namespace {

// The number attributes of the controls' own elements (sliders, choices,
// combos).
constexpr const char* stored_control_number_names[] = {"value", "loval", "hival", "elements"};

// The names of the number attributes that hold no finite number.
std::vector<std::string> unreadable_number_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const char* name : stored_control_number_names) {
        // Presence is tested first because finite_xml_number answers empty for a missing attribute
        // too, and only those present need removing.
        if (element.Attribute(name) && !finite_xml_number(element, name)) names.emplace_back(name);
    }
    return names;
}

}  // namespace

std::optional<double> finite_xml_number(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    if (!text) return std::nullopt;
    const auto number = kvn_number_text::scan_double(text);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

void store_control_xml(TiXmlElement& parent, const char* role, kvn_widget& control) {
    // The unique_ptr frees the element if store_xml throws; once linked, the parent owns it.
    auto holder = std::make_unique<TiXmlElement>(role);
    control.store_xml(holder.get());
    parent.LinkEndChild(holder.release());
}

bool load_control_xml(const TiXmlElement& parent, const char* role, const char* kind, kvn_widget& control,
                      std::int32_t load_mode, const wxString& refusal) {
    const TiXmlElement* holder = parent.FirstChildElement(role);
    return holder && load_control_from_holder(*holder, kind, control, load_mode, refusal);
}

bool load_control_from_holder(const TiXmlElement& holder, const char* kind, kvn_widget& control, std::int32_t load_mode,
                              const wxString& refusal) {
    const TiXmlElement* stored = holder.FirstChildElement();
    if (!stored) return false;
    // The comparison is case-sensitive. Only this refusal is reported; a missing holder or an
    // empty one answers false silently.
    if (kind && std::string(stored->Value()) != kind) {
        KVN_ERROR(refusal);
        return false;
    }
    const std::vector<std::string> dropped = unreadable_number_names(*stored);
    if (dropped.empty()) {
        control.load_xml(stored, load_mode);
        return true;
    }
    // Works on a copy: with value="nan" and loval="0" the control sees loval alone, while the
    // stored element keeps both. The copy ends with this call.
    TiXmlElement cleaned(*stored);
    for (const std::string& name : dropped) cleaned.RemoveAttribute(name.c_str());
    control.load_xml(&cleaned, load_mode);
    return true;
}
