// kvn_app_route_services: the program's answers to the routes: the last
// values of the receivers named "midi", "keyboard", "wii" and "dmx" in the
// receiver list, the live editor's tab as the one place where wires show,
// and the program's settings store. While it lives it keeps a route maker
// in the application context's slot, so that widgets can make and load
// routes.
//
// GUI thread only.
#pragma once
#include <functional>

#include "widgetkinds/routes/kvn_expression_route_maker.h"
#include "widgetkinds/routes/kvn_route_services.h"

class kvn_io_receivers;

class kvn_app_route_services : public kvn_route_services {
public:
    // The receivers and the store outlive the object; live_editor_shown
    // answers whether the editor shows its live editor's tab now.
    kvn_app_route_services(kvn_io_receivers& receivers, kvn_config& config, std::function<bool()> live_editor_shown);
    ~kvn_app_route_services() override;
    kvn_app_route_services(const kvn_app_route_services&) = delete;
    kvn_app_route_services& operator=(const kvn_app_route_services&) = delete;

    float last_value(device receiver, std::int32_t keyA, std::int32_t keyB) const override;
    bool wires_may_show() const override;
    kvn_config& config() override { return config_; }

private:
    kvn_io_receivers& receivers_;
    kvn_config& config_;
    std::function<bool()> live_editor_shown_;
    kvn_expression_route_maker maker_{*this};
    kvn_route_maker* replaced_maker_;
};
