// The OSC object in the application: its engine slot makes and publishes
// it, the composition's frame pump drives it, and taking the slot down unpublishes
// it before it goes.
#include "app/kvn_osc_wiring.h"
#include "app/composition/kvn_composition.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_shell_hooks.h"
#include "net/kvn_osc_test_fixture.h"

namespace {

using kvn_test::osc_fixture;

class OscWiring : public osc_fixture {};

TEST_F(OscWiring, TheEngineSlotAndTheFramePumpDriveTheObject) {
    kvn_install_osc_wiring();
    kvn_composition composition;
    kvn_engine_objects& objects = kvn_engine_objects::instance();
    ASSERT_TRUE(objects.is_installed(kvn_engine_object::osc));
    EXPECT_EQ(kvn_osc_instance(), nullptr);

    objects.create(kvn_engine_object::osc);
    kvn_osc* made = kvn_osc_instance();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->receive_port().has_value());
    kvn_test::probe_widget& widget = widget_at("/kvn/osctest/wired");
    lo_message m = lo_message_new();
    lo_message_add_float(m, 0.5f);
    peer.send_to(*made->receive_port(), kvn_test::serialise(m, "/kvn/osctest/wired"));
    lo_message_free(m);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (widget.set_values.empty() && std::chrono::steady_clock::now() < until) {
        composition.process_osc();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(widget.set_values, std::vector<float>{0.5f});

    objects.destroy(kvn_engine_object::osc);
    EXPECT_EQ(kvn_osc_instance(), nullptr);
    composition.process_osc();  // no object: nothing happens
}

}  // namespace
