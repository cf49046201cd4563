/*
 * Drives a set of objects from one position between 0 and 1. The slider, the number field and the
 * curve's position line all lead to position_; update() compares it with last_position_ once a
 * frame and, on a change, sends it through the curve and hands the result to the objects. Button
 * records arrive in receive_notification, which stores states or changes the set. The set holds
 * plain pointers, so whichever side is destroyed first, object or controller, unhooks itself from
 * the other.
 */
#include "widgetkinds/animation/kvn_animationcontroller.h"

#include <tinyxml.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <wx/defs.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "widgetkinds/animation/kvn_animateablebase.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {

const kvn_color controller_background{0.25f, 0.25f, 0.25f, 1.0f};
const kvn_color controller_parts{0.45f, 0.45f, 0.45f, 1.0f};
const kvn_color controller_curve_outline{0.15f, 0.15f, 0.15f, 1.0f};
constexpr float controller_inset = 0.2f;
constexpr float controller_row_gap = 0.1f;
constexpr float controller_curve_margin = 0.4f;
// The open curve hangs from the inset: 0.2 + 5.4 = 5.6, which leaves 0.4 of the 6.0 high
// background below it.
constexpr float controller_open_height = 6.0f;
constexpr float controller_closed_height = 1.0f;
constexpr float controller_open_curve_height = 5.4f;
constexpr float controller_closed_curve_height = 1.0f;

// Two buttons side by side in the parts' colour, the second right of the
// first.
void controller_draw_pair(kvn_widget& left, kvn_widget& right) {
    const gl_matrix_scope row;
    set_color(controller_parts);
    left.draw();
    translate_matrix(left.get_width(), 0.0f, 0.0f);
    // Set again for the second button, whatever colour the first one's draw leaves behind.
    set_color(controller_parts);
    right.draw();
}

// The attribute "id" as a whole decimal number.
bool animation_ref_id(const TiXmlElement& element, std::int32_t& id) {
    // The whole text must be the number: "12" gives 12, while "12a", " 12", an empty text and a
    // value beyond 32 bits all fail. On failure id may already be overwritten, so the caller must
    // test the result.
    const char* text = element.Attribute("id");
    if (!text) return false;
    const std::string value(text);
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), id);
    return error == std::errc() && end == value.data() + value.size() && !value.empty();
}

}  // namespace

kvn_animationcontroller::kvn_animationcontroller(kvn_modal_dialogs* dialogs) : dialogs_(dialogs) {
    set_x2(29.0f);
    set_y2(7.0f);
    // Without a registry the controller is not added, and nothing then calls update() through it.
    if (kvn_widgetregistry* registry = kvn_app_context::current().registry()) registry->add_updating_widget(self());
    // Triangle and title together fill panel_width; draw_curve relies on their sum to find the
    // curve's left edge.
    title_.set_x2(panel_width - open_.get_width());
    title_.set_text(translate("(title)"));
    add_child("position", &position_);
    position_.set_address(position_address);
    position_.set_bbox(kvn_rect(0.0f, 0.0f, panel_width, 1.0f));
    position_.set_target(self(), slider_index);
    position_.setValue(0.0f);
    position_.set_default_value(0.0f);
    position_field_.set_x2(position_.get_width());
    position_field_.link_value(position_.self(), kvn_spinctrl::mode_number, 1.0f);
    // Each button reports under the index paired with it here, and receive_notification switches
    // on the same numbers. Half of panel_width each, 7.125, lets two buttons fill a row.
    const std::pair<kvn_textbutton*, std::int32_t> buttons[] = {{&state1_, state1_index},
                                                                {&state2_, state2_index},
                                                                {&set_selection_, set_selection_index},
                                                                {&show_, show_index}};
    for (const auto& [button, index] : buttons) {
        button->set_target(self(), index);
        button->set_x2(panel_width * 0.5f);
    }
    state1_.set_text(translate("State 1"));
    state2_.set_text(translate("State 2"));
    set_selection_.set_text(translate("Set Selection"));
    show_.set_text(translate("Show"));
    curve_.set_target(self(), curve_index);
    curve_.set_curve_type(kvn_splinecontrol::catmull);
}

kvn_animationcontroller::~kvn_animationcontroller() {
    // Objects may outlive the controller. Without the null their destructors would call
    // remove_animateable on a controller that is gone.
    for (kvn_animateablebase* object : animated_) object->set_controller(nullptr);
}

void kvn_animationcontroller::draw() {
    // The height must be set before the background is drawn, because the shift below uses
    // get_height() to hang the rectangle under the origin.
    set_y2(is_open() ? controller_open_height : controller_closed_height);
    {
        const gl_matrix_scope background;
        translate_matrix(0.0f, -get_height(), 0.0f);
        set_color(controller_background);
        kvn_widget::draw();
    }
    const gl_matrix_scope inset;
    translate_matrix(controller_inset, -controller_inset, 0.0f);
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    {
        const gl_matrix_scope first_row;
        translate_matrix(0.0f, -open_.get_height(), 0.0f);
        controller_draw_pair(open_, title_);
    }
    if (is_open()) draw_rows();
    draw_curve();
}

void kvn_animationcontroller::draw_rows() {
    const gl_matrix_scope rows;
    // The shifts add up inside one matrix scope: each row moves down from the row before it by its
    // own height plus the gap. A new row therefore pushes down all rows that follow it.
    translate_matrix(0.0f, -open_.get_height() - set_selection_.get_height() - controller_row_gap, 0.0f);
    controller_draw_pair(set_selection_, show_);
    translate_matrix(0.0f, -state1_.get_height() - controller_row_gap, 0.0f);
    controller_draw_pair(state1_, state2_);
    translate_matrix(0.0f, -position_.get_height() - controller_row_gap, 0.0f);
    set_color(controller_parts);
    position_.draw();
    translate_matrix(0.0f, -position_field_.get_height() - controller_row_gap, 0.0f);
    set_color(controller_parts);
    position_field_.draw();
}

void kvn_animationcontroller::draw_curve() {
    const gl_matrix_scope curve;
    const float left = open_.get_width() + title_.get_width() + controller_row_gap;
    translate_matrix(left, -curve_.get_height(), 0.0f);
    // The width is worked out anew each frame from the panel's. With the constructor's sizes left
    // is 14.25 + 0.1 = 14.35, and the curve gets 29 - 14.35 - 0.4 = 14.25.
    curve_.set_x2(get_width() - left - controller_curve_margin);
    set_color(controller_parts);
    curve_.draw_gl(is_open(), {});
    // The new height shows from the next frame on.
    curve_.set_y2(is_open() ? controller_open_curve_height : controller_closed_curve_height);
    const gl_depth_offset_scope outline(gl_depth_offset_scope::layer_step);
    set_color(controller_curve_outline);
    curve_.draw_outline();
}

void kvn_animationcontroller::store_state(std::int32_t n) {
    for (kvn_animateablebase* object : animated_) object->store_state(n);
}

void kvn_animationcontroller::clear_all_states() {
    for (kvn_animateablebase* object : animated_) object->clear_states();
}

void kvn_animationcontroller::add_animateable(kvn_animateablebase* object) {
    if (!object) return;
    // The back pointer is what lets the object's destructor find this set. Adding a member again
    // changes nothing, as a std::set keeps one entry for each pointer.
    object->set_controller(this);
    animated_.insert(object);
}

// Leaves the object's controller pointer alone: the call comes from the object's destructor, where
// the pointer no longer matters. Erasing an absent object does nothing.
void kvn_animationcontroller::remove_animateable(kvn_animateablebase* object) { animated_.erase(object); }

void kvn_animationcontroller::update() {
    const double x = position_.get_value();
    // last_position_ starts at -1, outside the slider's 0 to 1, so the first update applies the
    // position even when the slider rests at 0.
    if (std::fabs(x - last_position_) >= DBL_EPSILON) {
        last_position_ = x;
        // The curve bends the course between the states: where it passes through (0.5, 0.8), a
        // slider at 0.5 puts the objects at 0.8 of the way from state 0 to state 1.
        const auto y = static_cast<float>(curve_.evaluate(x).second);
        for (kvn_animateablebase* object : animated_) object->apply_position(y);
    }
    kvn_widget::update();
}

void kvn_animationcontroller::setValue(float value) {
    kvn_widget::setValue(value);
    // Slider and position line get the same value, so they agree whichever of them was moved. The
    // objects follow later, when update() sees the new slider value.
    position_.setValue(value);
    curve_.set_position(value);
}

void kvn_animationcontroller::receive_notification(const t_widget_notification& notification) {
    // Index and kind travel as floats; the casts cut them to whole numbers for the comparisons
    // below.
    const auto index = static_cast<std::int32_t>(notification.id);
    const auto received = static_cast<std::int32_t>(notification.kind);
    if (received == -1 && index == slider_index) setValue(position_.get_value());
    if (received == -1 && index == curve_index) setValue(curve_.get_position());
    // Kind -1 is done with here; the buttons act on kind 1 alone.
    if (received != 1) return;
    switch (index) {
        case state1_index: store_state(0); break;
        case state2_index: store_state(1); break;
        // Only the pointer's release of the panel's button asks; the
        // button still counts as pressed while it reports the release.
        case set_selection_index: set_animation_set(set_selection_.is_pressed() ? dialogs_ : nullptr); break;
        case show_index: select_animation_set(); break;
        default: break;
    }
}

void kvn_animationcontroller::set_animation_set(kvn_modal_dialogs* dialogs) {
    const long style = wxYES_NO | wxCANCEL | wxICON_EXCLAMATION;
    // Calling an empty std::function would throw, so a missing source counts as an empty
    // selection.
    const std::vector<kvn_animateablebase*> selected = selection_ ? selection_() : std::vector<kvn_animateablebase*>{};
    if (!animated_.empty()) {
        // Null dialogs mean that nobody can be asked. This return stands before clear_all_states,
        // so a remote record cannot wipe the stored states.
        if (!dialogs) {
            log_info_once("K210: Animation set not changed by remote control: it is not empty.");
            return;
        }
        // No, Cancel and closing the box all leave set and states as they were; only Yes goes on.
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
    for (kvn_animateablebase* object : animated_) {
        // The cast goes sideways from the mixin to the pivot class and gives null for any other
        // kind of member, which is then left out.
        if (auto* pivot = dynamic_cast<kvn_pivot*>(object)) chosen.insert(pivot);
    }
    kvn_pivot::set_selection(chosen);
}

void kvn_animationcontroller::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement controller("AnimationController");
    controller.SetAttribute("animationtitle", get_title().utf8_string().c_str());
    curve_.store_xml(&controller);
    // The set is ordered by pointer, so the order of the refs can differ from run to run and
    // carries no meaning.
    for (kvn_animateablebase* object : animated_) {
        const auto* widget = dynamic_cast<const kvn_widget*>(object);
        if (!widget) continue;
        TiXmlElement ref("AnimateableRef");
        ref.SetAttribute("id", widget->get_address_or_id().utf8_string().c_str());
        // TinyXML inserts a copy. The local ref may go out of scope afterwards, and controller
        // must be complete before it is inserted into parent below.
        controller.InsertEndChild(ref);
    }
    parent->InsertEndChild(controller);
}

void kvn_animationcontroller::load_xml(const TiXmlElement* parent, std::int32_t load_mode) {
    const TiXmlElement* controller = parent ? parent->FirstChildElement("AnimationController") : nullptr;
    if (!controller) return;
    clear_all_states();
    if (const char* title = controller->Attribute("animationtitle")) set_title(wxString::FromUTF8(title));
    curve_.load_xml(controller, load_mode);
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    // Without a registry no object can be looked up, yet the title and the curve above are still
    // loaded.
    for (const TiXmlElement* ref = controller->FirstChildElement("AnimateableRef"); ref && registry;
         ref = ref->NextSiblingElement()) {
        std::int32_t id = 0;
        if (!animation_ref_id(*ref, id)) continue;
        const kvn_wptr<kvn_widget> found = registry->find_by_id_pair(id, load_mode);
        // An id that finds no widget gives a null target; the cast passes the null on and the ref
        // is skipped, as is a widget that cannot be animated.
        if (auto* object = dynamic_cast<kvn_animateablebase*>(found.target())) add_animateable(object);
    }
}
