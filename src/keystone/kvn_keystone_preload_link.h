// kvn_keystone_preload_link: what a keystone element needs of the preload
// bank. A preload clip that plays onto an element names the element; when
// the element is renamed, the preloads that named it follow.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_keystone_preload_link {
public:
    virtual ~kvn_keystone_preload_link() = default;

    // Every preload whose mapping-element name is old_name takes new_name.
    virtual void rename_mapping_element(const wxString& old_name, const wxString& new_name) = 0;
    // Whether some preload names the mapping element as its target.
    virtual bool names_mapping_element(const wxString& name) = 0;
};
