/*
 * Fills a TinyXML document from disk or from memory in one fixed order: clear, check size and
 * nesting, unify line ends, parse. load_file only adds the disk read and then hands over to parse,
 * so both paths pass the same checks. Either one answers with a reason as text, and an empty
 * answer means success.
 */
#include "foundation/xml/kvn_xml_document_reader.h"

#include "foundation/files/kvn_file_head.h"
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
        // Skips the LF of a CR LF pair, so "a\r\nb" gives one line feed, while "\r\r\n" gives two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace

std::string kvn_xml_document_reader::load_file(const std::string& utf8_path, std::size_t max_bytes,
                                               TiXmlDocument& document, TiXmlEncoding encoding) {
    document.Clear();
    std::string bytes;
    if (!read_file_head(utf8_path, max_bytes, bytes)) return "the file cannot be read";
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
    // Drops the nodes built before the error, so the caller never gets half a document.
    document.Clear();
    return why;
}
