// kvn_widget_conditions: a widget's condition list with the muParser
// expression parser that evaluates both sides of a condition and the
// pattern "(.+)(==|>=?|<=?)(.+)" (extended syntax, case-insensitive) that
// splits a condition text into left side, operator and right side.
//
// The parser knows two variables bound to live storage: value (the
// widget's value field) and millis (the engine time in milliseconds, copied
// in before every evaluation). Derived widgets may define further variables
// on the same parser.
//
// Threads: GUI thread only.
#pragma once
#include <regex>
#include <vector>

#include "foundation/math/kvn_muparser.h"

#include "widgets/kvn_widget_condition.h"

class kvn_widget_conditions {
public:
    // value_storage: the widget's value, read whenever a side is evaluated.
    explicit kvn_widget_conditions(double* value_storage);
    kvn_widget_conditions(const kvn_widget_conditions&) = delete;
    kvn_widget_conditions& operator=(const kvn_widget_conditions&) = delete;

    std::vector<t_widget_condition>& list() { return conditions; }
    mu::Parser& parser() { return expression_parser; }

    // The three parts of a condition text; false when it has no operator.
    struct split_text {
        std::string left;
        std::string op;
        std::string right;
    };
    bool split(const std::string& text, split_text& parts) const;

    // Evaluates one side with the parser. Throws mu::Parser::exception_type
    // for an expression the parser rejects.
    double evaluate(const std::string& expression);

private:
    std::vector<t_widget_condition> conditions;
    mu::Parser expression_parser;
    std::regex pattern;
    double millis = 0.0;
};
