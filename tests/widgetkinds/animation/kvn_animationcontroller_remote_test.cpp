// The animation controller over the loopback network: oscsend sends
// "/kvn/keystone_io_animator f 0.5" to a small receiver that hands it to the
// controller's position slider; the next per-frame step moves two fake
// pivots halfway between their states.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "net/kvn_loopback_osc.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/animation/kvn_animateablebase.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"
#include "widgets/kvn_widget_test_support.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {

using namespace std::chrono_literals;

// A pivot that moves in x between two stored x values.
class remote_animated_fake : public kvn_pivot, public kvn_animateablebase {
public:
    remote_animated_fake() : kvn_pivot(false) {}
    void store_state(std::int32_t n) override {
        if (n < 0) return;
        while (states.size() <= static_cast<std::size_t>(n)) states.push_back(get_x());
        states[static_cast<std::size_t>(n)] = get_x();
    }
    void clear_states() override { states.clear(); }
    void apply_position(float t) override {
        if (states.size() >= 2) set_x(states[0] + (states[1] - states[0]) * t);
    }
    std::vector<float> states;
};

// liblo's oscsend when it is installed, else the program's own.
std::string remote_oscsend_path() {
    return ::access("/usr/bin/oscsend", X_OK) == 0 ? "/usr/bin/oscsend" : KVN_OSCSEND_PATH;
}

class ControllerRemote : public kvn_test::registry_test {
protected:
    void TearDown() override {
        controller.reset();
        first.reset();
        second.reset();
        registry_test::TearDown();
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    kvn_test::loopback_replier replier{*config, 0x100000003};
    kvn_test::loopback_osc_receiver receiver{replier};
    std::unique_ptr<kvn_animationcontroller> controller;
    std::unique_ptr<remote_animated_fake> first;
    std::unique_ptr<remote_animated_fake> second;
};

TEST_F(ControllerRemote, OscsendOfTheAnimatorAddressMovesTwoPivotsHalfwayNextFrame) {
    controller = std::make_unique<kvn_animationcontroller>();
    first = std::make_unique<remote_animated_fake>();
    second = std::make_unique<remote_animated_fake>();
    controller->add_animateable(first.get());
    controller->add_animateable(second.get());
    first->set_x(0.1f);
    second->set_x(0.2f);
    controller->store_state(0);
    first->set_x(0.5f);
    second->set_x(1.0f);
    controller->store_state(1);
    controller->update();  // position 0: the first states
    ASSERT_NEAR(first->get_x(), 0.1f, 1e-6f);

    const std::vector<std::string> arguments{"127.0.0.1", std::to_string(receiver.port()),
                                             kvn_animationcontroller::position_address, "f", "0.5"};
    ASSERT_EQ(kvn_test::run_program(home.root(), remote_oscsend_path(), arguments), 0);
    const std::optional<bool> taken = receiver.dispatch_next(2s);
    ASSERT_TRUE(taken.has_value()) << "nothing arrived from oscsend";
    EXPECT_TRUE(*taken);
    controller->update();  // the next frame
    EXPECT_NEAR(first->get_x(), 0.3f, 1e-5f);
    EXPECT_NEAR(second->get_x(), 0.6f, 1e-5f);
}

}  // namespace
