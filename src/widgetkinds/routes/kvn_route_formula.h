// kvn_route_formula: the formula of a route, compiled and evaluated with
// muParser. A formula reads the variables "x" (the source value), "millis"
// (the engine time in whole milliseconds) and "delta" (the summed increases
// of x), which stay bound to the owner's fields, and may call, besides
// muParser's own arithmetic and mathematical functions, "ceil", "mod",
// "clamp" and the receiver readers "midi", "keyboard", "wii" and "dmx"
// (0 when the receiver has no value for the keys). The text after the first
// "//" is a comment and never reaches the parser. Numbers are read with a
// decimal point whatever the process's locale is.
//
// Threads: GUI thread only.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>

#include "widgetkinds/routes/kvn_route_services.h"

namespace mu {
class Parser;
}

class kvn_route_formula {
public:
    // The variables the formula reads.
    struct variables {
        double* x;
        double* millis;
        double* delta;
    };

    // A parser error: what() is the parser's message.
    class error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // services (may be null: the receiver readers then give 0) and the
    // variables outlive the formula.
    kvn_route_formula(const kvn_route_services* inputs, variables bound);
    ~kvn_route_formula();
    kvn_route_formula(const kvn_route_formula&) = delete;
    kvn_route_formula& operator=(const kvn_route_formula&) = delete;

    // Gives the text without its comment to the parser and evaluates it
    // once; throws error for a text that does not compile. The parser keeps
    // the text either way.
    void compile(const std::string& text);
    // The value of the text last given to compile; throws error.
    double evaluate();

    // The part of text before its first "//".
    static std::string without_comment(const std::string& text);

private:
    void define_functions();

    std::unique_ptr<mu::Parser> parser_;
    const kvn_route_services* inputs_;
    variables bound_;
};
