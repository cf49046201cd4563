#include "widgets/kvn_utf8_buffer.h"

#include <cstring>
#include <string>

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t fill_utf8_buffer(const wxString& text, std::size_t max_chars, std::span<char> buffer) {
    if (buffer.empty()) return 0;
    const wxString prefix = text.Left(max_chars);  // outlives its UTF-8 buffer
    const wxScopedCharBuffer utf8 = prefix.utf8_str();
    const std::size_t length = utf8.length();
    std::size_t count = std::min(length, buffer.size() - 1);
    // Back off to the first byte of a character when the cut falls inside one.
    while (count > 0 && count < length && is_continuation_byte(utf8.data()[count])) --count;
    std::memcpy(buffer.data(), utf8.data(), count);
    buffer[count] = '\0';
    return count;
}
