// kvn_keystone_window_setup_link: the output-window set-up as the keystone
// file stores and applies it ("TSOGeneralInfo"). The composition installs
// the program's set-up into the keystone file; without one the file
// neither writes nor applies a set-up.
//
// GUI thread only.
#pragma once
#include <tinyxml.h>

class kvn_keystone_window_setup_link {
public:
    virtual ~kvn_keystone_window_setup_link() = default;

    // A "TSOGeneralInfo" element of the open output windows; with monitors,
    // also the monitor positions.
    virtual TiXmlElement window_setup_to_xml(bool include_monitors) = 0;
    // Replaces the output windows by those of the document's
    // "TSOGeneralInfo".
    virtual void apply_window_setup(const TiXmlDocument& document) = 0;
};
