/*
 * Checks the structure of a whole OSC packet before anything parses it, and returns the first
 * fault as text or nothing when it is well formed. An element is either a message or a bundle, and
 * a bundle sends each of its elements back through the same test one level deeper. Within a
 * message a single position moves over address, type tags and argument data; it never passes the
 * end, which the subtractions in the bounds tests rely on.
 */
#include "net/osc/kvn_osc_packet_check.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t osc_bundle_head_size = 16;  // "#bundle\0" and the time tag
constexpr std::size_t osc_midi_argument_bytes = 16;

std::uint32_t osc_check_read_u32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// Walks one padded OSC string starting at pos; moves pos past its padding.
std::optional<std::string> osc_check_string(const char* data, std::size_t end, std::size_t& pos, const char* what) {
    // Needs pos to be no greater than end; callers make sure of that before the call.
    const void* nul = std::memchr(data + pos, '\0', end - pos);
    if (!nul) return std::string(what) + " not terminated";
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - (data + pos));
    // Counts the terminating zero: 3 characters take 4 bytes, but 4 characters take 8.
    const std::size_t padded = (length + 4) & ~std::size_t{3};
    if (pos + padded > end) return std::string(what) + " padding past the end";
    for (std::size_t i = pos + length; i < pos + padded; ++i)
        if (data[i] != '\0') return std::string("bad padding after ") + what;
    pos += padded;
    return std::nullopt;
}

std::optional<std::string> osc_check_message(const char* data, std::size_t end) {
    std::size_t pos = 0;
    if (auto fault = osc_check_string(data, end, pos, "address")) return fault;
    const std::string address(data);
    // The type tag string is mandatory here, even for a message without arguments.
    if (pos >= end || data[pos] != ',') return std::string("no type tag string");
    const std::size_t tags = pos + 1;
    if (auto fault = osc_check_string(data, end, pos, "type tag string")) return fault;
    // Start of the argument data, kept for the "/kvn/midi" test at the end, since pos moves on.
    const std::size_t arguments = pos;
    std::size_t count = 0;
    int open_arrays = 0;
    // The string was found terminated above, so the loop stops inside the packet. count covers
    // every tag, including brackets and tags without data such as 'T'.
    for (const char* tag = data + tags; *tag != '\0'; ++tag, ++count) {
        std::size_t need = 0;
        if (*tag == '[') ++open_arrays;
        // Testing at each closing tag refuses "][", whose brackets are equal in number but in the
        // wrong order. Arrays left open are caught after the loop.
        if (*tag == ']' && --open_arrays < 0) return std::string("unbalanced array tags");
        switch (*tag) {
            case 'i':
            case 'f':
            case 'c':
            case 'r':
            case 'm': need = 4; break;
            case 'h':
            case 'd':
            case 't': need = 8; break;
            case 'T':
            case 'F':
            case 'N':
            case 'I':
            case '[':
            case ']': need = 0; break;
            case 's':
            case 'S':
                if (pos >= end) return std::string("string argument past the end");
                if (auto fault = osc_check_string(data, end, pos, "string argument")) return fault;
                // Strings and blobs have moved pos themselves, so they skip the fixed-size step
                // below.
                continue;
            case 'b': {
                if (end - pos < 4) return std::string("blob size past the end");
                const std::uint32_t blob = osc_check_read_u32(data + pos);
                // A blob of 5 bytes takes 8, and the 3 filler bytes must be zero. The unpadded
                // size is compared as well, because the rounding could wrap where std::size_t has
                // 32 bits.
                const std::size_t padded = (std::size_t{blob} + 3) & ~std::size_t{3};
                if (blob > end - pos - 4 || padded > end - pos - 4) return std::string("blob past the end");
                for (std::size_t i = pos + 4 + blob; i < pos + 4 + padded; ++i)
                    if (data[i] != '\0') return std::string("bad padding after blob");
                pos += 4 + padded;
                continue;
            }
            default: return std::string("unknown type tag '").append(1, *tag).append(1, '\'');
        }
        if (end - pos < need) return std::string("argument past the end");
        pos += need;
    }
    if (open_arrays != 0) return std::string("unbalanced array tags");
    // The tags must account for all the data, so surplus bytes make the message malformed.
    if (pos != end) return std::string("bytes after the last argument");
    // "/kvn/midi" takes its four arguments as four 32-bit integers, whatever
    // their tags: the argument bytes must hold them.
    if (address == "/kvn/midi" && count == 4 && end - arguments < osc_midi_argument_bytes)
        return std::string("/kvn/midi arguments shorter than four integers");
    return std::nullopt;
}

// Declared ahead because bundles and elements call each other.
std::optional<std::string> osc_check_element(const char* data, std::size_t size, int depth);

std::optional<std::string> osc_check_bundle(const char* data, std::size_t size, int depth) {
    // A bundle of exactly 16 bytes has no elements and is accepted.
    if (size < osc_bundle_head_size) return std::string("bundle head truncated");
    std::size_t pos = osc_bundle_head_size;
    while (pos < size) {
        if (size - pos < 4) return std::string("bundle element size truncated");
        const std::uint32_t element = osc_check_read_u32(data + pos);
        pos += 4;
        // Keeps each nested element at a multiple of four, which the padding arithmetic counts on.
        if (element == 0 || element % 4 != 0) return std::string("bundle element size not a positive multiple of four");
        if (element > size - pos) return std::string("bundle element past the end");
        if (auto fault = osc_check_element(data + pos, element, depth + 1)) return fault;
        pos += element;
    }
    return std::nullopt;
}

std::optional<std::string> osc_check_element(const char* data, std::size_t size, int depth) {
    // Bounds the recursion, and so the stack, for any input. The packet itself is depth 0, so a
    // message may lie within up to 32 bundles.
    if (depth > 32) return std::string("bundles nested too deep");
    // Compares 8 bytes, including the terminating zero, so "#bundles" does not count as a bundle.
    if (size >= 8 && std::memcmp(data, "#bundle", 8) == 0) return osc_check_bundle(data, size, depth);
    // With every other leading '#' refused, OscListener can tell a bundle from a message by the
    // first byte alone.
    if (size == 0 || data[0] == '#') return std::string("neither message nor bundle");
    return osc_check_message(data, size);
}

}  // namespace

std::optional<std::string> osc_packet_fault(const char* data, std::size_t size) {
    if (size == 0) return std::string("empty packet");
    if (size % 4 != 0) return std::string("size not a multiple of four");
    return osc_check_element(data, size, 0);
}
