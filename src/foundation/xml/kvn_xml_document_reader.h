// kvn_xml_document_reader: reads an XML file into a document the one safe
// way: at most a given number of bytes, looked over by kvn_xml_precheck
// (size and nesting depth) before the parser sees them, line ends read as
// the parser's own file loading reads them. Readers of files that come from
// outside the program use it and report its answer with their own coded
// message.
//
// Any thread: no state.
#pragma once
#include <tinyxml.h>

#include <cstddef>
#include <string>

class kvn_xml_document_reader {
public:
    // Parses the file at utf8_path into document. Empty when the document
    // holds the file; else why not ("the file cannot be read", "it is
    // larger than N bytes", "its elements nest deeper than 256 levels",
    // the parser's error), and the document is left empty.
    static std::string load_file(const std::string& utf8_path, std::size_t max_bytes, TiXmlDocument& document,
                                 TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

    // The same for text already in memory.
    static std::string parse(std::string text, std::size_t max_bytes, TiXmlDocument& document,
                             TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
};
