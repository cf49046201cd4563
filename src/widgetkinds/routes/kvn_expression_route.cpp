/*
 * Carries a value from one widget to another through a text formula or a drawn curve. On each
 * evaluate() the target is looked up if need be, x_ and millis_ are refreshed, compute() gives a
 * result for the current mode, and the clamped result goes to the target. Texts are tried through
 * compile(), and a new one replaces expression_ only after compiling, so there is a good formula
 * to return to. read_template() and rebuild_expression() keep the text, base_ and range_ in step.
 */
#include "widgetkinds/routes/kvn_expression_route.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <exception>

#include <tinyxml.h>
#include <wx/log.h>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_text.h"
#include "widgetkinds/routes/kvn_route_templates.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr const char* mode_attribute = "Mode";
// load_curve compares with the same word that store_xml writes; changing it would turn stored
// curve routes into expression routes.
constexpr const char* curve_mode_value = "Curve";
// The templates a new route offers: the formula, 25 spaces, a comment.
const char* const first_template = "1.0 * x                         // the simplest - just pass";
const char* const second_template = "1.0 - x                         // the negative";

std::string narrow(const wxString& text) { return text.utf8_string(); }

// True inside an ImGui frame with a window to draw into.
bool in_imgui_window() {
    const ImGuiContext* context = ImGui::GetCurrentContext();
    return context && context->WithinFrameScope && context->CurrentWindow;
}

}  // namespace

kvn_expression_route::kvn_expression_route(kvn_route_services* services, const kvn_wptr<kvn_widget>& source,
                                           const kvn_wptr<kvn_widget>& target)
    : services_(services), source_(source), target_(target) {
    init();
}

// The target is known only by its identifier pair here; resolve_target looks it up during
// evaluate, so the widget may be created later than the route.
kvn_expression_route::kvn_expression_route(kvn_route_services* services, const kvn_wptr<kvn_widget>& source,
                                           std::int32_t target_id, std::int32_t target_load_mode)
    : services_(services),
      source_(source),
      target_id_(target_id),
      target_load_mode_(target_load_mode),
      target_by_id_(true) {
    init();
}

kvn_expression_route::~kvn_expression_route() {
    // An exception leaving a destructor would end the program, so failures are only logged.
    try {
        const kvn_wptr<kvn_route> route(this);
        if (source_) source_->remove_route(route);
        if (target_) target_->remove_route(route);
    } catch (const std::exception& fault) {
        wxLogDebug("kvn_expression_route: leaving the ends of route %u failed: %s", id, fault.what());
    }
}

// Translated once, on the first call. The order must match the route_mode values, because the
// selector uses them as indices.
const std::array<wxString, 2>& kvn_expression_route::mode_labels() {
    static const std::array<wxString, 2> labels{translate("Expression"), translate("Curve")};
    return labels;
}

void kvn_expression_route::init() {
    set_name(translate("expression route - doubleclick to edit formula"));
    // The formula gets the addresses of these members, so evaluate() passes values in by writing
    // x_, millis_ and delta_.
    formula_ = std::make_unique<kvn_route_formula>(services_, kvn_route_formula::variables{&x_, &millis_, &delta_});
    edit_text_ = default_formula;
    expression_ = default_formula;
    set_expression(default_formula);
    recognise_template();
    if (templates_.empty()) {
        templates_.emplace_back(first_template);
        templates_.emplace_back(second_template);
    }
}

bool kvn_expression_route::compile(const wxString& text, std::string& error) {
    try {
        formula_->compile(narrow(text));
        return true;
    } catch (const kvn_route_formula::error& fault) {
        error = fault.what();
        return false;
    }
}

void kvn_expression_route::set_expression(const wxString& text) {
    std::string error;
    if (compile(text, error)) {
        expression_ = text;
        edit_text_ = expression_;
        // The sliders and the plot show the formula read; the text itself
        // (a comment with it) stays as written.
        read_template();
        return;
    }
    // The parser keeps the failed text: the route sets nothing until a
    // formula compiles.
    if (in_imgui_window()) ImGui::Text("Error:\n%s", error.c_str());
    KVN_ERROR("IO047: Route formula \"" + narrow(text) + "\" cannot be used: " + error);
}

void kvn_expression_route::edit(const wxString& text) {
    // A text that fails stays in the field for further typing, while the last good formula keeps
    // running.
    edit_text_ = text;
    try_expression(edit_text_);
    if (!expression_valid_) return;
    edit_text_ = expression_;
    recognise_template();
}

// Unlike edit(), a text that fails leaves edit_text_ as it was.
void kvn_expression_route::choose(const wxString& text) {
    try_expression(text);
    if (!expression_valid_) return;
    edit_text_ = expression_;
    recognise_template();
}

void kvn_expression_route::try_expression(const wxString& text) {
    std::string error;
    if (compile(text, error)) {
        expression_valid_ = true;
        expression_ = text;
        return;
    }
    // The inner call sets expression_valid_ to true, so the flag must be cleared after it. It then
    // describes the text just tried, not the formula in use.
    try_expression(expression_);  // the last good formula again
    expression_valid_ = false;
}

void kvn_expression_route::recognise_template() {
    if (const std::optional<int> form = read_template()) rebuild_expression(*form);
}

std::optional<int> kvn_expression_route::read_template() {
    // Cleared first, so a formula without the linear form leaves both sliders at 0.
    base_ = 0.0;
    range_ = 0.0;
    const auto found = kvn_route_templates::recognise(narrow(expression_));
    template_recognised_ = found.has_value();
    if (!found) return std::nullopt;
    base_ = found->base;
    range_ = found->range;
    return found->form;
}

// The text is made from form, base_ and range_ alone, so anything else in the old text, such as a
// comment, is lost.
void kvn_expression_route::rebuild_expression(int form) {
    edit_text_ = wxString::FromUTF8(kvn_route_templates::rebuild(form, base_, range_));
    try_expression(edit_text_);
    template_recognised_ = expression_valid_;
    if (expression_valid_) edit_text_ = expression_;
}

// Answers a lookup without storing or linking the widget; resolve_target does that.
kvn_wptr<kvn_widget> kvn_expression_route::get_route_target() const {
    if (target_ || !target_by_id_) return target_;
    auto* registry = kvn_app_context::current().registry();
    return registry ? registry->find_by_id_pair(target_id_, target_load_mode_) : kvn_wptr<kvn_widget>();
}

bool kvn_expression_route::resolve_target() {
    if (target_) return true;
    if (!target_by_id_) return false;
    auto* registry = kvn_app_context::current().registry();
    if (!registry) return false;
    const kvn_wptr<kvn_widget> found = registry->find_by_id_pair(target_id_, target_load_mode_);
    if (!found) return false;
    // Stored once found, so later evaluations skip the registry.
    target_ = found;
    target_->set_route_link(kvn_wptr<kvn_route>(this), true);
    return true;
}

bool kvn_expression_route::compute(double& result) {
    if (mode_ == route_mode::expression) {
        try {
            result = formula_->evaluate();
        } catch (const kvn_route_formula::error& fault) {
            wxLogDebug("expression error: %s", fault.what());
            return false;
        }
        // delta_ sums only the rises of x_: 0.2, 0.5, 0.4, 0.6 adds 0.3 and 0.2 after the first
        // value. It is updated after evaluating, so the formula sees the sum up to the previous
        // run.
        if (x_ > previous_x_) delta_ += x_ - previous_x_;
        previous_x_ = x_;
        return true;
    }
    const float position = static_cast<float>(x_);
    curve_.set_position(position);
    result = curve_.evaluate(position).second;
    return true;
}

void kvn_expression_route::evaluate() {
    if (!resolve_target()) return;
    x_ = source_->get_value();  // "Null pointer" when the source has gone
    millis_ = static_cast<double>(kvn_shell::engine_time_ms());
    double result = 0.0;
    if (!compute(result)) return;
    // Checked after compute(), so delta_ and the curve's position keep following the source while
    // frozen.
    if (frozen_ != 0) return;
    kvn_widget& to = *target_;  // "Null pointer" when the target has gone
    // A NaN stays NaN: the target's setValue reports it and stores 0.
    if (result > 1.0)
        result = 1.0;
    else if (result < 0.0)
        result = 0.0;
    to.setValue(static_cast<float>(result));
}

void kvn_expression_route::load_curve(const TiXmlElement& route_element, std::int32_t load_mode) {
    curve_.load_xml(&route_element, load_mode);
    curve_.rebuild_curve();
    const char* mode = route_element.Attribute(mode_attribute);
    // A missing or different mode attribute selects the expression mode.
    mode_ = mode && std::string(mode) == curve_mode_value ? route_mode::curve : route_mode::expression;
}

void kvn_expression_route::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element("Route");
    element.SetAttribute("Function", kvn_xml_text::to_narrow(expression_).c_str());
    if (source_) element.SetAttribute("from_id", kvn_xml_text::to_narrow(source_->get_address_or_id()).c_str());
    if (target_) element.SetAttribute("to_id", kvn_xml_text::to_narrow(target_->get_address_or_id()).c_str());
    if (mode_ == route_mode::curve) element.SetAttribute(mode_attribute, curve_mode_value);
    curve_.store_xml(&element);
    // TinyXML inserts a copy, so the local element may go out of scope.
    parent->InsertEndChild(element);
}
