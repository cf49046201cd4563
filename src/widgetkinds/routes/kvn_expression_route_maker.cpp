/*
 * Builds one heap-allocated route per call and hands its ownership to the caller. Both overloads
 * pass on the address of the shared services, so the routes refer to that one object; they differ
 * in naming the target by widget pointer or by stored id and load mode.
 */
#include "widgetkinds/routes/kvn_expression_route_maker.h"

#include "widgetkinds/routes/kvn_expression_route.h"

std::unique_ptr<kvn_route> kvn_expression_route_maker::make_route(const kvn_wptr<kvn_widget>& source,
                                                                  const kvn_wptr<kvn_widget>& target) {
    return std::make_unique<kvn_expression_route>(&services_, source, target);
}

std::unique_ptr<kvn_route> kvn_expression_route_maker::make_route(const kvn_wptr<kvn_widget>& source,
                                                                  std::int32_t stored_target_id,
                                                                  std::int32_t load_mode) {
    return std::make_unique<kvn_expression_route>(&services_, source, stored_target_id, load_mode);
}
