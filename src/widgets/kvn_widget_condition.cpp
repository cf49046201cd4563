// The conditions of kvn_widget: adding them, evaluating one, and the
// per-frame pass that notifies targets and drops conditions that held once.
#include <exception>

#include "foundation/math/kvn_float_compare.h"
#include "foundation/report/kvn_report.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_widget_conditions.h"

// Keeps the text as given; it is split and parsed only when the condition is evaluated, so a
// malformed text is accepted here and then does not hold.
void kvn_widget::parse_condition(const wxString& text, const kvn_wptr<kvn_widget>& to, std::int32_t number, bool once) {
    t_widget_condition condition{number, to, text.utf8_string(), static_cast<std::uint8_t>(once ? 1 : 0)};
    // The holder is made with the first condition and given the address of this widget's value.
    // Registration for updates goes with making the holder, so a condition added after
    // clear_conditions registers the widget again.
    if (!conditions) {
        conditions.reset(new kvn_widget_conditions(&value));
        if (auto* registry = kvn_app_context::current().registry()) registry->add_updating_widget(self());
    }
    conditions->list().push_back(std::move(condition));
}

bool kvn_widget::has_conditions() const { return conditions && !conditions->list().empty(); }

std::size_t kvn_widget::condition_count() const { return conditions ? conditions->list().size() : 0; }

mu::Parser* kvn_widget::condition_parser() { return conditions ? &conditions->parser() : nullptr; }

void kvn_widget::clear_conditions() { conditions.reset(); }

// Returns whether the condition should be removed, not whether it held: one that holds without the
// once flag notifies its target and still gives false. The condition is taken by value because the
// notified target may change the list it came from.
bool kvn_widget::evaluate_conditional_callback(t_widget_condition condition) {
    if (!conditions) return false;
    kvn_widget_conditions::split_text parts;
    if (!conditions->split(condition.text, parts)) return false;
    std::string expression;
    try {
        // Remembers which side is being evaluated, so that the parser error below can name it.
        expression = parts.left;
        const double a = conditions->evaluate(expression);
        expression = parts.right;
        const double b = conditions->evaluate(expression);
        const bool with_equal = parts.op == "==" || parts.op == ">=" || parts.op == "<=";
        // With ">=" and both sides 0.5 the equality test holds; with 0.7 against 0.5 the '>' test
        // does. "==" contains neither '<' nor '>', so only the equality test can satisfy it.
        const bool holds = (with_equal && double_equals(a, b)) || (parts.op.find('<') != std::string::npos && a < b) ||
                           (parts.op.find('>') != std::string::npos && a > b);
        if (!holds) return false;
        // An empty target skips only the notification; a once condition is still reported for
        // removal.
        if (condition.target) {
            condition.target->receive_notification(
                {static_cast<float>(condition.number), 0.0f, 0.0f, t_widget_notification::kind_condition_fired});
        }
        return condition.once != 0;
    } catch (const mu::Parser::exception_type& e) {
        KVN_INFO("error in kvn_widget::evaluate_conditional_callback: " + e.GetMsg() + " " + expression);
    } catch (const std::exception&) {
        // A failing target counts as a condition that did not hold.
    }
    return false;
}

void kvn_widget::evaluate_conditions() {
    // By position, with the list read anew after every call: a notified
    // target may add conditions to this widget or clear them.
    for (std::size_t i = 0; conditions && i < conditions->list().size();) {
        const bool remove = evaluate_conditional_callback(conditions->list()[i]);
        if (!conditions || i >= conditions->list().size()) break;
        if (remove) {
            auto& list = conditions->list();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Advance only when nothing was erased. After erasing position 0 of three, the former
            // second condition sits at 0 and is evaluated next.
            ++i;
        }
    }
}
