// The widget proxy: values clamped and NaN caught by the widget, timed
// transitions of several kinds on the engine clock driven by hand, the
// label text, and a widget deleted while a script holds its proxy.
#include <string>

#include "script/kvn_script_test_fixture.h"

namespace {

using kvn_script_test::script_test;

class ScriptWidget : public script_test {};

TEST_F(ScriptWidget, SetsValuesThroughTheWidget) {
    kvn_io_test::target_widget& target = widget("/kvn/fader", 0.5f);
    run("kvn.widget('/kvn/fader').setValue(1.5)");
    EXPECT_EQ(target.get_value(), 1.0f);
    // The widget takes a NaN as 0.
    run("kvn.widget('/kvn/fader').setValue(NaN)");
    EXPECT_EQ(target.get_value(), 0.0f);
    run("kvn.widget('/kvn/fader').setStringValue('Fader'); print_console(kvn.widget('/kvn/fader').getStringValue())");
    EXPECT_EQ(program.console.back(), "Fader\n");
}

TEST_F(ScriptWidget, AnimatesOnTheEngineClock) {
    struct animation {
        const char* call;
        std::vector<std::pair<double, float>> frames;  // engine time, value after the frame
    };
    const animation cases[] = {
        {"animate(0, 1, 1000, 0, 1)", {{500, 0.0f}, {999, 0.0f}, {1000, 1.0f}, {1500, 1.0f}}},
        {"animate(0, 0, 1000, 1, 3)", {{250, 0.25f}, {500, 0.5f}, {1000, 1.0f}}},
        {"animate(0, 1, 1000, 0, 0)", {{500, 0.3f}, {1000, 0.3f}}},
    };
    for (const animation& entry : cases) {
        kvn_shell::set_engine_time(0.0);
        kvn_io_test::target_widget& target = widget("/kvn/a", 0.3f);
        run(std::string("kvn.widget('/kvn/a').") + entry.call);
        for (const auto& [ms, value] : entry.frames) {
            frame(ms);
            EXPECT_FLOAT_EQ(target.get_value(), value) << entry.call << " at " << ms;
        }
        widgets.clear();
    }
}

TEST_F(ScriptWidget, TurnsInvalidWhenTheWidgetIsDeleted) {
    widget("/kvn/gone", 0.5f);
    const std::int32_t context = engine->new_program_context();
    ASSERT_FALSE(engine->evaluate(context, "var w = kvn.widget('/kvn/gone')").failed);
    EXPECT_EQ(engine->evaluate(context, "w.isvalid()").text, "[true]");
    widgets.clear();
    EXPECT_EQ(engine->evaluate(context, "[w.isvalid(), w.getValue(), w.getStringValue() === ''].join(' ')").text,
              "false -1 true");
}

}  // namespace
