/*
 * Sets up a monitor proxy with fixed output and texture rectangles, and answers duplication with
 * an exception.
 */
#include "keystone/kvn_keystone2element_proxy_monitor.h"

#include <stdexcept>

kvn_keystone2element_proxy_monitor::kvn_keystone2element_proxy_monitor(kvn_keystone_editor_link& editor,
                                                                       std::size_t index)
    : kvn_keystone2element(editor, {-0.5f, -0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 2, 2, type_monitor_proxy),
      index_(index) {
    // The index counts from 0 and the name from 1, so index 0 becomes "Monitor 1".
    keystone_element_name = wxString::Format("Monitor %zu", index + 1);
}

kvn_wptr<kvn_keystone2element> kvn_keystone2element_proxy_monitor::duplicate() {
    throw std::runtime_error("M011: Cannot duplicate this type of keystone2 element");
}
