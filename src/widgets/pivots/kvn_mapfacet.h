// kvn_mapfacet: the key facet of the IO programming map (widget kind
// kvn_widget_kind::map_facet) as the widget framework sees it. A control
// released over a facet is connected to the facet's key. The IO map's facet
// derives from it.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_widget.h"

class kvn_mapfacet : public virtual kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::map_facet;

    int get_type_id() const override { return kind; }

    // Called by a button released over the facet: adds a mapping line from
    // the facet's key (key pair, receiver and type) to the widget.
    // Required.
    virtual void connect_widget(const kvn_wptr<kvn_widget>& widget) = 0;
    // Called when a patch of a set is released over the facet: adds a
    // mapping line from the facet's key to the set's address that plays the
    // patch at patch_index. The base connects nothing.
    virtual void connect_patch(const wxString& /*set_address*/, std::int32_t /*patch_index*/) {}

    // The value of the last event of the facet's key pair, applied in the
    // current frame; the facet shows it. The base ignores it.
    virtual void show_io_value(float /*value*/) {}
    // The facet's receiver is going: from now on the facet must not call
    // it. The base does nothing.
    virtual void receiver_gone() {}
};
