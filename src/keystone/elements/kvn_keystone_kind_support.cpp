/*
 * Helpers that read a bounded float from XML, choose a texture to draw with, and copy an element.
 * Copying goes through XML: the source stores itself under a temporary node, the editor makes an
 * empty element, and that element loads the stored child.
 */
#include "keystone/elements/kvn_keystone_kind_support.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "foundation/xml/kvn_xml_values.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "media/textures/kvn_texture_pool.h"

void keystone_kind_read_clamped(const TiXmlElement& element, const char* name, float& field, float low, float high) {
    // NaN stands for "not read", so a missing attribute ends at the finite test and the field
    // keeps its value.
    double read = std::numeric_limits<double>::quiet_NaN();
    auto* readable = const_cast<TiXmlElement*>(&element);  // the readers only read
    xml_get_double(readable, {name, &read});
    // Has to come before the clamp, which would turn an infinite value into low or high.
    if (!std::isfinite(read)) return;
    field = static_cast<float>(std::clamp(read, static_cast<double>(low), static_cast<double>(high)));
}

GLuint keystone_kind_content_texture(kvn_keystone2element& element) {
    const GLuint helper = element.content_resolver.helper_image_texture(element.get_content_choice(nullptr));
    return helper != 0 ? helper : white_texture();
}

kvn_wptr<kvn_keystone2element> keystone_kind_duplicate(kvn_keystone2element& element, kvn_keystone_editor_link& editor,
                                                       const char* xml_name, std::int32_t load_mode) {
    const char* failure = "M011: Cannot duplicate this type of keystone2 element";
    try {
        TiXmlElement dummy("dummy");
        element.store_xml(&dummy);
        kvn_wptr<kvn_keystone2element> copy = editor.create_element_by_xml_name(xml_name);
        kvn_keystone2element* made = copy.target();
        const TiXmlElement* stored = dummy.FirstChildElement();
        if (!made || !stored) throw std::runtime_error(failure);
        made->load_xml(stored, load_mode);
        return copy;
    } catch (const std::exception&) {
        // Whatever standard exception storing, making or loading raised, the caller sees this one
        // message.
        throw std::runtime_error(failure);
    }
}
