// kvn_keystone2_file_host: the keystone editor as its keystone file reads
// and writes it: the element list, the element factory, the bitmask
// painter and the animation controller after the elements, and the
// editor's undo snapshot.
//
// GUI thread only.
#pragma once
#include "keystone/kvn_keystone_file_host.h"

class kvn_keystone2;

class kvn_keystone2_file_host : public kvn_keystone_file_host {
public:
    // The editor outlives the host.
    explicit kvn_keystone2_file_host(kvn_keystone2& editor) : editor_(editor) {}

    std::vector<kvn_wptr<kvn_keystone2element>> file_elements() const override;
    void clear_elements() override;
    void append_element(const kvn_wptr<kvn_keystone2element>& element) override;
    kvn_wptr<kvn_keystone2element> create_element_by_xml_name(const std::string& name) override;
    void store_member_xml(TiXmlElement& root) override;
    void load_member_xml(const TiXmlElement& root, std::int32_t load_mode) override;
    void store_undo_state(std::int32_t force) override;

private:
    kvn_keystone2& editor_;
};
