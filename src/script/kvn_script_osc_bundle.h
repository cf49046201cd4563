// kvn_script_osc_bundle: the OSC bundle of a script's kvn.send_osc(host,
// port, address, types, values...): one message with the address, each
// type letter taking the value in its place: "i" a decimal integer read
// from the value's text (as strtol reads it: leading space and a sign, 0
// without digits), "d" a decimal number read the same way and sent as a
// 32-bit float, "c" the text, "b" a blob with one byte per element of an
// array (each element as an integer clamped to 0..255, missing ones 0).
// A number stands for its text; any other value in these places, an
// unknown letter, a count of values that does not match the letters, or a
// bundle that outgrows the buffer fails the whole bundle.
//
// GUI thread only (the engine's).
#pragma once
#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class kvn_script_osc_bundle {
public:
    struct destination {
        std::string host;
        std::int32_t port = 0;
    };

    // Builds the bundle of the call's arguments (time tag time_tag) into
    // buffer: its size, or nullopt when the call fails.
    static std::optional<std::size_t> build(duk_context* ctx, std::uint64_t time_tag, char* buffer,
                                            std::size_t capacity, destination& to);
};
