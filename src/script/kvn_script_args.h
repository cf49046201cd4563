// kvn_script_args: reading the arguments of a native script call by
// position. Each parameter type takes one script type only, with no
// coercion; check() tests the declared parameters from the last to the
// first and throws kvn_script_error for the first that fails, so a call
// with several wrong arguments names the highest position. A missing
// argument counts as undefined.
//
// Also the text form of a value that the print functions show.
//
// GUI thread only (the engine's).
#pragma once
#include <duktape.h>

#include <cstdint>
#include <initializer_list>
#include <string>

class kvn_script_args {
public:
    enum class type { int32, single, number, c_string, string, boolean, any };

    // Throws "Argument %d: expected <type>, got <type name>" (or, for an
    // any-value parameter given a buffer or light function, "Cannot turn
    // type into DukValue (<type name>)").
    static void check(duk_context* ctx, std::initializer_list<type> parameters);

    // Fraction dropped, saturated to the 32-bit range.
    static std::int32_t int32(duk_context* ctx, duk_idx_t position);
    // Rounded to single precision.
    static float single(duk_context* ctx, duk_idx_t position);
    static double number(duk_context* ctx, duk_idx_t position);
    // The engine's bytes (UTF-8 for every character of the basic plane).
    static std::string string(duk_context* ctx, duk_idx_t position);
    static bool boolean(duk_context* ctx, duk_idx_t position);

    // The engine's name of the value's type ("undefined", "number", ...;
    // "none" for a missing value, "unknown" past the known types).
    static const char* type_name(duk_context* ctx, duk_idx_t position);
    // "[undefined]", "[null]", "[true]", "[false]", a number as "%f" of its
    // single-precision value, a string as it is, "[object]", "[pointer]",
    // "[buffer]", "[func]".
    static std::string text_form(duk_context* ctx, duk_idx_t position);
};
