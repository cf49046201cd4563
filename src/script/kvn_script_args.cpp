/*
 * Checks and reads native call arguments straight from Duktape's value stack. A native function
 * first passes its parameter list to check, then reads each position with the matching reader; the
 * readers do not throw on a wrong type but return zero, false or an empty string, so the check has
 * to come first. text_form stands apart and turns any value into text for display.
 */
#include "script/kvn_script_args.h"

#include <array>
#include <cstdio>

#include "script/kvn_script_error.h"

namespace {

// Tests the type alone, not the value: 2.5 passes as int32, and NaN passes for all three numeric
// kinds. Narrowing is left to the readers.
bool accepts(duk_context* ctx, duk_idx_t position, kvn_script_args::type parameter) {
    switch (parameter) {
        case kvn_script_args::type::int32:
        case kvn_script_args::type::single:
        case kvn_script_args::type::number: return duk_is_number(ctx, position) != 0;
        case kvn_script_args::type::c_string:
        case kvn_script_args::type::string: return duk_is_string(ctx, position) != 0;
        case kvn_script_args::type::boolean: return duk_is_boolean(ctx, position) != 0;
        case kvn_script_args::type::any: return true;
    }
    return false;
}

// These names end up in messages that scripts see. c_string and string accept the same values and
// differ only in the name given here.
const char* expected_name(kvn_script_args::type parameter) {
    switch (parameter) {
        case kvn_script_args::type::int32: return "int32_t";
        case kvn_script_args::type::single: return "float";
        case kvn_script_args::type::number: return "double";
        case kvn_script_args::type::c_string: return "string";
        case kvn_script_args::type::string: return "std::string";
        case kvn_script_args::type::boolean: return "bool";
        case kvn_script_args::type::any: return "any";
    }
    return "unknown";
}

void check_one(duk_context* ctx, duk_idx_t position, kvn_script_args::type parameter) {
    // An any parameter may be missing, as only these two types are refused. Typed arrays count as
    // objects in Duktape, so they pass.
    if (parameter == kvn_script_args::type::any) {
        const duk_int_t kind = duk_get_type(ctx, position);
        if (kind == DUK_TYPE_BUFFER || kind == DUK_TYPE_LIGHTFUNC)
            throw kvn_script_error(DUK_ERR_ERROR, std::string("Cannot turn type into DukValue (") +
                                                      kvn_script_args::type_name(ctx, position) + ")");
        return;
    }
    if (accepts(ctx, position, parameter)) return;
    // A missing argument reads as undefined.
    const char* got = duk_is_valid_index(ctx, position) ? kvn_script_args::type_name(ctx, position) : "undefined";
    // Positions count from 0. The longest type names still fit: "Argument 0: expected std::string,
    // got undefined" has 47 characters.
    char message[128];
    std::snprintf(message, sizeof message, "Argument %d: expected %s, got %s", static_cast<int>(position),
                  expected_name(parameter), got);
    throw kvn_script_error(DUK_ERR_TYPE_ERROR, message);
}

}  // namespace

void kvn_script_args::check(duk_context* ctx, std::initializer_list<type> parameters) {
    // The counter is signed so that it can fall below zero: three parameters are tested as 2, 1,
    // 0, and an empty list starts at -1 and tests nothing.
    for (duk_idx_t position = static_cast<duk_idx_t>(parameters.size()) - 1; position >= 0; --position)
        check_one(ctx, position, *(parameters.begin() + position));
}

std::int32_t kvn_script_args::int32(duk_context* ctx, duk_idx_t position) {
    // duk_get_int cuts toward zero, so -2.9 gives -2; NaN gives 0.
    return static_cast<std::int32_t>(duk_get_int(ctx, position));
}

float kvn_script_args::single(duk_context* ctx, duk_idx_t position) {
    return static_cast<float>(duk_get_number(ctx, position));
}

double kvn_script_args::number(duk_context* ctx, duk_idx_t position) { return duk_get_number(ctx, position); }

std::string kvn_script_args::string(duk_context* ctx, duk_idx_t position) {
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, position, &length);
    // The explicit length keeps zero bytes inside the string.
    return text ? std::string(text, length) : std::string();
}

bool kvn_script_args::boolean(duk_context* ctx, duk_idx_t position) { return duk_get_boolean(ctx, position) != 0; }

const char* kvn_script_args::type_name(duk_context* ctx, duk_idx_t position) {
    // Indexed by Duktape's DUK_TYPE_ numbers, from DUK_TYPE_NONE at 0 to DUK_TYPE_LIGHTFUNC at 9,
    // so the order must not change.
    static constexpr std::array<const char*, 10> names = {"none",   "undefined", "null",   "boolean", "number",
                                                          "string", "object",    "buffer", "pointer", "lightfunc"};
    const duk_int_t kind = duk_get_type(ctx, position);
    return kind >= 0 && kind < static_cast<duk_int_t>(names.size()) ? names[static_cast<std::size_t>(kind)] : "unknown";
}

// Objects are not converted through their own toString, so showing a value runs no script code.
std::string kvn_script_args::text_form(duk_context* ctx, duk_idx_t position) {
    switch (duk_get_type(ctx, position)) {
        case DUK_TYPE_NONE:
        case DUK_TYPE_UNDEFINED: return "[undefined]";
        case DUK_TYPE_NULL: return "[null]";
        case DUK_TYPE_BOOLEAN: return duk_get_boolean(ctx, position) ? "[true]" : "[false]";
        case DUK_TYPE_NUMBER: {
            // Going through float shows in the text: 16777217 prints as 16777216.000000. A finite
            // float needs at most 48 bytes in this form.
            char text[352];
            std::snprintf(text, sizeof text, "%f",
                          static_cast<double>(static_cast<float>(duk_get_number(ctx, position))));
            return text;
        }
        // Strings get no brackets or quotes, so the string "[null]" looks the same as null.
        case DUK_TYPE_STRING: return string(ctx, position);
        case DUK_TYPE_OBJECT: return "[object]";
        case DUK_TYPE_POINTER: return "[pointer]";
        case DUK_TYPE_BUFFER: return "[buffer]";
        case DUK_TYPE_LIGHTFUNC: return "[func]";
        default: return "[unknown]";
    }
}
