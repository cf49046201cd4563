/*
 * Turns an old XML show list into part and path pairs. read fetches the bytes and hands them to
 * parse, which runs the precheck, then the XML parser, then looks up a fixed table of attributes.
 * Each failure gives no list and leaves its reason in why.
 */
#include "showfile/kvn_show_list_file.h"

#include <tinyxml.h>

#include <iterator>

#include "foundation/files/kvn_file_head.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/xml/kvn_xml_precheck.h"

namespace {

struct show_list_attribute {
    const char* name;
    kvn_show_part part;
};

// In the order the parts load.
constexpr show_list_attribute show_list_attributes[] = {
    {"setfile", kvn_show_part::set},
    {"preloadfile", kvn_show_part::preload_bank},
    {"keystonefile", kvn_show_part::keystone},
    {"playlistfile", kvn_show_part::playlist},
    {"midifile", kvn_show_part::midi_mappings},
    {"dmxfile", kvn_show_part::dmx_mappings},
    {"keyboardfile", kvn_show_part::keyboard_mappings},
};

}  // namespace

std::optional<std::vector<kvn_show_list_member>> kvn_show_list_file::read(const wxString& name, std::string& why) {
    std::string bytes;
    if (!read_file_head(kvn_native_path(name).string(), max_file_bytes, bytes)) {
        why = "the file cannot be read";
        return std::nullopt;
    }
    return parse(bytes, why);
}

std::optional<std::vector<kvn_show_list_member>> kvn_show_list_file::parse(const std::string& text, std::string& why) {
    // The parser must never see text that would exhaust the stack or memory.
    why = kvn_xml_precheck::refusal(text, max_file_bytes);
    // An empty refusal means the text passed, so why is also empty after a successful parse.
    if (!why.empty()) return std::nullopt;
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error()) {
        why = document.ErrorDesc();
        return std::nullopt;
    }
    const TiXmlElement* root = document.FirstChildElement("kvn_showfile");
    if (!root) {
        why = "it has no kvn_showfile element";
        return std::nullopt;
    }
    const TiXmlElement* members = root->FirstChildElement("showfilemembers");
    if (!members) {
        why = "it has no showfilemembers element";
        return std::nullopt;
    }
    std::vector<kvn_show_list_member> named;
    // The table, not the file, sets the order: a list with dmxfile="a", setfile="b" and
    // midifile="" gives the set with b, then the DMX mappings with a.
    for (const show_list_attribute& attribute : show_list_attributes) {
        const char* value = members->Attribute(attribute.name);
        if (value && *value) named.push_back({attribute.part, wxString::FromUTF8(value)});
    }
    return named;
}
