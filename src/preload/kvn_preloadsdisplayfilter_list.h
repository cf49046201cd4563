// kvn_preloadsdisplayfilter_list: the display filters of one Preload tab.
// A place is shown only when it passes them. No filter is kept yet, so
// every place passes and nothing is written.
//
// GUI thread only.
#pragma once

class TiXmlElement;
class kvn_preloadspacebase;

class kvn_preloadsdisplayfilter_list {
public:
    bool passes(const kvn_preloadspacebase& /*place*/) const { return true; }
    void clear() {}
    void store_xml(TiXmlElement& /*element*/) const {}
    void load_xml(const TiXmlElement& /*element*/) {}
};
