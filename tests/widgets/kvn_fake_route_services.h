// Route services for the route tests: a table of receiver values, a switch
// for the live editor's tab and a settings store on a throw-away file. The
// maker it holds is the process's route maker while it lives.
#pragma once
#include <map>
#include <tuple>

#include "support/kvn_scratch_config.h"
#include "widgetkinds/routes/kvn_expression_route_maker.h"
#include "widgetkinds/routes/kvn_route_services.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class fake_route_services : public kvn_route_services {
public:
    fake_route_services() : previous_(kvn_app_context::current().install(&maker_)) {}
    ~fake_route_services() override { kvn_app_context::current().install(previous_); }

    float last_value(device receiver, std::int32_t keyA, std::int32_t keyB) const override {
        ++asked;
        const auto found = values.find({receiver, keyA, keyB});
        return found == values.end() ? no_value : found->second;
    }
    bool wires_may_show() const override { return live_editor; }
    kvn_config& config() override { return store.store(); }

    std::map<std::tuple<device, std::int32_t, std::int32_t>, float> values;
    bool live_editor = true;
    mutable int asked = 0;
    scratch_config store;

private:
    kvn_expression_route_maker maker_{*this};
    kvn_route_maker* previous_;
};

}  // namespace kvn_test
