// The application's wiring of the media cache: its engine slot, its
// per-frame work, the files dropped on the main window and the media that
// scripts open and find.
#include "app/composition/kvn_composition.h"
#include "app/kvn_engine_objects.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_imgui_test_context.h"
#include "media/kvn_media_cache_fixture.h"

using namespace kvn_media_cache_test;

namespace {

class MediaCacheWiring : public media_cache_test {
protected:
    void TearDown() override {
        objects.destroy(kvn_engine_object::media_cache);
        objects.clear(kvn_engine_object::media_cache);
        media_cache_test::TearDown();
    }

    kvn_engine_objects objects;
};

TEST_F(MediaCacheWiring, EngineSlotMakesTheCacheAndTheFrameRunsItsUpdate) {
    kvn_composition composition;
    composition.install_engine_objects_into(objects);
    // The program's factory makes the fakes in place of its own kinds.
    composition.media_composition().factory() = factory;
    ASSERT_TRUE(objects.is_installed(kvn_engine_object::media_cache));
    objects.create(kvn_engine_object::media_cache);
    kvn_globalmediacache* cache_made = composition.media_composition().cache();
    ASSERT_NE(cache_made, nullptr);
    // The clips get the cache through their services.
    EXPECT_EQ(composition.clip_services().media_cache(), cache_made);

    auto* opened = static_cast<fake_media*>(cache_made->open_media("/shows/clip.mov", false, false));
    ASSERT_NE(opened, nullptr);
    composition.update_media_cache();
    EXPECT_EQ(opened->housekeeping_runs, 1);

    // Files dropped with no editor and nothing under the mouse go nowhere
    // and fail nothing.
    wxArrayString files;
    files.Add("/shows/dropped.mov");
    EXPECT_NO_THROW(composition.add_media_files(files, wxPoint(3, 4)));

    objects.destroy(kvn_engine_object::media_cache);
    EXPECT_EQ(composition.media_composition().cache(), nullptr);
    EXPECT_EQ(composition.clip_services().media_cache(), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed /shows/clip.mov"), 1);
}

// Scripts open media through the cache (a file it refuses opens nothing)
// and find open media by path; without a cache there is none.
TEST_F(MediaCacheWiring, ScriptsOpenMediaThroughTheCacheAndFindItByItsPath) {
    kvn_composition composition;
    composition.install_engine_objects_into(objects);
    composition.media_composition().factory() = factory;
    kvn_script_composition& scripts = composition.script_composition();
    EXPECT_EQ(scripts.open_media("/shows/clip.mov"), nullptr);
    EXPECT_EQ(scripts.find_media("/shows/clip.mov"), nullptr);
    objects.create(kvn_engine_object::media_cache);

    EXPECT_EQ(scripts.find_media("/shows/clip.mov"), nullptr);
    kvn_cached_media* opened = scripts.open_media("/shows/clip.mov");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(scripts.find_media("/shows/clip.mov").get(), opened);
    EXPECT_EQ(scripts.open_media("/shows/clip.mov"), opened) << "opened once";
    next_media = [](fake_media& made) { made.opens = false; };
    EXPECT_EQ(scripts.open_media("/shows/broken.mov"), nullptr);
    EXPECT_EQ(scripts.find_media("/shows/broken.mov"), nullptr);

    kvn_script_engine& engine = scripts.engine();
    const kvn_script_engine::evaluation found =
        engine.evaluate(engine.new_program_context(), "kvn.media('/shows/clip.mov').isvalid()");
    EXPECT_EQ(found.text, "[true]");
}

// The Live Editor makes dropped files' clips where ImGui's pointer is: the
// drop point (GL orientation) becomes that pointer before the files go on.
TEST_F(MediaCacheWiring, FilesDroppedFromAnotherProgramPutImGuisPointerAtTheDropPoint) {
    kvn_composition composition;
    kvn_test::imgui_context imgui(200.0f, 100.0f);
    kvn_shell::set_canvas_size(200, 100);
    wxArrayString files;
    files.Add("/shows/dropped.mov");
    composition.add_media_files(files, wxPoint(30, 40));
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 30.0f);
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 60.0f) << "40 pixels above the canvas's bottom";
    kvn_shell::set_canvas_size(0, 0);
}

}  // namespace
