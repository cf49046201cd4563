/*
 * Blends a set of objects between two stored states from one position value. The slider and the
 * curve both notify the controller, and setValue passes the value to both, so they stay at the
 * same position. The objects do not move at that moment: update later reads the slider, sends it
 * through the curve and hands the result to the set. States 0 and 1 have to be stored first, or
 * the blend has no two ends. The set holds plain pointers and does not own the objects.
 */
#include "widgetkinds/kvn_animationcontroller.h"

#include <tinyxml.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <wx/defs.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "widgetkinds/kvn_animateablebase.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_pivot.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

// The attribute "id" as a whole decimal number.
bool animation_ref_id(const TiXmlElement& element, std::int32_t& id) {
    const char* text = element.Attribute("id");
    if (!text) return false;
    const std::string value(text);
    // The whole text has to be used up: "12" gives 12, while "12a", " 12", an empty text and a
    // number beyond 32 bits are refused.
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
    // receive_notification uses this index to tell the curve's messages from the slider's.
    curve_.set_target(self(), curve_index);
    curve_.set_curve_type(kvn_splinecontrol::catmull);
    if (kvn_widgetregistry* registry = kvn_app_context::current().registry()) registry->add_updating_widget(self());
}

kvn_animationcontroller::~kvn_animationcontroller() {
    // The objects are not deleted here, so each has to drop its pointer to this controller before
    // that pointer dangles.
    for (kvn_animateablebase* object : animated_) object->set_controller(nullptr);
}

void kvn_animationcontroller::store_state(std::int32_t n) {
    for (kvn_animateablebase* object : animated_) object->store_state(n);
}

void kvn_animationcontroller::clear_all_states() {
    for (kvn_animateablebase* object : animated_) object->clear_states();
}

// Null is ignored. Adding a member again leaves one entry, because the set is keyed by pointer.
void kvn_animationcontroller::add_animateable(kvn_animateablebase* object) {
    if (!object) return;
    object->set_controller(this);
    animated_.insert(object);
}

// Takes the pointer out of the set and touches nothing in the object itself; a pointer that is not
// in the set has no effect.
void kvn_animationcontroller::remove_animateable(kvn_animateablebase* object) { animated_.erase(object); }

void kvn_animationcontroller::update() {
    const double x = position_.get_value();
    // last_position_ starts at -1, outside the slider's range, so the first update applies the
    // position even at 0. After that a slider at rest costs no work for the set.
    if (std::fabs(x - last_position_) >= DBL_EPSILON) {
        last_position_ = x;
        const auto y = static_cast<float>(curve_.evaluate(x).second);
        for (kvn_animateablebase* object : animated_) object->apply_position(y);
    }
    kvn_widget::update();
}

void kvn_animationcontroller::setValue(float value) {
    kvn_widget::setValue(value);
    position_.setValue(value);
    curve_.set_position(value);
}

void kvn_animationcontroller::receive_notification(const t_widget_notification& notification) {
    const auto index = static_cast<std::int32_t>(notification.id);
    const auto received = static_cast<std::int32_t>(notification.kind);
    // Kind -1 from the slider or the curve goes through setValue, which brings the other one to
    // the same position. Kind 1 carries the commands below.
    if (received == -1 && index == slider_index) setValue(position_.get_value());
    if (received == -1 && index == curve_index) setValue(curve_.get_position());
    if (received != 1) return;
    switch (index) {
        case state1_index: store_state(0); break;
        case state2_index: store_state(1); break;
        case set_selection_index: set_animation_set(nullptr); break;
        case show_index: select_animation_set(); break;
        default: break;
    }
}

// Null dialogs means that nobody can be asked, as for a command from receive_notification: a set
// with members is then left alone, and the refusal goes to the log instead of a message box.
void kvn_animationcontroller::set_animation_set(kvn_modal_dialogs* dialogs) {
    const long style = wxYES_NO | wxCANCEL | wxICON_EXCLAMATION;
    // Read before a message box opens, so the answer applies to the objects selected when the
    // command came. An unset selection_ counts as nothing selected.
    const std::vector<kvn_animateablebase*> selected = selection_ ? selection_() : std::vector<kvn_animateablebase*>{};
    if (!animated_.empty()) {
        if (!dialogs) {
            log_info_once("K210: Animation set not changed by remote control: it is not empty.");
            return;
        }
        if (dialogs->show_message_box(nullptr, translate("Animation set not empty, do you want to change?"),
                                      translate("Change animation set"), style, wxDefaultPosition) != wxID_YES) {
            return;
        }
        clear_all_states();
    }
    if (selected.empty()) {
        if (dialogs) {
            dialogs->show_message_box(nullptr, translate("No pivots selected"), translate("Set animation set"), style,
                                      wxDefaultPosition);
        } else {
            log_info_once("K211: Animation set not changed by remote control: no pivots selected.");
        }
        return;
    }
    for (kvn_animateablebase* object : selected) add_animateable(object);
}

void kvn_animationcontroller::select_animation_set() {
    kvn_pivot::selection_set chosen;
    // Members that are not pivots are left out, and an empty set passes on an empty selection.
    for (kvn_animateablebase* object : animated_) {
        if (auto* pivot = dynamic_cast<kvn_pivot*>(object)) chosen.insert(pivot);
    }
    kvn_pivot::set_selection(chosen);
}

void kvn_animationcontroller::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement controller("AnimationController");
    controller.SetAttribute("animationtitle", title_.utf8_string().c_str());
    curve_.store_xml(&controller);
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
    curve_.load_xml(controller, load_mode);
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    for (const TiXmlElement* ref = controller->FirstChildElement("AnimateableRef"); ref && registry;
         ref = ref->NextSiblingElement()) {
        std::int32_t id = 0;
        if (!animation_ref_id(*ref, id)) continue;
        // The widgets have to be in the registry before this runs. An id without a widget, or with
        // one that is not animateable, gives null in the cast and is passed over.
        const kvn_wptr<kvn_widget> found = registry->find_by_id_pair(id, load_mode);
        if (auto* object = dynamic_cast<kvn_animateablebase*>(found.target())) add_animateable(object);
    }
}
