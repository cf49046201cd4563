// The set in the application: the editor makes it for its Set tab and the
// show file, remote addresses reach it and its patches, a show load empties
// it, and the tracks' played patches and snapshot requests reach it. A
// patch's controls are its named children, aimed at the patch, and play on
// the program's tracks. Set files named to the show loader replace the
// set's patches.
#include "app/composition/kvn_composition.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_tab_content.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "showfile/kvn_show_loading.h"
#include "showfile/kvn_show_parts.h"

#include "preload/kvn_patchset_fixture.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"

namespace kvn_patchset_test {
namespace {

class set_wiring_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        if (HasFatalFailure()) return;
        set_ref.destroy_target();  // the editor makes the one set
        // The set's patches play on the program's track manager.
        manager.reset();
        composition.tracks().install(objects);
        objects.create(kvn_engine_object::track_manager);
        editor = std::make_unique<kvn_editor>(clip_services, composition.editor_shell(), layout_memory);
    }
    // The composition's registry in place of the fixture's own.
    void make_registry() override { program_registry.make(); }
    void drop_registry() override { program_registry.reset(); }
    void TearDown() override {
        editor.reset();
        objects.destroy(kvn_engine_object::track_manager);
        composition.tracks().uninstall(objects);
        patchset_test::TearDown();
    }
    kvn_engine_objects objects;
    kvn_composition composition;
    kvn_test::composition_registry program_registry{composition};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(set_wiring_test, the_editor_makes_the_one_set_for_its_tab_and_the_show) {
    kvn_set* set = composition.set();
    ASSERT_NE(set, nullptr);
    EXPECT_NE(editor->get_tab_content(kvn_editor::set), nullptr);
    EXPECT_EQ(editor->show_parts().get(kvn_show_part::set), static_cast<kvn_filesaveable*>(set));
    set_ref = kvn_wptr<kvn_set>(set);
    add_movie_patch("A", "a.mp4", 1);
    add_movie_patch("B", "b.mp4", 2);

    EXPECT_EQ(program_registry->resolve_address("/kvn/set").target(), static_cast<kvn_widget*>(set));
    EXPECT_EQ(program_registry->resolve_address("/kvn/set/next").target(), set->get_child("next").target());
    EXPECT_EQ(program_registry->resolve_address("/kvn/patch/2").target(), static_cast<kvn_widget*>(set->patch_at(1)));
    EXPECT_FALSE(program_registry->resolve_address("/kvn/patch/3"));

    // The application's track services.
    kvn_track_services& program = composition.track_services();
    program.set_current_patch(kvn_wptr<kvn_track_patch>(set->patch_at(1)));
    EXPECT_EQ(set->current_patch(), set->patch_at(1));
    program.request_snapshot();
    EXPECT_TRUE(set->has_create_request());
    EXPECT_EQ(set->requested_track_count(), 1);

    composition.clear_set();
    EXPECT_EQ(set->patch_count(), 0);

    kvn_show_parts& parts = editor->show_parts();
    editor->shell().destroy_set(*editor);
    EXPECT_EQ(composition.set(), nullptr);
    EXPECT_EQ(parts.get(kvn_show_part::set), nullptr);
    editor.reset();
    EXPECT_EQ(composition.set(), nullptr);
}

TEST_F(set_wiring_test, a_patch_s_controls_are_its_children_and_reach_the_patch) {
    set_ref = kvn_wptr<kvn_set>(composition.set());
    add_movie_patch("A", "a.mp4", 1);
    kvn_patch& patch = add_movie_patch("B", "b.mp4", 2);
    const auto* patch_widget = static_cast<const kvn_widget*>(&patch);

    struct child_case {
        const char* name;
        int target_index;
    };
    const child_case children[] = {
        {"playbutton", kvn_patch::index_play},
        {"pausebutton", kvn_patch::index_pause},
        {"stopbutton", kvn_patch::index_stop},
        {"deletebutton", kvn_patch::index_delete},
        {"minimizebutton", kvn_patch::index_minimize},
        {"load_patch_indexed", kvn_patch::index_load_index},
        {"title", kvn_patch::index_title},
        {"fade_in_mode", kvn_widget::no_index},
        {"playout_track", kvn_widget::no_index},
        {"keep_running", kvn_widget::no_index},
        {"fade_in_time", kvn_widget::no_index},
    };
    for (const child_case& c : children) {
        SCOPED_TRACE(c.name);
        const kvn_wptr<kvn_widget> child = patch.get_child(c.name);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->get_target().target(), patch_widget);
        EXPECT_EQ(child->get_target_index(), c.target_index);
    }
    EXPECT_EQ(program_registry->resolve_address("/kvn/patch/2").target(), patch_widget);

    // The children's own settings are the patch's.
    EXPECT_EQ(patch.get_title(), "B");
    EXPECT_EQ(patch.get_child("title")->get_label(), "B");
    patch.set_fade_in_time(750);
    EXPECT_EQ(patch.get_child("fade_in_time")->get_value(), 750.0f);

    // A release on the play button plays the patch on the program's tracks,
    // which make it the set's current patch.
    ASSERT_NE(composition.set()->current_patch(), &patch);
    t_widget_mouse_event release;
    release.kind = t_widget_mouse_event::kind_release;
    patch.get_child("playbutton")->handle_mouseevent(release);
    EXPECT_EQ(composition.set()->current_patch(), &patch);
    EXPECT_EQ(patch.made_layer_list().size(), 1u);

    // A value reaching the load-index control gives the title its suffix.
    auto* load_index = dynamic_cast<kvn_intcontrol*>(patch.get_child("load_patch_indexed").target());
    ASSERT_NE(load_index, nullptr);
    load_index->set_value_from(kvn_io_event{0.0f, 4.0f, 0, 0});
    EXPECT_EQ(patch.get_load_index(), 4);
    EXPECT_EQ(patch.get_title(), "B/4");

    // The stop button stops it.
    patch.get_child("stopbutton")->handle_mouseevent(release);
    EXPECT_TRUE(patch.made_layer_list().empty());
    EXPECT_TRUE(patch.stop_button_toggled());
}

TEST_F(set_wiring_test, set_files_named_to_the_show_loader_replace_the_patches_or_change_nothing) {
    kvn_set* set = composition.set();
    ASSERT_NE(set, nullptr);
    set_ref = kvn_wptr<kvn_set>(set);
    const auto write_set = [this](const char* name, const std::string& text) {
        const fs::path file = project / name;
        std::ofstream(file) << text;
        return wxString::FromUTF8(file.string());
    };
    const wxString one = write_set("one.kvs", "<KovantaSet_V2_0><KovantaPatch_V2_0 title=\"One\" /></KovantaSet_V2_0>");
    const wxString two = write_set(
        "two.kvs",
        "<KovantaSet_V2_0><KovantaPatch_V2_0 title=\"A\" /><KovantaPatch_V2_0 title=\"B\" /></KovantaSet_V2_0>");
    const wxString broken = write_set("broken.kvs", "<KovantaSet_V2_0><KovantaPatch_V2_0 title=");
    const auto titles = [set] {
        std::vector<std::string> list;
        for (int i = 0; i < set->patch_count(); ++i) list.push_back(set->patch_at(i)->get_title().utf8_string());
        return list;
    };

    kvn_load_showfile(composition, one);
    EXPECT_EQ(titles(), std::vector<std::string>{"One"});
    kvn_load_showfile(composition, broken);
    EXPECT_EQ(titles(), std::vector<std::string>{"One"}) << "a file that does not load changes nothing";
    kvn_load_showfile(composition, write_set("notes.txt", "text"));
    kvn_load_showfile(composition, "");
    EXPECT_EQ(titles(), std::vector<std::string>{"One"}) << "neither another kind nor an empty default loads";

    composition.config().set_string("/windows/misc/", "defaultshowfile", two.utf8_string());
    composition.load_show(wxString(), kvn_show_load_origin::local);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"})) << "the default show, through the composition";
    composition.config().set_string("/windows/misc/", "defaultshowfile", "");
}

}  // namespace
}  // namespace kvn_patchset_test
