/*
 * Adapts the keystone editor to the interface its file works through, by passing each call on to
 * the editor and keeping no state of its own.
 */
#include "keystone/kvn_keystone2_file_host.h"

#include <tinyxml.h>

#include "keystone/elements/kvn_bitmask.h"
#include "keystone/kvn_keystone2.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"

std::vector<kvn_wptr<kvn_keystone2element>> kvn_keystone2_file_host::file_elements() const {
    const kvn_keystone_element_list& list = editor_.elements();
    // Returns a copy of the list, so clearing or appending elements in the editor does not disturb
    // a caller's loop.
    return {list.begin(), list.end()};
}

void kvn_keystone2_file_host::clear_elements() { editor_.clear_elements(); }

void kvn_keystone2_file_host::append_element(const kvn_wptr<kvn_keystone2element>& element) {
    editor_.append_element(element);
}

kvn_wptr<kvn_keystone2element> kvn_keystone2_file_host::create_element_by_xml_name(const std::string& name) {
    return editor_.create_element_by_xml_name(name);
}

void kvn_keystone2_file_host::store_member_xml(TiXmlElement& root) {
    editor_.bitmask().save(&root);
    // animation_controller() creates the controller on demand, so its part is stored even if
    // nothing used it before.
    editor_.animation_controller().store_xml(&root);
}

void kvn_keystone2_file_host::load_member_xml(const TiXmlElement& root, std::int32_t load_mode) {
    editor_.bitmask().load(&root, load_mode);
    editor_.animation_controller().load_xml(&root, load_mode);
}

void kvn_keystone2_file_host::store_undo_state(std::int32_t force) { editor_.store_undo_state(force); }
