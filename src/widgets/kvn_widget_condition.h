// t_widget_condition: one condition a widget watches, such as value>=0.5 or
// millis>10000. While it holds, the widget's per-frame update notifies the
// target with the condition's number as the notification identifier (kind
// 0); a condition with the once flag is dropped after it has held once.
//
// kvn_widget keeps its conditions, their expression parser and the pattern
// that splits a condition text in one kvn_widget_conditions object, made
// with the first condition; the deleter lets the widget header own it
// without knowing the parser.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/refs/kvn_wptr.h"

class kvn_widget;
class kvn_widget_conditions;

struct t_widget_condition {
    std::int32_t number = 0;
    kvn_wptr<kvn_widget> target;  // may be empty
    std::string text;
    std::uint8_t once = 0;
};

struct kvn_widget_conditions_deleter {
    void operator()(kvn_widget_conditions* conditions) const noexcept;
};
