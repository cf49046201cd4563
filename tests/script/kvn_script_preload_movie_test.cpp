// The preload proxy's set_media through a media cache with the program's
// movie kind: a movie made by ffmpeg becomes the preload's media, opened
// once; a file the cache refuses (no media file, a missing movie) leaves
// the preload with the movie it had.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "media/kvn_moviemedia_fixture.h"
#include "preload/kvn_preload_places_fixture.h"
#include "script/kvn_script_test_fixture.h"
#include "support/kvn_fake_track_services.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

// Joins the real media cache to a preloads canvas and a script engine. A set_media in a script
// asks the program services for the file, they pass the name to the cache, and the media that
// comes back is checked on the canvas's own preload.
class ScriptPreloadMovie : public kvn_moviemedia_test::movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        // When the base fixture skips or fails, nothing below is built. TearDown still runs and
        // therefore has to cope with an empty canvas and engine.
        if (IsSkipped() || HasFatalFailure()) return;
        main_frame.emplace();  // the places' buttons read its scale
        preload_services.store = &**config;
        layer_services.store = &**config;
        preload_services.layers = &layer_services;
        canvas = kvn_wptr<kvn_preloadscanvas>(new kvn_preloadscanvas(**config, maker, trigger_cells));
        // Places 1 to 4 as a script counts them; kvn.preload(2) is get_preload_at(1) here.
        canvas->grow_to(4);
        program.canvas = canvas.target();
        // The composition's opening: the cache's own, through its factory.
        program.open = [this](const wxString& name) { return cache->open_media(name, false, false); };
        engine = std::make_unique<kvn_script_engine>(program);
    }
    void TearDown() override {
        // Teardown goes from user to used: the engine, then the places, then their canvas.
        // main_frame stays until the places are gone because their buttons read its scale.
        engine.reset();
        if (canvas) canvas->destroy_places();
        canvas.destroy_target();
        if (registry) registry->frame_update();
        kvn_preloadclip::forget_choice_lists();
        main_frame.reset();
        movie_media_test::TearDown();
    }

    std::string run(const std::string& source) {
        // Context 1 is used for each call, so the variable p set by the first script is still
        // there for the later ones.
        const kvn_script_engine::evaluation result = engine->evaluate(1, source);
        return result.failed ? result.failed->text : result.text;
    }
    // JavaScript text of a string.
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    std::optional<kvn_test::main_frame_scope> main_frame;
    kvn_test::default_track_services layer_services;
    kvn_fake_preloadclip_services preload_services;
    kvn_preload_places_test::places_maker maker{clip_services, preload_services};
    kvn_preload_places_test::places_trigger_cells trigger_cells;
    kvn_wptr<kvn_preloadscanvas> canvas;
    kvn_test::scratch_config script_store;
    kvn_script_test::recording_script_services program{*script_store};
    std::unique_ptr<kvn_script_engine> engine;
};

TEST_F(ScriptPreloadMovie, AMovieBecomesThePreloadsMediaAndARefusedFileChangesNothing) {
    const std::filesystem::path movie = kvn_moviemedia_test::packed_movie();
    // The preload was given no title, so get_name answers with the media's name, here the file
    // name without its folders.
    EXPECT_EQ(run("var p = kvn.preload(2); p.set_media(" + quoted(movie) + "); p.get_name()"),
              movie.filename().string());
    kvn_preloadclip& preload = *canvas->get_preload_at(1);
    auto* opened = dynamic_cast<kvn_ffmpegmedia*>(preload.get_media());
    // Fatal, since the next check dereferences the pointer. The cast gives null for media of
    // another kind.
    ASSERT_NE(opened, nullptr) << "the movie kind opened the file";
    EXPECT_EQ(opened->frame_width(), 32);
    // Counted after the movie is open, so any later difference would come from the refused files.
    const std::size_t open_media = cache->copy_media_map().size();

    const std::filesystem::path text = home->root() / "notes.txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the cache looks at it.
    std::ofstream(text) << "no media\n";
    // Two ways to be refused: a file that exists but holds no media, and a path where there is no
    // file.
    for (const std::filesystem::path& refused : {text, home->root() / "missing.mp4"}) {
        run("p.set_media(" + quoted(refused) + ")");
        // Comparing pointers shows that the preload kept the same media object and did not get the
        // movie opened anew.
        EXPECT_EQ(preload.get_media(), opened) << refused;
    }
    EXPECT_EQ(cache->copy_media_map().size(), open_media) << "nothing else opened";
    run("p.clear_media()");
    EXPECT_EQ(preload.get_media(), nullptr);
}

}  // namespace
