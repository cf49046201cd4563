// A preload bank for keystone element tests: the mapping-element names of
// its preloads, renamed as the bank would.
#pragma once
#include <algorithm>
#include <vector>

#include <wx/string.h>

#include "keystone/kvn_keystone_preload_link.h"

namespace kvn_test {

class fake_keystone_preloads : public kvn_keystone_preload_link {
public:
    void rename_mapping_element(const wxString& old_name, const wxString& new_name) override {
        ++rename_calls;
        for (wxString& name : mapping_element_names) {
            if (name == old_name) name = new_name;
        }
    }

    bool names_mapping_element(const wxString& name) override {
        return std::find(mapping_element_names.begin(), mapping_element_names.end(), name) !=
               mapping_element_names.end();
    }

    std::vector<wxString> mapping_element_names;
    int rename_calls = 0;
};

}  // namespace kvn_test
