/*
 * Turns the arguments on a script call's stack into one OSC message inside a bundle, written to
 * the caller's buffer. build() checks the fixed arguments and the count first, then walks the type
 * letters and lets add_value() convert and append the value for each. Numbers and strings share
 * one path through text_of(), while arrays go through blob_of(). A failed conversion or a full
 * buffer ends in nullopt, by which time the buffer may hold part of a bundle.
 */
#include "script/kvn_script_osc_bundle.h"

#include <osc/OscException.h>
#include <osc/OscOutboundPacketStream.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "script/kvn_script_args.h"

namespace {

// The text of a string or number argument; nullopt for any other value.
std::optional<std::string> text_of(duk_context* ctx, duk_idx_t position) {
    // Tested by type and not coerced, so booleans, null and objects give nullopt.
    if (duk_is_string(ctx, position)) return kvn_script_args::string(ctx, position);
    if (duk_is_number(ctx, position)) {
        char text[352];
        // 17 significant digits let a double survive the trip through text: 0.1 becomes
        // "0.10000000000000001", which strtod reads back as the same value.
        std::snprintf(text, sizeof text, "%.17g", duk_get_number(ctx, position));
        return std::string(text);
    }
    return std::nullopt;
}

// nullopt also for a length that cannot fit in limit bytes.
std::optional<std::vector<char>> blob_of(duk_context* ctx, duk_idx_t position, std::size_t limit) {
    if (!duk_is_object(ctx, position)) return std::nullopt;
    const duk_size_t length = duk_get_length(ctx, position);
    // Checked before the allocation, because a script object can report a huge length. A blob that
    // just passes may still not fit beside the headers; the stream then throws and build() fails.
    if (length > limit) return std::nullopt;
    std::vector<char> bytes(length);
    for (duk_size_t j = 0; j < length; ++j) {
        duk_get_prop_index(ctx, position, static_cast<duk_uarridx_t>(j));
        const double element = duk_is_number(ctx, -1) ? duk_get_number(ctx, -1) : 0.0;
        duk_pop(ctx);
        // 300 becomes 255, -5 becomes 0 and 3.9 becomes 3. NaN is handled apart because clamp
        // would let it through, and converting it to an integer type is undefined.
        const double clamped = std::isnan(element) ? 0.0 : std::clamp(std::trunc(element), 0.0, 255.0);
        bytes[j] = static_cast<char>(static_cast<unsigned char>(clamped));
    }
    return bytes;
}

bool add_value(duk_context* ctx, duk_idx_t position, char letter, osc::OutboundPacketStream& stream,
               std::size_t capacity) {
    switch (letter) {
        case 'i': {
            const std::optional<std::string> text = text_of(ctx, position);
            if (!text) return false;
            const long value = std::strtol(text->c_str(), nullptr, 10);
            // long may be wider than 32 bits, so "3000000000" is brought down to 2147483647 before
            // the cast.
            stream << static_cast<osc::int32>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
            return true;
        }
        case 'd': {
            const std::optional<std::string> text = text_of(ctx, position);
            if (!text) return false;
            stream << static_cast<float>(std::strtod(text->c_str(), nullptr));
            return true;
        }
        case 'c': {
            const std::optional<std::string> text = text_of(ctx, position);
            if (!text) return false;
            // Passed as a C string, so the text ends at its first zero byte.
            stream << text->c_str();
            return true;
        }
        case 'b': {
            const std::optional<std::vector<char>> bytes = blob_of(ctx, position, capacity);
            if (!bytes) return false;
            stream << osc::Blob(bytes->data(), static_cast<osc::osc_bundle_element_size_t>(bytes->size()));
            return true;
        }
        default: return false;
    }
}

}  // namespace

std::optional<std::size_t> kvn_script_osc_bundle::build(duk_context* ctx, std::uint64_t time_tag, char* buffer,
                                                        std::size_t capacity, destination& to) {
    const duk_idx_t count = duk_get_top(ctx);
    // Four fixed arguments and at least one value are needed, so a message without values is
    // refused.
    if (count < 5) return std::nullopt;
    if (!duk_is_string(ctx, 0) || !duk_is_number(ctx, 1) || !duk_is_string(ctx, 2) || !duk_is_string(ctx, 3))
        return std::nullopt;
    const std::string types = kvn_script_args::string(ctx, 3);
    // Types "id" needs six arguments: host, port, address, types and two values. The match also
    // keeps the index 4 + k in the loop below within the stack.
    if (static_cast<std::size_t>(count) != 4 + types.size()) return std::nullopt;
    // Filled in before the values are converted, so the destination may be set even when the
    // result is nullopt.
    to.host = kvn_script_args::string(ctx, 0);
    to.port = kvn_script_args::int32(ctx, 1);
    const std::string address = kvn_script_args::string(ctx, 2);
    try {
        osc::OutboundPacketStream stream(buffer, capacity);
        stream << osc::BeginBundle(static_cast<osc::uint64>(time_tag)) << osc::BeginMessage(address.c_str());
        for (std::size_t k = 0; k < types.size(); ++k) {
            if (!add_value(ctx, static_cast<duk_idx_t>(4 + k), types[k], stream, capacity)) return std::nullopt;
        }
        stream << osc::EndMessage << osc::EndBundle;
        // Address "/a" with one "i" gives 32 bytes: 16 of bundle header, 4 of message size, then 4
        // each for the address, the type tags and the integer.
        return stream.Size();
    } catch (const osc::Exception&) {
        // Out of buffer: the bundle does not fit and nothing is sent.
        return std::nullopt;
    }
}
