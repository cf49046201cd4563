#include "foundation/xml/kvn_xml_blob.h"

#include <lzf.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/base64.h>

#include "foundation/xml/kvn_xml_text.h"

namespace {

// LZF expands data it cannot shrink by at most about 1/32; this leaves room
// for twice that plus the stream's few bytes of framing.
std::size_t compression_room(std::size_t byte_count) { return byte_count + byte_count / 16 + 64; }

std::vector<char> compress(std::size_t byte_count, const void* bytes) {
    const std::size_t room = compression_room(byte_count);
    if (room > UINT_MAX)
        throw std::length_error("LS008: Data block too large to store: " + std::to_string(byte_count) + " bytes");
    if (byte_count == 0) return {};
    std::vector<char> compressed(room);
    const unsigned int length =
        lzf_compress(bytes, static_cast<unsigned int>(byte_count), compressed.data(), static_cast<unsigned int>(room));
    if (length == 0)
        throw std::runtime_error("LS008: Data block could not be compressed: " + std::to_string(byte_count) + " bytes");
    compressed.resize(length);
    return compressed;
}

// The strict Base64 decoding of the text; false for any character outside
// the alphabet and the padding (line breaks included).
bool decode_base64(const char* text, std::vector<char>& decoded) {
    const std::size_t length = std::strlen(text);
    decoded.resize(wxBase64DecodedSize(length));
    const std::size_t size = wxBase64Decode(decoded.data(), decoded.size(), text, length, wxBase64DecodeMode_Strict);
    if (size == wxCONV_FAILED) return false;
    decoded.resize(size);
    return true;
}

// Decompresses into a buffer of exactly byte_count bytes; false unless the
// stream is sound and yields exactly that many.
bool decompress(const std::vector<char>& compressed, std::size_t byte_count, std::vector<char>& output) {
    if (compressed.size() > UINT_MAX || byte_count > UINT_MAX) return false;
    if (byte_count == 0) return compressed.empty();
    if (compressed.empty()) return false;  // the decompressor reads one byte before it checks the length
    output.resize(byte_count);
    const unsigned int produced = lzf_decompress(compressed.data(), static_cast<unsigned int>(compressed.size()),
                                                 output.data(), static_cast<unsigned int>(byte_count));
    return produced == byte_count;
}

}  // namespace

void xml_put_compressed_blob(std::size_t byte_count, const void* bytes, wxString attribute_name,
                             TiXmlElement& element) {
    if (!bytes && byte_count > 0) throw std::invalid_argument("XML blob helper called without bytes");
    const std::vector<char> compressed = compress(byte_count, bytes);
    const std::string text = compressed.empty()
                                 ? std::string()
                                 : std::string(wxBase64Encode(compressed.data(), compressed.size()).ToAscii());
    element.SetAttribute(kvn_xml_text::to_narrow(attribute_name), text);
}

bool xml_get_compressed_blob(std::size_t byte_count, void* buffer, wxString attribute_name,
                             const TiXmlElement& element) {
    if (!buffer && byte_count > 0) throw std::invalid_argument("XML blob helper called without a buffer");
    const char* text = element.Attribute(kvn_xml_text::to_narrow(attribute_name).c_str());
    if (!text) return false;
    std::vector<char> compressed;
    std::vector<char> output;
    if (!decode_base64(text, compressed) || !decompress(compressed, byte_count, output)) return false;
    if (byte_count > 0) std::memcpy(buffer, output.data(), byte_count);
    return true;
}
