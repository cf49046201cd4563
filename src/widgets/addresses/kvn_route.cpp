/*
 * Unhooks a route from the widgets at its ends and queues it for deletion by the registry.
 * Deletion is deferred because a route may detach while its own evaluate is still on the stack.
 */
#include "widgets/addresses/kvn_route.h"

#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

void kvn_route::detach_from_source() {
    remove_from(get_route_source());
    queue_removal();
}

void kvn_route::detach_from_target() {
    remove_from(get_route_target());
    queue_removal();
}

void kvn_route::detach() {
    remove_from(get_route_target());
    remove_from(get_route_source());
    queue_removal();
}

void kvn_route::remove_from(const kvn_wptr<kvn_widget>& end) {
    if (end) end->remove_route(kvn_wptr<kvn_route>(this));
}

void kvn_route::queue_removal() {
    if (auto* registry = kvn_app_context::current().registry()) registry->queue_top_layer_removal(self());
}
