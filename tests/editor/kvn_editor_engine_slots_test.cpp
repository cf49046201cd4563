// The editor and the status field as engine objects: made through their
// slots, reached through the main layout host, owned by the widget
// registry's top layer once there.
#include <gtest/gtest.h>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_linksunten.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "kvn_editor_fixture.h"
#include "widgets/kvn_main_layout_host.h"

namespace {

// Works with the composition's own registry and engine objects in place of the ones the base
// fixture offers. The slots must be installed before the objects are created, and the objects must
// be gone before the slots are taken out.
class EditorEngineSlots : public kvn_editor_test::editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The base setup has already made a registry. It is dropped before the next one is made,
        // so the two do not exist side by side.
        registry.reset();  // the composition's takes its place
        program_registry.make();
        composition.editor_slots().install(composition);
        objects.create(kvn_engine_object::editor);
        objects.create(kvn_engine_object::status_field);
    }
    void TearDown() override {
        // Some tests have already destroyed the editor or let the registry delete both objects, so
        // destroy is also called for objects that are gone and has to accept that.
        objects.destroy(kvn_engine_object::status_field);
        objects.destroy(kvn_engine_object::editor);
        composition.editor_slots().uninstall(composition);
        program_registry.reset();
        editor_test::TearDown();
    }

    // The composition is declared first because the next two members refer to it. Members are
    // destroyed in reverse order, so it outlives both.
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    kvn_engine_objects& objects = composition.engine_objects();
};

TEST_F(EditorEngineSlots, TheLayoutHostReachesTheObjectsAndForwardsStatusTexts) {
    kvn_main_layout_host* host = main_layout_host();
    ASSERT_EQ(host, &composition.editor_slots().layout_host());
    ASSERT_NE(composition.editor(), nullptr);
    EXPECT_EQ(composition.editor_shell().editor(), composition.editor());
    EXPECT_EQ(host->editor().target(), composition.editor());
    EXPECT_EQ(host->status_field().target(), composition.status_field());

    // The text goes in through a free function and comes out at the composition's status field,
    // set in brackets: "Play" becomes "[ Play ]".
    show_in_status_field("Play");
    EXPECT_EQ(composition.status_field()->get_status_text(), "[ Play ]");

    // Destroying the editor has to clear the shell's pointer and the host's handle as well, or
    // later calls through them would reach a deleted object.
    objects.destroy(kvn_engine_object::editor);
    EXPECT_EQ(composition.editor_shell().editor(), nullptr);
    EXPECT_FALSE(host->editor());
}

TEST_F(EditorEngineSlots, TheRegistryDeletesThemWithItsTopLayer) {
    objects.add_to_top_layer(kvn_engine_object::status_field, program_registry.get());
    objects.add_to_top_layer(kvn_engine_object::editor, program_registry.get());
    // Once in the top layer the objects belong to the registry, so its end deletes them. The
    // composition's pointers must then read null, or the destroy calls in TearDown would delete
    // them again.
    program_registry.reset();
    EXPECT_EQ(composition.editor(), nullptr);
    EXPECT_EQ(composition.status_field(), nullptr);
    EXPECT_EQ(composition.editor_shell().editor(), nullptr);
    // The setting is read after the registry has gone, since the editor writes it while being
    // deleted. The default of -100 would show up here if nothing had been stored.
    EXPECT_EQ(composition.config().get_int(kvn_editor_test::editor_section, kvn_editor_test::last_tab_key, -100),
              kvn_editor::playlist)
        << "the editor stored its tab as it went";
}

TEST_F(EditorEngineSlots, OnlyExistingRightPanelsJoinTheGroup) {
    // The members are declared before the host, which is given their addresses, so they outlive
    // it.
    t_kvn_imgui_sizer_member_base browser;
    t_kvn_imgui_sizer_member_base tracks;
    kvn_shell_layout_host host;
    // The host has no member for this panel yet, so the call leaves the group empty and does not
    // add a null entry.
    host.add_right_panel(kvn_right_panel::master_output, -1, 0.5f, true);
    EXPECT_TRUE(host.right_panels_empty()) << "no panel record, nothing added";

    host.set_right_panel_member(kvn_right_panel::file_browser, &browser);
    host.set_right_panel_member(kvn_right_panel::track_manager, &tracks);
    host.add_right_panel(kvn_right_panel::file_browser, -1, 0.5f, true);
    host.add_right_panel(kvn_right_panel::track_manager, -1, 0.5f, false);
    EXPECT_FALSE(host.right_panels_empty());
    ASSERT_EQ(host.right_panels().members.size(), 2u);
    // The last argument of add_right_panel arrives as default_member. It does not decide
    // visibility: the track manager is added with false and is still shown.
    EXPECT_TRUE(browser.default_member);
    EXPECT_FALSE(tracks.default_member);
    EXPECT_EQ(tracks.sizer, &host.right_panels());
    EXPECT_TRUE(tracks.shown);
}

}  // namespace
