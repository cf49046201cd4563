/*
 * Packs a program key and its stage sources into a byte string and unpacks them again. encode and
 * decode walk the fields in the same order, so a change to one needs the same change in the other.
 * The take functions cut what they read off the front of one shared view, which is how decode
 * moves from field to field.
 */
#include "foundation/glsl/kvn_shader_cache_file.h"

#include <optional>

namespace kvn_shader_cache_file {

namespace {

void put_u32(std::string& out, std::uint32_t value) {
    // The lowest byte goes first whatever the host's byte order: 5014 (0x1396) becomes 96 13 00 00
    // in hex.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

// Reads from the front of bytes and advances it; empty when too short.
std::optional<std::uint32_t> take_u32(std::string_view& bytes) {
    if (bytes.size() < 4) return std::nullopt;
    std::uint32_t value = 0;
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bytes.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    bytes.remove_prefix(4);
    return value;
}

std::optional<std::string> take_text(std::string_view& bytes) {
    const std::optional<std::uint32_t> length = take_u32(bytes);
    // The length field is already cut off here, so size() counts just the bytes that can belong to
    // the text.
    if (!length || *length > bytes.size()) return std::nullopt;
    std::string text(bytes.substr(0, *length));
    bytes.remove_prefix(*length);
    return text;
}

}  // namespace

std::string encode(std::uint32_t key, const shader_stage_set& stages) {
    std::string out;
    put_u32(out, shader_cache_build_number);
    put_u32(out, key);
    for (std::size_t i = 0; i < shader_stage_types.size(); ++i) {
        put_u32(out, static_cast<std::uint32_t>(stages.source[i].size()));
        out += stages.source[i];
    }
    return out;
}

decoded decode(std::string_view bytes) {
    decoded result;
    const std::optional<std::uint32_t> version = take_u32(bytes);
    const std::optional<std::uint32_t> key = take_u32(bytes);
    // result starts as truncated, so the early returns need no status. Fewer than 8 bytes count as
    // truncated even when the version differs.
    if (!version || !key) return result;
    if (*version != shader_cache_build_number) {
        result.status = decode_status::other_version;
        return result;
    }
    result.key = *key;
    for (std::size_t i = 0; i < shader_stage_types.size(); ++i) {
        std::optional<std::string> text = take_text(bytes);
        if (!text) return result;
        result.stages.source[i] = std::move(*text);
    }
    result.status = decode_status::ok;
    return result;
}

}  // namespace kvn_shader_cache_file
