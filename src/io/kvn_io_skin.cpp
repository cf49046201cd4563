/*
 * Reads a keymap document into a device type and a list of faces. read_file and read_text differ
 * only in where the XML comes from and both end in read_document. A document without a root or
 * with an unknown device gives a skin that carries just an error, while a faulty face is left out
 * and the rest are kept.
 */
#include "io/kvn_io_skin.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/xml/kvn_xml_document_reader.h"

namespace {

constexpr const char* no_keymap_file = "no keymap file";
constexpr const char* no_map_type = "please specify type of map";

kvn_io_skin failed(const char* why) {
    kvn_io_skin skin;
    skin.error = why;
    return skin;
}

}  // namespace

// The match is exact, case included; a missing attribute arrives here as an empty string and names
// no device.
std::optional<kvn_io_skin::device_type> kvn_io_skin::device_named(const std::string& iotype) {
    if (iotype == "keyboard") return keyboard;
    if (iotype == "midi") return midi;
    if (iotype == "dmx") return dmx;
    return std::nullopt;
}

// The order of the tests matters: keyboard and dmx ignore the size, and a claviature mark goes
// before the proportions. For other MIDI faces, 10 by 41 is a fader because 40 is below 41, 10 by
// 40 is a button, and 20 by 20 is a knob.
std::int32_t kvn_io_skin::shape_of(device_type device, std::int32_t width, std::int32_t height,
                                   const std::string& claviature) {
    if (device == keyboard) return button;
    if (device == dmx) return bar;
    if (claviature == "white") return white_key;
    if (claviature == "black") return black_key;
    // In 64 bits: corners near the int range must not overflow.
    if (static_cast<std::int64_t>(width) * 4 < height) return fader;
    if (height == width) return knob;
    return button;
}

kvn_io_skin kvn_io_skin::read_file(const std::string& utf8_path) {
    TiXmlDocument document;
    // An empty result from the reader means success; any text in it is an error, replaced here by
    // one fixed message.
    if (!kvn_xml_document_reader::load_file(utf8_path, max_file_bytes, document).empty()) return failed(no_keymap_file);
    return read_document(document);
}

kvn_io_skin kvn_io_skin::read_text(const std::string& text) {
    TiXmlDocument document;
    if (!kvn_xml_document_reader::parse(text, max_file_bytes, document).empty()) return failed(no_keymap_file);
    return read_document(document);
}

kvn_io_skin kvn_io_skin::read_document(const TiXmlDocument& document) {
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return failed(no_keymap_file);
    const char* iotype = root->Attribute("iotype");
    const auto device = device_named(iotype ? iotype : "");
    if (!device) return failed(no_map_type);
    kvn_io_skin skin;
    skin.device = *device;
    // The limit counts faces kept, so elements skipped below do not use it up.
    for (const TiXmlElement* element = root->FirstChildElement("face"); element && skin.faces.size() < max_faces;
         element = element->NextSiblingElement("face")) {
        face made;
        // All six numbers are required; a face that lacks one, or has one that is not an integer,
        // is passed over.
        if (element->QueryIntAttribute("x1", &made.x1) != TIXML_SUCCESS ||
            element->QueryIntAttribute("y1", &made.y1) != TIXML_SUCCESS ||
            element->QueryIntAttribute("x2", &made.x2) != TIXML_SUCCESS ||
            element->QueryIntAttribute("y2", &made.y2) != TIXML_SUCCESS ||
            element->QueryIntAttribute("keyA", &made.keyA) != TIXML_SUCCESS ||
            element->QueryIntAttribute("keyB", &made.keyB) != TIXML_SUCCESS)
            continue;
        // Corners may come in either order. After the swaps x1 <= x2 and y1 <= y2, so width and
        // height are never negative.
        if (made.x1 >= made.x2) std::swap(made.x1, made.x2);
        if (made.y1 >= made.y2) std::swap(made.y1, made.y2);
        const char* claviature = element->Attribute("claviature");
        // Widened before subtracting: from -2000000000 to 2000000000 is 4000000000, too much for
        // 32 bits, and clip brings it down to 2147483647.
        const auto width = static_cast<std::int64_t>(made.x2) - made.x1;
        const auto height = static_cast<std::int64_t>(made.y2) - made.y1;
        // Corners at the ends of the int range: the size saturates.
        const auto clip = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX));
        };
        made.shape = shape_of(*device, clip(width), clip(height), claviature ? claviature : "");
        // Attribute returns null when the comment is absent, and a std::string must not be
        // assigned from null.
        if (const char* comment = element->Attribute("comment")) made.comment = comment;
        skin.faces.push_back(std::move(made));
    }
    return skin;
}
