// The route lists of kvn_widget: adding routes with the duplicate check,
// their upkeep, the per-frame pass over routes and conditions, and the
// detaching of routes when a widget goes.
#include <algorithm>
#include <exception>

#include <wx/log.h>

#include "widgets/addresses/kvn_route.h"
#include "widgets/addresses/kvn_route_maker.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

namespace {

using route_list = std::vector<kvn_wptr<kvn_route>>;

// The list is made with the first route, so a widget without routes holds a null pointer. Readers
// must treat null and an empty list alike, as has_routes does.
void append_route(std::unique_ptr<route_list>& list, const kvn_wptr<kvn_route>& route) {
    if (!list) list = std::make_unique<route_list>();
    list->push_back(route);
}

// Erases one entry at most and ignores a route that is not listed; remove_route depends on this,
// since it tries both lists without knowing which one holds the route.
void erase_first(route_list* list, const kvn_wptr<kvn_route>& route) {
    if (!list) return;
    const auto found = std::find(list->begin(), list->end(), route);
    if (found != list->end()) list->erase(found);
}

bool has_routes(const std::unique_ptr<route_list>& list) { return list && !list->empty(); }

void log_routes_debug(const char* function, const char* text) {
    if (!wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogger(wxLOG_Debug, __FILE__, __LINE__, function, wxLOG_COMPONENT).Log("%s", text);
}

}  // namespace

void kvn_widget::store_w(const kvn_wptr<kvn_widget>& to) {
    if (add_route_to(to)) log_routes_debug("kvn_widget::store_w", "appended route");
}

kvn_route* kvn_widget::add_route_to(const kvn_wptr<kvn_widget>& to) {
    kvn_widget& destination = *to;  // "Null pointer" for an empty target
    if (refuses_duplicate_route(to)) return nullptr;
    // Until the release at the end, this pointer owns the route: an exception while it is being
    // linked deletes it.
    std::unique_ptr<kvn_route> made = kvn_app_context::current().route_maker().make_route(self(), to);
    const kvn_wptr<kvn_route> route(made.get());
    set_route_link(route, false);
    destination.set_route_link(route, true);
    kvn_app_context::current().registry()->add_top_layer_widget(route);
    return made.release();  // the top layer owns it now
}

// Only outgoing routes are compared, so a route from A to B does not prevent one from B to A. A
// route whose stored target has not loaded yet reports an empty target and cannot match here.
bool kvn_widget::refuses_duplicate_route(const kvn_wptr<kvn_widget>& to) const {
    if (!to || !outgoing_routes) return false;
    for (const auto& route : *outgoing_routes) {
        if (route && route->get_route_target() == to) {
            log_routes_debug("kvn_widget::store_w", "cowardly refusing to add duplicate route");
            return true;
        }
    }
    return false;
}

// A route from a widget to itself stands in both lists, and one call takes it out of both.
void kvn_widget::remove_route(const kvn_wptr<kvn_route>& route) {
    erase_first(incoming_routes.get(), route);
    erase_first(outgoing_routes.get(), route);
}

void kvn_widget::set_route_link(const kvn_wptr<kvn_route>& route, bool incoming) {
    append_route(incoming ? incoming_routes : outgoing_routes, route);
    // Both ends join the registry's update walk, not only the source. Joining again has no effect,
    // because the registry keeps a set.
    if (auto* registry = kvn_app_context::current().registry()) registry->add_updating_widget(self());
}

int kvn_widget::route_state() const {
    const bool out = has_routes(outgoing_routes);
    const bool in = has_routes(incoming_routes);
    if (out && in) return routes_both;
    if (in) return routes_incoming_only;
    if (out) return routes_outgoing_only;
    return routes_none;
}

std::vector<kvn_wptr<kvn_route>> kvn_widget::get_outgoing_routes() const {
    return outgoing_routes ? *outgoing_routes : route_list{};
}

std::vector<kvn_wptr<kvn_route>> kvn_widget::get_incoming_routes() const {
    return incoming_routes ? *incoming_routes : route_list{};
}

void kvn_widget::update_routes_and_conditions() {
    if (outgoing_routes) {
        // A copy: a route may detach itself while it runs.
        const route_list routes = *outgoing_routes;
        for (const auto& route : routes) route->evaluate();  // "Null pointer" for an emptied entry
    }
    // Runs after the routes; an exception from one of them leaves this call before the conditions
    // are reached.
    evaluate_conditions();
}

void kvn_widget::detach_routes() noexcept {
    // Copies: a route between this widget and itself leaves both lists
    // while they are walked.
    try {
        // Each route is taken out of the list at its far end only; this widget's own lists are
        // dropped as a whole below. A route to itself leaves both lists in this first loop, so the
        // copy of the incoming list no longer holds it and it is queued once.
        if (outgoing_routes) {
            const route_list routes = *outgoing_routes;
            for (const auto& route : routes)
                if (route) route->detach_from_target();
        }
        if (incoming_routes) {
            const route_list routes = *incoming_routes;
            for (const auto& route : routes)
                if (route) route->detach_from_source();
        }
    } catch (const std::exception& e) {
        wxLogDebug("kvn_widget: detaching the routes of widget %u failed: %s", id, e.what());
    }
    // Reached after a caught failure too, so the widget ends without route lists in either case.
    outgoing_routes.reset();
    incoming_routes.reset();
}
