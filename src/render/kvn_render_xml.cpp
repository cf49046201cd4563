// The master output's part of the show: element "RenderOutput".
#include <tinyxml.h>

#include <memory>
#include <stdexcept>

#include "clips/kvn_effect_library.h"
#include "clips/kvn_effect_renderer.h"
#include "clips/kvn_stored_controls.h"
#include "render/kvn_render.h"
#include "render/kvn_render_services.h"

namespace {

// Built on the first call and then shared by the loading of all six sliders.
const wxString& render_xml_refusal() {
    static const wxString text = "LS002: Cannot load kvn_render element. Possibly corrupted file.";
    return text;
}

// Ties a stored role name to the slider member it belongs to. store_xml and load_xml both walk the
// same table, so a slider added there is written and read alike; changing a role name cuts off
// values in shows already stored.
struct render_stored_slider {
    const char* role;
    kvn_slider_ext kvn_render::*slider;
};

// In file order.
constexpr render_stored_slider render_stored_sliders[] = {
    {"slider_opacity", &kvn_render::Opacity},           {"slider_scale", &kvn_render::Scale},
    {"slider_scaleratio", &kvn_render::ScaleXY},        {"slider_rotation", &kvn_render::Rotation},
    {"slider_translationX", &kvn_render::TranslationX}, {"slider_translationY", &kvn_render::TranslationY},
};

// The comparison is case-sensitive. Without a renderer, or when it gives no list of names, every
// effect counts as not installed.
bool render_effect_installed(const kvn_effect_renderer* renderer, const wxString& name) {
    if (!renderer) return false;
    const auto names = renderer->get_effect_names();
    return names && names->Index(name, true) != wxNOT_FOUND;
}

}  // namespace

void kvn_render::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_render::store_xml: no parent node");
    // The smart pointer owns the element until LinkEndChild takes it over at the end, so an
    // exception on the way frees it and leaves the parent unchanged.
    auto render_element = std::make_unique<TiXmlElement>("RenderOutput");
    TiXmlElement* element = render_element.get();
    for (const render_stored_slider& stored : render_stored_sliders)
        store_control_xml(*element, stored.role, this->*stored.slider);
    TiXmlElement final_fx("FinalFX");
    final_fx.SetAttribute("name", final_effect_name.ToStdString(wxConvUTF8));
    // The effect's parameter values for this master output, one child each.
    if (kvn_effect_library* library = services.effect_library(); library && final_effect_name != no_effect_name())
        library->store_parameters_xml(final_effect_name, self(), final_fx);
    // InsertEndChild adds a copy of final_fx, so its name and parameter children have to be
    // complete by now; later changes to the local element would not reach the show.
    element->InsertEndChild(final_fx);
    kvn_widget::store_xml(element);
    parent->LinkEndChild(render_element.release());
}

void kvn_render::load_xml(const TiXmlElement* element, std::int32_t mode) {
    if (!element) throw std::invalid_argument("kvn_render::load_xml: no element");
    for (const render_stored_slider& stored : render_stored_sliders)
        load_control_xml(*element, stored.role, "Slider", this->*stored.slider, mode, render_xml_refusal());
    const TiXmlElement* final_fx = element->FirstChildElement("FinalFX");
    const char* name = final_fx ? final_fx->Attribute("name") : nullptr;
    // Without a FinalFX element or its name the current effect stays, although the sliders have
    // already been loaded.
    if (!name) return;
    const wxString effect_name = wxString::FromUTF8(name);
    // An effect that is not installed keeps the current one.
    if (effect_name != no_effect_name() && !render_effect_installed(services.effect_renderer(), effect_name)) return;
    // The name has to be set before the parameters are loaded, because
    // load_final_effect_parameters takes the effect from final_effect_name and not from the
    // element.
    final_effect_name = effect_name;
    effect.set_selection_by_text(effect_name);
    load_final_effect_parameters(*final_fx, mode);
}

void kvn_render::load_final_effect_parameters(const TiXmlElement& final_fx, std::int32_t mode) {
    kvn_effect_library* library = services.effect_library();
    if (!library || final_effect_name == no_effect_name()) return;
    // Child j holds the value of parameter j.
    int position = 0;
    // Position counts every child element whatever its tag, so the third child always goes to
    // parameter 2. The order in which the children were written therefore has to be kept.
    for (const TiXmlElement* parameter = final_fx.FirstChildElement(); parameter;
         parameter = parameter->NextSiblingElement(), ++position)
        library->load_parameters_xml(final_effect_name, position, self(), *parameter, mode);
}
