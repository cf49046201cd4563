// The set in the application: the editor makes it for its Set tab and the
// show file, remote addresses reach it and its patches, a show load empties
// it, and the tracks' played patches and snapshot requests reach it.
#include "app/kvn_set_wiring.h"
#include "app/kvn_app_track_services.h"
#include "app/kvn_editor.h"
#include "app/kvn_editor_tab_content.h"
#include "app/kvn_shell_hooks.h"
#include "app/kvn_show_parts.h"

#include "patchset/kvn_patchset_fixture.h"

namespace kvn_patchset_test {
namespace {

class set_wiring_test : public patchset_test {
protected:
    void SetUp() override {
        patchset_test::SetUp();
        if (HasFatalFailure()) return;
        set_ref.destroy_target();  // the editor makes the one set
        kvn_install_set_wiring();
        editor = std::make_unique<kvn_editor>();
    }
    void TearDown() override {
        editor.reset();
        kvn_uninstall_set_wiring();
        patchset_test::TearDown();
    }
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(set_wiring_test, the_editor_makes_the_one_set_for_its_tab_and_the_show) {
    kvn_set* set = engine_set();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(kvn_set::instance(), set);
    EXPECT_NE(editor->get_tab_content(kvn_editor::set), nullptr);
    EXPECT_EQ(kvn_show_parts::instance().get(kvn_show_part::set), static_cast<kvn_filesaveable*>(set));
    set_ref = kvn_wptr<kvn_set>(set);
    add_movie_patch("A", "a.mp4", 1);
    add_movie_patch("B", "b.mp4", 2);

    EXPECT_EQ(registry->resolve_address("/kvn/set").target(), static_cast<kvn_widget*>(set));
    EXPECT_EQ(registry->resolve_address("/kvn/set/next").target(), set->get_child("next").target());
    EXPECT_EQ(registry->resolve_address("/kvn/patch/2").target(), static_cast<kvn_widget*>(set->patch_at(1)));
    EXPECT_FALSE(registry->resolve_address("/kvn/patch/3"));

    // The application's track services.
    kvn_set_track_services(&kvn_app_track_services());
    kvn_get_track_services().set_current_patch(kvn_wptr<kvn_track_patch>(set->patch_at(1)));
    EXPECT_EQ(set->current_patch(), set->patch_at(1));
    kvn_get_track_services().request_snapshot();
    EXPECT_TRUE(set->has_create_request());
    EXPECT_EQ(set->requested_track_count(), 1);
    kvn_set_track_services(&services);

    shell_hooks().clear_set();
    EXPECT_EQ(set->patch_count(), 0);

    editor.reset();
    EXPECT_EQ(engine_set(), nullptr);
    EXPECT_EQ(kvn_show_parts::instance().get(kvn_show_part::set), nullptr);
}

}  // namespace
}  // namespace kvn_patchset_test
