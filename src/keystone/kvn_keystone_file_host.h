// kvn_keystone_file_host: what the keystone file reads and writes of the
// keystone editor: its element list, its element factory, the members
// stored after the elements (the bitmask and the animation controller) and
// its undo snapshot.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/refs/kvn_wptr.h"

class kvn_keystone2element;
class TiXmlElement;

class kvn_keystone_file_host {
public:
    virtual ~kvn_keystone_file_host() = default;

    // The element list in list order (output proxies included).
    virtual std::vector<kvn_wptr<kvn_keystone2element>> file_elements() const = 0;
    // Takes every element out of the list (they stay alive).
    virtual void clear_elements() = 0;
    virtual void append_element(const kvn_wptr<kvn_keystone2element>& element) = 0;
    // The element factory: a new element, empty for a kind not built;
    // throws M012 for an unknown name.
    virtual kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& name) = 0;
    // Appends the members' elements ("Bitmask", "AnimationController") to
    // root; reads them back from root, each finding its own child.
    virtual void store_member_xml(TiXmlElement& root) = 0;
    virtual void load_member_xml(const TiXmlElement& root, std::int32_t load_mode) = 0;
    // Records the whole editor for undo.
    virtual void store_undo_state(std::int32_t force) = 0;
};
