// kvn_expression_route_maker: makes the program's routes
// (kvn_expression_route) for the widget base, handing each the route
// services. The composition installs one into the application context's
// route maker slot for its members' lifetime.
//
// Threads: GUI thread only.
#pragma once
#include "widgets/addresses/kvn_route_maker.h"

class kvn_route_services;

class kvn_expression_route_maker : public kvn_route_maker {
public:
    // The services outlive every route made.
    explicit kvn_expression_route_maker(kvn_route_services& services) : services_(services) {}

    std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source,
                                          const kvn_wptr<kvn_widget>& target) override;
    std::unique_ptr<kvn_route> make_route(const kvn_wptr<kvn_widget>& source, std::int32_t stored_target_id,
                                          std::int32_t load_mode) override;

private:
    kvn_route_services& services_;
};
