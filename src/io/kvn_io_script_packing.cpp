/*
 * Packs a script into attribute text and reads it back. The NUL packed with the script marks its
 * end on reading, since the stream stores no size. Unpacking tries larger and larger buffers, then
 * script_text settles the character set.
 */
#include "io/kvn_io_script_packing.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <lzf.h>
#include <wx/base64.h>
#include <wx/strconv.h>

namespace {

// The LZF stream of incompressible data is at most 1/32 larger than the
// data, plus one control byte.
std::size_t packing_room(std::size_t bytes) { return bytes + bytes / 32 + 16; }

std::string script_text(const char* bytes) {
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty result from
    // non-empty bytes means the older encoding.
    const wxString utf8 = wxString::FromUTF8(bytes);
    if (!utf8.empty() || bytes[0] == '\0') return std::string(bytes);
    const wxString legacy(bytes, wxCSConv("windows-1252"));
    return std::string(legacy.utf8_str());
}

}  // namespace

std::string pack_io_script(const std::string& script) {
    if (script.empty()) return {};
    const std::size_t input = script.size() + 1;  // with the NUL
    std::vector<char> packed(packing_room(input));
    const unsigned int size = lzf_compress(script.c_str(), static_cast<unsigned int>(input), packed.data(),
                                           static_cast<unsigned int>(packed.size()));
    if (size == 0) return {};
    return std::string(wxBase64Encode(packed.data(), size).utf8_str());
}

std::optional<std::string> unpack_io_script(const std::string& attribute) {
    if (attribute.empty()) return std::string();
    std::size_t error_at = 0;
    const wxMemoryBuffer packed =
        wxBase64Decode(attribute.data(), attribute.size(), wxBase64DecodeMode_Strict, &error_at);
    if (packed.GetDataLen() == 0) return std::nullopt;
    // 100 decoded bytes try 400, 800, 1600 and so on. Above 256 KiB of decoded data the first room
    // already exceeds the limit and the loop does not run.
    std::size_t room = packed.GetDataLen() * 4;
    while (room <= kvn_io_script_limit) {
        std::vector<char> bytes(room + 1, '\0');  // one more: always NUL-terminated
        errno = 0;
        const unsigned int size = lzf_decompress(packed.GetData(), static_cast<unsigned int>(packed.GetDataLen()),
                                                 bytes.data(), static_cast<unsigned int>(room));
        if (size > 0) return script_text(bytes.data());
        // Only E2BIG says the buffer was too small; with another error a larger one would not
        // help.
        if (errno != E2BIG) return std::nullopt;
        room *= 2;
    }
    return std::nullopt;
}
