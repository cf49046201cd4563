// kvn_keystone2element_proxy_monitor: the keystone editor's stand-in for
// one of the system's monitors (by its number in the monitor list). It draws no content into the output, is never
// stored in a keystone file and cannot be deleted; the editor makes and drops these proxies when it rebuilds its output
// proxies.
//
// GUI thread only.
#pragma once
#include <cstddef>

#include "keystone/kvn_keystone2element.h"

class kvn_keystone2element_proxy_monitor : public kvn_keystone2element {
public:
    kvn_keystone2element_proxy_monitor(kvn_keystone_editor_link& editor, std::size_t index);

    std::size_t index() const { return index_; }

    void draw_output() override {}
    void before_draw_and_render() override {}
    void draw_in_editor() override {}
    bool is_plain_warp() const override { return false; }
    bool can_be_deleted() const override { return false; }
    bool has_content() const override { return false; }
    // Proxies are never written.
    void store_xml(TiXmlNode* /*parent*/) override {}
    kvn_wptr<kvn_keystone2element> duplicate() override;

private:
    std::size_t index_;
};
