#include "widgetkinds/kvn_animationcontroller.h"

#include <tinyxml.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/report/kvn_translation.h"
#include "widgetkinds/kvn_animateablebase.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

// The attribute "id" as a whole decimal number.
bool animation_ref_id(const TiXmlElement& element, std::int32_t& id) {
    const char* text = element.Attribute("id");
    if (!text) return false;
    const std::string value(text);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
    return error == std::errc() && end == value.data() + value.size() && !value.empty();
}

}  // namespace

kvn_animationcontroller::kvn_animationcontroller() : title_(translate("(title)")) {
    set_x2(29.0f);
    set_y2(7.0f);
    add_child("position", &position_);
    position_.set_address(position_address);
    position_.horizontal = true;
    position_.set_target(self(), 0);
    position_.setValue(0.0f);
    if (kvn_widgetregistry* registry = kvn_app_context::current().registry()) registry->add_updating_widget(self());
}

kvn_animationcontroller::~kvn_animationcontroller() {
    for (kvn_animateablebase* object : animated_) object->set_controller(nullptr);
}

void kvn_animationcontroller::store_state(std::int32_t n) {
    for (kvn_animateablebase* object : animated_) object->store_state(n);
}

void kvn_animationcontroller::clear_all_states() {
    for (kvn_animateablebase* object : animated_) object->clear_states();
}

void kvn_animationcontroller::add_animateable(kvn_animateablebase* object) {
    if (!object) return;
    object->set_controller(this);
    animated_.insert(object);
}

void kvn_animationcontroller::remove_animateable(kvn_animateablebase* object) { animated_.erase(object); }

void kvn_animationcontroller::update() {
    const double x = position_.get_value();
    if (std::fabs(x - last_position_) >= DBL_EPSILON) {
        last_position_ = x;
        for (kvn_animateablebase* object : animated_) object->apply_position(static_cast<float>(x));
    }
    kvn_widget::update();
}

void kvn_animationcontroller::setValue(float value) {
    kvn_widget::setValue(value);
    position_.setValue(value);
}

void kvn_animationcontroller::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement controller("AnimationController");
    controller.SetAttribute("animationtitle", title_.utf8_string().c_str());
    for (kvn_animateablebase* object : animated_) {
        const auto* widget = dynamic_cast<const kvn_widget*>(object);
        if (!widget) continue;
        TiXmlElement ref("AnimateableRef");
        ref.SetAttribute("id", widget->get_address_or_id().utf8_string().c_str());
        controller.InsertEndChild(ref);
    }
    parent->InsertEndChild(controller);
}

void kvn_animationcontroller::load_xml(const TiXmlElement* parent, std::int32_t load_mode) {
    const TiXmlElement* controller = parent ? parent->FirstChildElement("AnimationController") : nullptr;
    if (!controller) return;
    clear_all_states();
    if (const char* title = controller->Attribute("animationtitle")) title_ = wxString::FromUTF8(title);
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    for (const TiXmlElement* ref = controller->FirstChildElement("AnimateableRef"); ref && registry;
         ref = ref->NextSiblingElement()) {
        std::int32_t id = 0;
        if (!animation_ref_id(*ref, id)) continue;
        const kvn_wptr<kvn_widget> found = registry->find_by_id_pair(id, load_mode);
        if (auto* object = dynamic_cast<kvn_animateablebase*>(found.target())) add_animateable(object);
    }
}
