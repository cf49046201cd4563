/*
 * Does the text work behind a widget's conditions: a pattern cuts a text into two sides and an
 * operator, and a parser computes one side at a time, reading its variables through pointers.
 */
#include "widgets/kvn_widget_conditions.h"

#include "foundation/system/kvn_shell_state.h"

void kvn_widget_conditions_deleter::operator()(kvn_widget_conditions* conditions) const noexcept { delete conditions; }

kvn_widget_conditions::kvn_widget_conditions(double* value_storage)
    : pattern("(.+)(==|>=?|<=?)(.+)", std::regex::extended | std::regex::icase) {
    // The parser keeps this address, so the widget's value must stay in place while the parser is
    // used.
    expression_parser.DefineVar("value", value_storage);
    expression_parser.DefineVar("millis", &millis);
}

bool kvn_widget_conditions::split(const std::string& text, split_text& parts) const {
    std::smatch match;
    // Each side needs at least one character, so "value>" does not match.
    if (!std::regex_search(text, match, pattern)) return false;
    parts = {match[1].str(), match[2].str(), match[3].str()};
    return true;
}

double kvn_widget_conditions::evaluate(const std::string& expression) {
    millis = kvn_shell::engine_time();
    expression_parser.SetExpr(expression);
    return expression_parser.Eval();
}
