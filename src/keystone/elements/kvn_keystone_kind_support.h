// What the soft-edge and black-level kinds share: their float parameters
// read from XML, their content texture and their duplication through the
// editor's element factory.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_keystone2element;
class kvn_keystone_editor_link;
class TiXmlElement;

// The attribute as a float clamped to low..high; missing, unreadable, NaN
// or infinite leaves the field as it is.
void keystone_kind_read_clamped(const TiXmlElement& element, const char* name, float& field, float low, float high);

// The element's helper image when it shows one, else the shared white
// texture.
GLuint keystone_kind_content_texture(kvn_keystone2element& element);

// A copy of element made by the editor under xml_name and loaded from the
// element's own XML; throws std::runtime_error "M011: Cannot duplicate this
// type of keystone2 element" when it cannot be made or loaded.
kvn_wptr<kvn_keystone2element> keystone_kind_duplicate(kvn_keystone2element& element, kvn_keystone_editor_link& editor,
                                                       const char* xml_name, std::int32_t load_mode);
