#include "foundation/xml/kvn_xml_document_reader.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/xml/kvn_xml_precheck.h"

namespace {

// CR LF and a lone CR become LF, as when the parser loads a file itself.
std::string xml_reader_unix_line_ends(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace

std::string kvn_xml_document_reader::load_file(const std::string& utf8_path, std::size_t max_bytes,
                                               TiXmlDocument& document, TiXmlEncoding encoding) {
    document.Clear();
    std::ifstream in(utf8_path, std::ios::binary);
    if (!in) return "the file cannot be read";
    // Read piece by piece: the text takes the file's size, not the bound's.
    // One byte more than allowed is enough to tell that the file is too
    // large.
    std::string bytes;
    std::vector<char> piece(std::size_t{1} << 16);
    while (bytes.size() <= max_bytes) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) return "the file cannot be read";
    return parse(std::move(bytes), max_bytes, document, encoding);
}

std::string kvn_xml_document_reader::parse(std::string text, std::size_t max_bytes, TiXmlDocument& document,
                                           TiXmlEncoding encoding) {
    document.Clear();
    if (std::string refusal = kvn_xml_precheck::refusal(text, max_bytes); !refusal.empty()) return refusal;
    text = xml_reader_unix_line_ends(text);
    document.Parse(text.c_str(), nullptr, encoding);
    if (!document.Error()) return {};
    std::string why = document.ErrorDesc() ? document.ErrorDesc() : "the text is no XML";
    document.Clear();
    return why;
}
