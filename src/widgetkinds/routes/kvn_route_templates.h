// kvn_route_templates: the linear formulas a route's editor recognises and
// writes in its own canonical form, so that two sliders (base and range)
// and a small plot can stand for them:
//   form 0  n + m * x  (also n - m * x, read as n + (-m) * x)
//   form 1  m * x
//   form 2  n + x
//   form 3  n - x
// A formula is searched for the four patterns in that order; the first one
// found anywhere in the text (its comment included) decides. The patterns
// are compiled once per process.
//
// Threads: any.
#pragma once
#include <optional>
#include <string>

class kvn_route_templates {
public:
    struct linear {
        int form = 0;
        double base = 0.0;
        double range = 0.0;
    };

    // The linear form found in text, or none.
    static std::optional<linear> recognise(const std::string& text);
    // The canonical text of a form: base and range in single precision with
    // three decimals ("0.500 + 0.250 * x", "1.000 * x", "0.200 + x",
    // "1.000 - x").
    static std::string rebuild(int form, double base, double range);
};
