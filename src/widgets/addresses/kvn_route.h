// kvn_route: a route between two widgets (kind route). Once per frame, from
// its source's update, it reads the source widget's value, passes it
// through its expression and modifier curve and sets the target widget's
// value. A route is itself a widget: it lives in the registry's top layer,
// which draws its wire and deletes it, and it is stored as a "Route"
// element inside the "InnerWidget" of the widgets it connects.
//
// This is the side of a route the widget base relies on. The expression,
// the curve and the wire editor belong to the route implementation, which
// derives from this class and installs a kvn_route_maker so the widget
// base can create routes.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_route : public virtual kvn_widget {
public:
    static constexpr int route_kind = kvn_widget_kind::route;

    int get_type_id() const override { return route_kind; }

    // Called by the source widget's update, once per frame: source value ->
    // expression and curve -> target value. Nothing when an end is gone.
    virtual void evaluate() = 0;
    // Compiles and keeps the "Function" text; a parser error is reported,
    // not thrown, and the previous expression stays.
    virtual void set_expression(const wxString& text) = 0;
    // Reads the modifier curve of a "Route" element (its "SplineCurve"
    // child) with the given load mode.
    virtual void load_curve(const TiXmlElement& route_element, std::int32_t load_mode) = 0;
    // store_xml (kvn_widget) appends the "Route" element: "Function", then
    // "from_id" and "to_id" as get_address_or_id of each end, then the
    // curve.

    // The source widget; empty when it has gone.
    virtual kvn_wptr<kvn_widget> get_route_source() const = 0;
    // The target widget. A route made from a stored identifier finds it
    // through the registry's identifier table on every call, so it is
    // empty until that widget has loaded.
    virtual kvn_wptr<kvn_widget> get_route_target() const = 0;

    // Take the route out of the route lists of its source, of its target,
    // or of both (target first), through their remove_route, and queue it
    // for removal from the registry's top layer, which deletes it at the
    // next frame update.
    void detach_from_source();
    void detach_from_target();
    void detach();

private:
    void remove_from(const kvn_wptr<kvn_widget>& end);
    void queue_removal();
};
