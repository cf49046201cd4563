// kvn_route_maker: creates routes for the widget base (kvn_widget::store_w
// and the route elements of kvn_widget::load_xml). The route
// implementation puts one into the application context's slot
// (kvn_app_context::route_maker) at start-up and takes it out at shut-down;
// tests install a fake. Both operations return a route that the registry
// already holds (it has its identifier and strong reference); the caller
// hands it to the registry's top layer, which deletes it.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "widgets/addresses/kvn_route.h"

class kvn_route_maker {
public:
    virtual ~kvn_route_maker() = default;

    // A route from source to target.
    virtual std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source,
                                                  const kvn_wptr<kvn_widget>& target) = 0;
    // A route from source to the widget that the registry records for the
    // stored identifier in this load mode when the route runs.
    virtual std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source, std::int32_t stored_target_id,
                                                  std::int32_t load_mode) = 0;
};
