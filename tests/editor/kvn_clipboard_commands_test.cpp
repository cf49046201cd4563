// Cut, copy and paste on the widget under the mouse: the widget of the
// ImGui window there, else the last pressed widget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/kvn_canvas_input_fixture.h"
#include "editor/kvn_clipboard_commands.h"

namespace {

using command = kvn_clipboard_command;

// The widgets record the hooks that run on them, so a test can tell which widget a command reached
// without looking at what the widget did. A widget called "earlier" holds the place of one copied
// before the command.
class ClipboardCommands : public ::testing::Test {
protected:
    // The registry comes before the widgets here and goes after them in TearDown, so it is there
    // for as long as any of them lives.
    void SetUp() override {
        registry = std::make_unique<kvn_widgetregistry>();
        pressed = std::make_unique<kvn_test::recording_widget>();
        imgui = std::make_unique<kvn_test::recording_widget>();
        earlier = std::make_unique<kvn_test::recording_widget>();
    }
    void TearDown() override {
        earlier.reset();
        imgui.reset();
        pressed.reset();
        registry.reset();
    }

    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_test::recording_widget> pressed, imgui, earlier;
};

TEST_F(ClipboardCommands, TheImGuiWidgetUnderTheMouseComesFirstThenTheLastPressedWidget) {
    struct command_case {
        command what;
        bool over_imgui;
        const char* hook;
        // The hook runs on the target in all six cases, but the registry's copied widget moves
        // just for cut and copy on the last pressed widget. Copy over ImGui runs the hook of imgui
        // and leaves "earlier" in place.
        const char* copied_after;  // "pressed" or "earlier"
    };
    for (const command_case c :
         {command_case{command::copy, false, "copy", "pressed"}, command_case{command::cut, false, "cut", "pressed"},
          command_case{command::paste, false, "paste", "earlier"}, command_case{command::copy, true, "copy", "earlier"},
          command_case{command::cut, true, "cut", "earlier"}, command_case{command::paste, true, "paste", "earlier"}}) {
        SCOPED_TRACE(testing::Message() << c.hook << (c.over_imgui ? " over ImGui" : ""));
        pressed->hooks.clear();
        imgui->hooks.clear();
        // Both pointers are set again in each round, since a cut or copy before may have moved the
        // copied widget. The last pressed widget is set in the ImGui cases too, which shows that
        // the widget under the mouse wins over it.
        registry->last_pressed_widget = pressed->self();
        registry->copied_widget = earlier->self();

        kvn_run_clipboard_command(registry.get(), c.what, c.over_imgui ? imgui->self() : kvn_wptr<kvn_widget>());

        kvn_test::recording_widget& target = c.over_imgui ? *imgui : *pressed;
        const kvn_test::recording_widget& other = c.over_imgui ? *pressed : *imgui;
        // Comparing the whole list also catches a hook that runs twice or a second hook beside the
        // expected one.
        EXPECT_EQ(target.hooks, std::vector<std::string>{c.hook});
        EXPECT_TRUE(other.hooks.empty());
        EXPECT_EQ(registry->copied_widget.target(),
                  std::string(c.copied_after) == "pressed" ? pressed.get() : earlier.get());
    }
}

TEST_F(ClipboardCommands, CopyThenPasteGivesTheSecondWidgetTheFirstsValue) {
    pressed->setValue(0.3f);
    registry->last_pressed_widget = pressed->self();
    // The empty pointer means no ImGui widget under the mouse, so the last pressed widget is the
    // target. Moving that pointer between the two commands is what makes "pressed" the source and
    // "earlier" the receiver.
    kvn_run_clipboard_command(registry.get(), command::copy, {});
    registry->last_pressed_widget = earlier->self();
    kvn_run_clipboard_command(registry.get(), command::paste, {});
    EXPECT_FLOAT_EQ(earlier->get_value(), 0.3f);
}

TEST_F(ClipboardCommands, WithoutATargetNothingHappens) {
    // With a copied widget present, paste has a source and lacks just its target, so an untouched
    // "earlier" is due to the missing target.
    registry->copied_widget = earlier->self();
    for (const command what : {command::cut, command::copy, command::paste})
        kvn_run_clipboard_command(registry.get(), what, {});
    EXPECT_EQ(registry->copied_widget.target(), earlier.get());
    EXPECT_TRUE(earlier->hooks.empty());
}

}  // namespace
