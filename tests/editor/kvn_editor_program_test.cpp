// The editor in the whole program started inside the test process: made
// with the engine, placed by the layout pass with its tab bar, and its
// current tab stored when the program closes.
#include <gtest/gtest.h>

#include "app/composition/kvn_composition.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>

#include "app/kvn_running_program.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_textbutton.h"

namespace {

bool on_top_layer(const kvn_widget* widget) {
    const kvn_widgetregistry* registry = kvn_app_context::current().registry();
    // A null widget is turned away here because it would otherwise match an entry whose target is
    // null.
    if (!registry || !widget) return false;
    const auto& layer = registry->top_layer_widgets();
    return std::any_of(layer.begin(), layer.end(), [widget](const auto& w) { return w.target() == widget; });
}

TEST(EditorInTheRunningProgram, ShowsItsTabBarAndStoresItsTabWhenTheProgramCloses) {
    kvn_test::running_program program;
    // The slots have to be filled before start(), as the editor is expected to exist as soon as
    // the program has started.
    program.composition.editor_slots().install(program.composition);  // as the program's composition does
    ASSERT_TRUE(program.start());

    kvn_editor* editor = program.composition.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(on_top_layer(editor));
    EXPECT_TRUE(on_top_layer(program.composition.status_field()));

    // Counted from the present frame, so frames drawn during the start do not count: from 12 the
    // wait lasts until 17, or fails after 20 seconds.
    const int first = kvn_shell::frame_counter();
    EXPECT_TRUE(
        kvn_test::pump_until([first] { return kvn_shell::frame_counter() >= first + 5; }, std::chrono::seconds(20)))
        << "frames are drawn";
    // ImGui finds a window by name only once it has been begun, hence the wait for frames above.
    const ImGuiWindow* tabs = ImGui::FindWindowByName("tabs");
    ASSERT_NE(tabs, nullptr) << "the tab bar was drawn";
    EXPECT_GT(tabs->Size.x, 0.0f);
    EXPECT_GT(editor->get_bbox().width(), 0.0f) << "the layout pass placed the editor";
    EXPECT_GT(editor->tab_button(0).get_screen_rect().width(), 0.0f);

    // Selected last, so that the value read back below comes from the closing program.
    editor->select_tab(kvn_editor::keystone);
    program.stop();
    program.composition.editor_slots().uninstall(program.composition);
    // The composition and its configuration outlast stop(). The default of -100 is no tab's
    // position, so a missing entry cannot pass for a stored tab.
    EXPECT_EQ(program.composition.config().get_int("/windows/misc/editor", "last_active_tab", -100),
              kvn_editor::keystone);
}

}  // namespace
