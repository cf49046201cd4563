// kvn_xml_precheck: one linear look at XML text before the XML parser reads
// it. The parser descends one call per nested element, so text nesting
// thousands of elements deep ends the program on a full stack; text larger
// than its reader expects costs memory out of all proportion. Every reader
// of XML that comes from outside the program (files, show parts, network
// blobs) asks here first and refuses the text with its own coded message.
//
// The scan counts element nesting as the parser builds it: comments, CDATA
// sections, processing instructions, declarations and other markup the
// parser keeps as unknown nodes do not nest, nor does anything inside a
// quoted attribute value. Where the two could read markup differently the
// scan counts deeper, never shallower.
//
// Any thread: no state.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class kvn_xml_precheck {
public:
    // The deepest element nesting any reader accepts; the program's own
    // files stay far below it.
    static constexpr std::size_t max_depth = 256;

    // Why the text must not reach the parser ("it is larger than N bytes",
    // "its elements nest deeper than 256 levels"); empty when it may.
    static std::string refusal(std::string_view text, std::size_t max_bytes);

    // The deepest element nesting of the text; the scan stops as soon as
    // the depth exceeds limit, which it then returns as limit + 1.
    static std::size_t nesting_depth(std::string_view text, std::size_t limit);
};
