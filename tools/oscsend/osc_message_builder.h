// Turns a type string and value texts into a liblo message, converting each
// value by its type letter.
#pragma once
#include <lo/lo.h>

#include <memory>
#include <string>
#include <vector>

namespace oscsend {

struct message_deleter {
    void operator()(lo_message message) const { lo_message_free(message); }
};
using message_ptr = std::unique_ptr<std::remove_pointer_t<lo_message>, message_deleter>;

// How many values the type string takes; throws oscsend_error on a letter
// other than i h f d s S c T F N I.
size_t values_for_types(const std::string& types);

// i: 32-bit integer, h: 64-bit integer, f: float, d: double, s: string,
// S: symbol, c: one character; T, F, N, I take no value. Numbers must be
// whole decimal texts in range. Throws oscsend_error otherwise.
message_ptr build_osc_message(const std::string& types, const std::vector<std::string>& values);

}  // namespace oscsend
