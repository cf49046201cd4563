// The OSC object in the application: its engine slot makes it, the
// composition's frame work drives it, taking the slot down removes it, and
// the composition's end empties what it filled.
#include "app/composition/kvn_osc_composition.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "net/kvn_osc_test_fixture.h"
#include "widgets/kvn_app_context.h"

namespace {

using kvn_test::osc_fixture;

// The addresses resolve through the widget registry of the program's built
// objects, which takes the place of the fixture's.
class OscWiring : public osc_fixture {
protected:
    void SetUp() override {
        osc_fixture::SetUp();
        registry.reset();
        built.install(built_slots);
        built_slots.create(kvn_engine_object::widget_registry);
    }
    void TearDown() override {
        osc_fixture::TearDown();
        built_slots.destroy(kvn_engine_object::widget_registry);
    }
    kvn_test::probe_widget& widget_at(const std::string& address) {
        widgets.push_back(std::make_unique<kvn_test::probe_widget>(2));
        built.widget_registry()->register_address(widgets.back()->self(), wxString::FromUTF8(address));
        return *widgets.back();
    }

    kvn_app_render_size render_size;
    kvn_built_engine_objects built{*config, kvn_app_context::current().modal_dialogs(), render_size,
                                   [] { return nullptr; }};
    kvn_engine_objects built_slots;
};

TEST_F(OscWiring, TheEngineSlotAndTheFrameWorkDriveTheObject) {
    kvn_engine_objects objects;
    {
        kvn_osc_composition composition{*config, built};
        composition.install(objects);
        ASSERT_TRUE(objects.is_installed(kvn_engine_object::osc));
        EXPECT_EQ(composition.osc(), nullptr);

        objects.create(kvn_engine_object::osc);
        kvn_osc* made = composition.osc();
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->receive_port().has_value());
        kvn_test::probe_widget& widget = widget_at("/kvn/osctest/wired");
        lo_message m = lo_message_new();
        lo_message_add_float(m, 0.5f);
        peer.send_to(*made->receive_port(), kvn_test::serialise(m, "/kvn/osctest/wired"));
        lo_message_free(m);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (widget.set_values.empty() && std::chrono::steady_clock::now() < until) {
            composition.process();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(widget.set_values, std::vector<float>{0.5f});

        objects.destroy(kvn_engine_object::osc);
        EXPECT_EQ(composition.osc(), nullptr);
        composition.process();  // no object: nothing happens
    }
    EXPECT_FALSE(objects.is_installed(kvn_engine_object::osc));
}

}  // namespace
