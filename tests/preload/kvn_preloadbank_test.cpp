// The preload bank: remote lookups that only look, free places, pending
// loads worked off one per frame with a failing file reported and the rest
// loaded, the progress pop-up's threshold and Cancel, imports of files with
// and without the conflict pop-up, and patch imports onto the tracks.
#include <imgui.h>
#include <imgui_internal.h>

#include <set>
#include <string>
#include <utility>

#include <wx/frame.h>

#include "foundation/system/kvn_shell_state.h"

#include "preload/kvn_preloadbank_fixture.h"

namespace kvn_preloadbank_test {
namespace {

// An ImGui context without a renderer, for the bank's pop-ups, with a main
// frame for the display scale.
class preloadbank_imgui_frame {
public:
    // The frame is registered with kvn_shell while this object lives. The destructor takes it out
    // again before destroying it, so the shell is not left holding a pointer to a window that is
    // gone.
    preloadbank_imgui_frame() {
        EXPECT_TRUE(kvn_test::require_gui()) << "no display (run under xvfb-run)";
        main_frame = new wxFrame(nullptr, wxID_ANY, "preload bank");
        kvn_shell::set_main_windows(main_frame, nullptr);
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        // With no ini file name ImGui neither reads nor saves window settings, so a test starts
        // without state left by an earlier run.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // No renderer asks for the font atlas here, and NewFrame asserts when the atlas has not
        // been built. Fetching the pixels builds it; the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~preloadbank_imgui_frame() {
        ImGui::DestroyContext(context);
        kvn_shell::set_main_windows(nullptr, nullptr);
        // A top-level wx window is given up with Destroy, which defers the deletion until its
        // pending events are handled, and not with delete.
        main_frame->Destroy();
    }
    // A copy would destroy the same context and the same frame a second time.
    preloadbank_imgui_frame(const preloadbank_imgui_frame&) = delete;
    preloadbank_imgui_frame& operator=(const preloadbank_imgui_frame&) = delete;
    // Runs draw as one complete ImGui frame. Windows may only be submitted between NewFrame and
    // Render, so each draw_panel call in these tests goes through here. The fixed time step keeps
    // the result independent of the clock.
    template <typename Draw>
    void frame(Draw draw) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    // Searches ImGui's internal stack of open pop-ups for a window whose name contains id_part. An
    // entry gets its window only when the pop-up is first drawn, so one that was opened but not
    // yet begun counts as not open.
    bool popup_open(const char* id_part) const {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        for (const ImGuiPopupData& popup : g.OpenPopupStack)
            if (popup.Window && std::string(popup.Window->Name).find(id_part) != std::string::npos) return true;
        return false;
    }

private:
    wxFrame* main_frame = nullptr;
    ImGuiContext* context = nullptr;
};

TEST_F(preloadbank_test, remote_lookups_find_every_existing_place_and_never_grow_the_bank) {
    fill({"a.mp4"});
    EXPECT_EQ(kvn_address_preloadbank::entered_in(registry), bank.get()) << "the bank is the show's";
    EXPECT_EQ(bank->get_place_count(), 15);
    for (const std::int32_t place : {0, 1, 14}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(bank->find_preload(place).target(), places.at(place)) << "with or without media";
    }
    // 15 is the first index behind the 15 places and 65535 the last one below the bank's limit. A
    // lookup that created places on demand would succeed there, and the size check after the loop
    // would catch it.
    for (const std::int32_t place : {-1, 15, 65535, 2147483647}) {
        SCOPED_TRACE(place);
        EXPECT_FALSE(bank->find_preload(place));
    }
    EXPECT_EQ(places.places.size(), 15u);
}

TEST_F(preloadbank_test, a_free_place_skips_media_and_pending_files_and_a_full_bank_doubles) {
    fill({"a", "", "c"});
    // Places 0 and 2 hold media, so place 1 is free. Once x.mp4 is queued for it the search has to
    // pass the pending place 1 and the filled place 2, and it ends at 3.
    EXPECT_EQ(bank->find_free_place(), 1);
    EXPECT_EQ(bank->queue_file_in_free_place("x.mp4"), 1);
    EXPECT_EQ(bank->find_free_place(), 3) << "a pending file occupies its place";
    EXPECT_EQ(bank->pending_count(), 1u) << "looking changes nothing";

    // With all 15 places filled the search has to grow the bank: 15 becomes 30, and the first new
    // index is 15.
    for (auto& place : places.places) place->media = "full";
    EXPECT_EQ(bank->find_free_place(), 15) << "the first new place";
    EXPECT_EQ(places.places.size(), 30u) << "doubled";

    places.places.clear();
    places.grow_to(kvn_preloadbank::place_limit);
    for (auto& place : places.places) place->media = "full";
    // Emptied so that the message checked below can only come from the refused request.
    log.clear();
    EXPECT_EQ(bank->queue_file_in_free_place("y.mp4"), -1);
    EXPECT_EQ(places.places.size(), 65536u) << "the bank never passes its limit";
    EXPECT_TRUE(logged("No free preload place"));
}

TEST_F(preloadbank_test, pending_loads_go_one_per_frame_and_a_failing_file_leaves_the_rest_loading) {
    places.tab_is_main = false;
    // A set hands the names over in sorted order, so from place 4 on 1.mp4 goes to 4, 2broken.mp4
    // to 5 and 3.mp4 to 6. The log message counts places from 1 and therefore names preload 6.
    std::set<wxString> files = {"1.mp4", "2broken.mp4", "3.mp4"};
    bank->open_media_dialog(files, 4);
    EXPECT_TRUE(files.empty()) << "the names are consumed";
    bank->apply_import(0);
    EXPECT_EQ(places.undo_steps, 1);
    // The failing file uses up a frame like the others, hence three frames for three files.
    EXPECT_EQ(run_frames(), 3);
    EXPECT_EQ(places.media(), "-,-,-,-,1.mp4,-,3.mp4,-,-,-,-,-,-,-,-");
    EXPECT_TRUE(logged("Could not load \"2broken.mp4\" into preload 6"));
    EXPECT_EQ(places.undo_steps, 2) << "one undo step when the loads are done";
    EXPECT_EQ(places.reports, 0) << "the loading report belongs to file reads";
    EXPECT_EQ(places.tab, (std::vector<std::int32_t>{4, 6}));
}

TEST_F(preloadbank_test, nothing_loads_while_rendering_is_suspended) {
    EXPECT_EQ(bank->queue_file_in_free_place("a.mp4"), 0);
    // The suspended state belongs to kvn_shell and not to the fixture, so it is switched back
    // right after the one call it is meant for. The file has to stay queued meanwhile, so that the
    // later update can load it.
    kvn_shell::set_rendering_suspended(true);
    bank->load_next_pending();
    kvn_shell::set_rendering_suspended(false);
    EXPECT_EQ(bank->pending_count(), 1u);
    bank->update();
    EXPECT_EQ(places.media().substr(0, 5), "a.mp4");
}

TEST_F(preloadbank_test, the_progress_pop_up_shows_past_sixteen_pending_loads_and_cancel_drops_them) {
    preloadbank_imgui_frame imgui;
    // 16 is the largest count that loads without the pop-up, 17 the smallest that shows it.
    for (const int count : {16, 17}) {
        SCOPED_TRACE(count);
        for (int i = 0; i < count; ++i) bank->queue_file_in_free_place(wxString::Format("m%d.mp4", i));
        imgui.frame([&] { bank->draw_panel(); });
        EXPECT_EQ(bank->progress_total(), count == 17 ? 17u : 0u);
        EXPECT_EQ(imgui.popup_open("Loading Preload Media"), count == 17);
        if (count == 16) {
            // Works off the first 16 files; otherwise the second round would start with them still
            // queued and reach 33 instead of 17.
            run_frames();
            continue;
        }
        // Leaves 16 pending, which would not be enough to open the pop-up. It stays open all the
        // same and keeps 17 as its total, because the threshold only decides about opening.
        bank->load_next_pending();
        imgui.frame([&] { bank->draw_panel(); });
        EXPECT_EQ(bank->progress_total(), 17u) << "the total stays while the pop-up is shown";
        // Cancelling empties the queue; the pop-up itself goes when the panel is next drawn.
        bank->cancel_pending_loads();
        imgui.frame([&] { bank->draw_panel(); });
        EXPECT_EQ(bank->progress_total(), 0u) << "closes in the first frame with nothing pending";
        EXPECT_FALSE(imgui.popup_open("Loading Preload Media"));
    }
}

TEST_F(preloadbank_test, an_import_onto_empty_places_queues_at_once_and_onto_media_asks_first) {
    preloadbank_imgui_frame imgui;
    // Two files from place 0 need places 0 and 1, which are empty. The media in place 2 is outside
    // that range and causes no conflict.
    fill({"", "", "c"});
    std::set<wxString> files = {"n1.mp4", "n2.mp4"};
    bank->open_media_dialog(files, 0);
    imgui.frame([&] { bank->draw_panel(); });
    EXPECT_FALSE(bank->is_import_pending());
    EXPECT_EQ(bank->pending_count(), 2u) << "no conflict: queued without the pop-up";
    run_frames();

    files = {"n3.mp4", "n4.mp4"};
    // From place 1 the two files would land on n2.mp4, loaded above, and on "c" in place 2, so
    // this import has to ask.
    bank->open_media_dialog(files, 1);
    imgui.frame([&] { bank->draw_panel(); });
    EXPECT_TRUE(imgui.popup_open("Import Multiple Clips"));
    bank->load_next_pending();
    EXPECT_EQ(bank->pending_count(), 0u) << "nothing is queued while the pop-up asks";
    bank->finish_import(false, 0);
    EXPECT_EQ(bank->pending_count(), 0u) << "Cancel queues nothing";

    // A pop-up closed some other way counts as Cancel: the loads go on.
    files = {"n3.mp4"};
    bank->open_media_dialog(files, 1);
    imgui.frame([&] { bank->draw_panel(); });
    ASSERT_TRUE(imgui.popup_open("Import Multiple Clips"));
    imgui.frame([&] {
        // Empties ImGui's pop-up stack without a button being pressed. The panel is drawn in the
        // same frame and has to notice by itself that its pop-up has gone.
        ImGui::ClosePopupToLevel(0, false);
        bank->draw_panel();
    });
    EXPECT_FALSE(bank->is_import_pending());
    bank->queue_file_in_free_place("later.mp4");
    bank->load_next_pending();
    EXPECT_EQ(bank->pending_count(), 0u) << "not held up by a pop-up that is gone";

    // The start field keeps to 1 .. places + 1; the last appends behind the bank.
    files = {"n5.mp4"};
    bank->open_media_dialog(files, 1);
    // The typed number counts from 1 and the start index from 0. With 15 places, 0 and -7 are
    // raised to 1, which is index 0; 16 is the highest number allowed, index 15, and 99 is lowered
    // to it.
    for (const auto& [typed, start] : {std::pair{0, 0}, {-7, 0}, {16, 15}, {99, 15}}) {
        bank->set_import_start_number(typed);
        EXPECT_EQ(bank->get_import_start(), start) << typed;
    }
    // The second argument travels with each queued file: it comes back below as keep_values of the
    // load for place 15.
    bank->finish_import(true, 1);
    EXPECT_EQ(places.places.size(), 17u) << "grown to the files past the start";
    ASSERT_EQ(bank->pending_count(), 1u);
    EXPECT_EQ(bank->pending_loads().begin()->first, 15);
    EXPECT_EQ(bank->pending_loads().begin()->second.keep_values, 1);

    // The dialog: cancelled, nothing is gathered.
    dialogs.cancel();
    std::set<wxString> asked;
    bank->open_media_dialog(asked, 0);
    EXPECT_FALSE(bank->is_import_pending());
}

TEST_F(preloadbank_test, patch_tracks_step_from_the_active_track_and_without_tracks_keep_active_track) {
    // The first track holds two clip and layer pairs and a clip without a layer, which must not
    // take a place. With the pair of the second track that makes three loads.
    const char* const patch_text =
        "<KovantaPatch_V2_0>"
        "<Track><Clip movie=\"t1a\" transX=\"1\" scale=\"2\"/><Layer positioninstack=\"3\"/>"
        "<Clip movie=\"t1b\"/><Layer/><Clip movie=\"unpaired\"/></Track>"
        "<Track><Clip movie=\"t2a\"/><Layer positioninstack=\"0\"/></Track>"
        "</KovantaPatch_V2_0>";
    TiXmlDocument document;
    document.Parse(patch_text);
    struct patch_case {
        std::int32_t tracks, active, start;
        const char* first;  // the loads of the first three places from start
        const char* second;
        const char* third;
    };
    // The first number of an expected load is the track choice, counted from 1. With two tracks
    // and index 1 active the first patch track goes to 2 and the next wraps to 1. It is 0 when
    // there are no tracks or none is active. Starting at 13 the loads need places 13, 14 and 15,
    // one more than the bank has.
    const patch_case cases[] = {
        {2, 1, 0, "parts:2:4:t1a", "parts:2:4:t1b", "parts:1:1:t2a"},   // track 2 active: 2, then 1
        {2, 0, 13, "parts:1:4:t1a", "parts:1:4:t1b", "parts:2:1:t2a"},  // grows past the bank
        {0, -1, 0, "parts:0:4:t1a", "parts:0:4:t1b", "parts:0:1:t2a"},  // no tracks: "Active Track"
        {3, -1, 0, "parts:0:4:t1a", "parts:0:4:t1b", "parts:0:1:t2a"},  // no active track
    };
    for (const patch_case& c : cases) {
        SCOPED_TRACE(c.start);
        // Each case starts with 15 new places, since the check for exactly one load per place
        // would fail on loads left by the case before.
        places.places.clear();
        places.grow_to(15);
        places.tracks = c.tracks;
        places.active_track = c.active;
        // The undo counter runs on through all cases, so only the difference is compared.
        const int steps = places.undo_steps;
        ASSERT_TRUE(bank->import_patch(*document.RootElement(), c.start));
        EXPECT_EQ(places.undo_steps, steps + 1);
        const std::string loads[] = {c.first, c.second, c.third};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(places.at(c.start + i), nullptr) << i;
            ASSERT_EQ(places.at(c.start + i)->loads.size(), 1u) << i;
            EXPECT_EQ(places.at(c.start + i)->loads[0], loads[i]) << "placement attributes are removed";
        }
    }
    // An element with another name has to be turned down before anything is touched: the media and
    // the undo count are compared with their values from before the call.
    TiXmlElement set("KovantaSet_V2_0");
    const std::string before = places.media();
    const int steps = places.undo_steps;
    EXPECT_FALSE(bank->import_patch(set, 0)) << "not a patch";
    EXPECT_EQ(places.media(), before);
    EXPECT_EQ(places.undo_steps, steps);
}

TEST_F(preloadbank_test, rebuilding_in_fixture_mode_makes_one_place_per_track_and_layer) {
    places.fixture = true;
    places.tracks = 3;
    places.layers = 2;
    // Has to exist before the rebuild, because the message is logged during it.
    kvn_test::log_recorder infos;
    // In fixture mode the requested 15 is ignored and 3 tracks times 2 layers give 6 places. With
    // the mode off the argument counts again, as the call with 4 shows.
    bank->rebuild_places(15);
    EXPECT_EQ(places.places.size(), 6u);
    const std::vector<std::string> lines = infos.texts(wxLOG_Message);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DMX Fixture mode, building 6 preloads ( 3 Tracks, 2 Layers )"),
              lines.end());
    places.fixture = false;
    bank->rebuild_places(4);
    EXPECT_EQ(places.places.size(), 4u);
}

}  // namespace
}  // namespace kvn_preloadbank_test
