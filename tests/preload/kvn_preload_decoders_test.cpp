// A bank of 20 movies, loaded one place a frame through the media cache and
// drawn as the canvas draws its places (a preview each): the preloads that
// are not open hold no decoder; the open one holds one, and lets it go when
// it closes.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/composition/kvn_app_preload_services.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "media/kvn_moviemedia_fixture.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

using namespace kvn_moviemedia_test;

// Checks how many movie decoders stay alive while a full bank of preloads is loaded, drawn, opened
// and closed. The movies are generated once into a shared folder, handed to the bank as an import,
// and loaded by the registry's frame updates. Each simulated frame updates the registry first and
// then draws the places, since drawing is what runs a preload's preview countdown down. Decoder
// counts are read after enough frames have passed for loads and previews to finish.
constexpr int preload_decoders_movies = 20;

std::string preload_decoders_name(int i) { return "bank_" + std::to_string(i) + ".mp4"; }

// The picture comes from ffmpeg's own test source, so no input file is needed. Each movie has 25
// frames (25 a second for one second), and its even sides, 64 by 36, suit yuv420p, which halves
// the colour planes both ways.
void preload_decoders_make(const fs::path& folder) {
    for (int i = 0; i < preload_decoders_movies; ++i)
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                      "-i", "testsrc2=size=64x36:rate=25:duration=1", "-c:v", "libx264", "-preset",
                                      "ultrafast", "-pix_fmt", "yuv420p",
                                      (folder / preload_decoders_name(i)).string()});
}

// The static keeps the folder for the whole process. The name passed along is bank_19.mp4, which
// the maker writes last, after the other 19.
fs::path preload_decoders_folder() {
    static const fs::path folder = kvn_ffmpeg_test::shared_media_folder(
        "kvn_preload_bank_movies_v1", preload_decoders_name(preload_decoders_movies - 1).c_str(),
        preload_decoders_make);
    return folder;
}

class preload_decoders_test : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        // Leaving here keeps services empty, and TearDown tests for that before it touches the
        // bank and canvas.
        if (IsSkipped() || HasFatalFailure()) return;
        // The bank reaches the registry of the program's built objects: it
        // takes the place of the fixture's.
        registry.reset();
        built.install(built_slots);
        built_slots.create(kvn_engine_object::widget_registry);
        main_frame.emplace();
        opener_installed.emplace(*cache);
        // The services come before the canvas and the bank, which are both constructed with them;
        // attach then closes the circle by telling the services about the two.
        services.emplace(*config, tracks, track_services, clip_services, built);
        canvas = kvn_wptr<kvn_preloadscanvas>(new kvn_preloadscanvas(*config, *services, *services));
        bank = std::make_unique<kvn_preloadbank>(*config, *services, dialogs);
        services->attach(nullptr, canvas.target(), bank.get());
    }
    void TearDown() override {
        if (services) {
            bank.reset();
            if (canvas) canvas->destroy_places();
            canvas.destroy_target();
            // One more update runs after the widgets are destroyed but before the services go, so
            // work left over for a frame still finds them.
            built.widget_registry()->frame_update();
            services.reset();
        }
        opener_installed.reset();
        main_frame.reset();
        movie_media_test::TearDown();
        // The registry outlasts the base fixture's teardown, which therefore still runs with it in
        // place.
        built_slots.destroy(kvn_engine_object::widget_registry);
    }

    // One frame: the registry's update (the bank loads one place) and the
    // drawing of every place with media as its body draws it: the preview
    // is refreshed while the countdown runs.
    void frame() {
        built.widget_registry()->frame_update();
        for (const kvn_wptr<kvn_preloadspacebase>& place : canvas->get_places()) {
            if (!place || !place->has_media()) continue;
            kvn_preloadclip& preload = place->get_preload();
            if (preload.drop_reference(true)) preload.update_preview(kvn_default_preview_size, false);
        }
    }

    std::optional<kvn_test::main_frame_scope> main_frame;
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};
    std::optional<kvn_scoped_install<kvn_media_opener>> opener_installed;
    kvn_test::default_track_services track_services;
    kvn_test::fake_modal_dialogs dialogs;
    kvn_test::scratch_config config;
    // The program's objects; their slot makes the registry.
    kvn_app_render_size render_size;
    // Members are initialised in declaration order, so config, dialogs and render_size must stay
    // above this one, and tracks, which takes it, below.
    kvn_built_engine_objects built{*config, dialogs, render_size, [] { return nullptr; }};
    kvn_engine_objects built_slots;
    kvn_track_wiring tracks{track_services, built};
    std::optional<kvn_app_preload_services> services;
    kvn_wptr<kvn_preloadscanvas> canvas;
    std::unique_ptr<kvn_preloadbank> bank;
};

TEST_F(preload_decoders_test, twenty_loaded_preloads_hold_no_decoder_unless_open) {
    const fs::path folder = preload_decoders_folder();
    bank->rebuild_places(preload_decoders_movies);
    // The set sorts names as text, so bank_10 and bank_11 come before bank_2. A place's index need
    // not match its movie's number, and the test does not rely on it.
    std::set<wxString> files;
    for (int i = 0; i < preload_decoders_movies; ++i)
        files.insert(wxString::FromUTF8((folder / preload_decoders_name(i)).string()));
    bank->open_media_dialog(files, 0);
    bank->apply_import(0);
    // That makes 50 frames: 20 for loading one place each, and 30 more for the previews of the
    // last places to run out.
    for (int i = 0; i < preload_decoders_movies + 30; ++i) frame();
    ASSERT_EQ(bank->pending_count(), 0u);
    int with_media = 0;
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas->get_places()) with_media += place->has_media() ? 1 : 0;
    // Without this check, a bank that loaded nothing would also show zero decoders and pass.
    ASSERT_EQ(with_media, preload_decoders_movies);
    EXPECT_TRUE(decoders_back_to(0)) << t_decoder::live_count() - decoders_at_start << " decoders for closed places";

    kvn_preloadspacebase& open = *canvas->get_places()[3];
    open.open();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(decoders_back_to(1)) << "the open preload plays its movie";
    open.close();
    // A closed preload may keep its decoder while its preview countdown runs, so the wait is tied
    // to preview_frames, with 5 frames to spare.
    for (int i = 0; i < kvn_preloadclip::preview_frames + 5; ++i) frame();
    EXPECT_TRUE(decoders_back_to(0)) << "closed again, it lets its decoder go";
}

}  // namespace
