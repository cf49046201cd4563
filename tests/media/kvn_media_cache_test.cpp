// The global media cache: start-up and shut-down order, lookups, deletion,
// reload, the default clip and where added files go.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_translation.h"
#include "kvn_media_cache_fixture.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "support/kvn_fake_clip_services.h"
#include "widgets/kvn_strong_ref.h"

#include "clips/kvn_clip.h"

using namespace kvn_media_cache_test;

namespace {

// Runs a media cache against fake media, cache threads, drop targets and dialogs, and checks its
// answers against what those fakes recorded. A test calls make_cache(), opens media by name and
// then looks at returned pointers, the shared events list, the constructed counter, the recorded
// drops or the log. The factory hands each new fake to next_media before it opens, so a hook must
// be set before the open_media() or reload_media() call it is meant to steer. Tests clear events
// or the log just before the step they measure, so that earlier openings don't count.
class MediaCache : public media_cache_test {};

TEST_F(MediaCache, StartsAndEndsInOrder) {
    kvn_globalmediacache& media = make_cache();
    const wxArrayString& subtitles = media.get_subtitle_entries();
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[0], translate("New Subtitle"));
    EXPECT_EQ(subtitles[1], translate("Edit Subtitle"));
    const wxArrayString& richtexts = media.get_richtext_entries();
    ASSERT_EQ(richtexts.size(), 2u);
    EXPECT_EQ(richtexts[0], translate("New Richtext"));
    EXPECT_EQ(richtexts[1], translate("Edit Richtext"));
    // The whole list is compared, so an extra event or a swapped start order fails too. The number
    // is the priority passed to start().
    EXPECT_EQ(events, (event_log{"compression start 10", "loader start 20"}));

    media.open_media("/shows/clip.mov", false, false);
    events.clear();
    drop_cache();
    // Both threads stop before the media is destroyed, because a thread's queue can hold raw
    // pointers to media, as the fake's queued list does.
    EXPECT_EQ(events, (event_log{"compression stop", "loader stop", "media destroyed /shows/clip.mov"}));
}

TEST_F(MediaCache, FindsLiveInputsByDeviceNameAndMediaByKind) {
    kvn_globalmediacache& media = make_cache();
    // Each colon, space and bracket becomes one underscore, so ": " and " (" each give two.
    EXPECT_EQ(sanitize_live_device_name("NDI: Studio (Cam 1)"), "NDI__Studio__Cam_1_");
    // A live input is stored under its sanitised name (here a fake kind
    // that opens any name).
    factory.ffmpeg_can_open = [](const wxFileName&) { return true; };
    kvn_cached_media* live = media.open_media("NDI__Studio__Cam_1_", false, false);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(media.find_media("NDI: Studio (Cam 1)").get(), live);
    // This name becomes NDI__Studio__Cam_2_, which differs from the stored key in one character.
    EXPECT_EQ(media.find_media("NDI: Studio (Cam 2)"), nullptr);
    // File media, whose keys hold path characters, are not found this way.
    ASSERT_NE(media.open_media("/shows/b.pdf", false, false), nullptr);
    // Opened after b.pdf on purpose: the list below comes back sorted by name, not in order of
    // opening.
    ASSERT_NE(media.open_media("/shows/a.pdf", false, false), nullptr);
    EXPECT_EQ(media.find_media("/shows/a.pdf"), nullptr);

    // The probe now accepts any file name, yet both PDFs are still of kind 9, so the probe does
    // not override that choice.
    const auto pdfs = media.get_media_of_kind(9);
    ASSERT_EQ(pdfs.size(), 2u);
    EXPECT_EQ(static_cast<fake_media&>(*pdfs[0]).opened_name, "/shows/a.pdf");
    EXPECT_EQ(static_cast<fake_media&>(*pdfs[1]).opened_name, "/shows/b.pdf");
    EXPECT_TRUE(media.get_media_of_kind(3).empty());
}

TEST_F(MediaCache, DeletionErasesUnusedMediaAndKeepsItWhenSomethingFails) {
    kvn_globalmediacache& media = make_cache();
    // True means that nothing is left under the name, so a name that was never opened also counts
    // as success.
    EXPECT_TRUE(media.delete_media_if_not_used_by_clips("/never/opened.mov"));

    ASSERT_NE(media.open_media("/shows/unused.mov", false, false), nullptr);
    EXPECT_TRUE(media.delete_media_if_not_used_by_clips("/shows/unused.mov"));
    EXPECT_TRUE(media.copy_media_map().empty());
    // The map being empty only shows that the entry is gone; this shows that the object itself was
    // destroyed, and once.
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed /shows/unused.mov"), 1);

    // A failure on the way (here the folder question) answers false and
    // leaves the media open.
    (*config)->set_int("/media/general/", "check_and_ask_for_alternative_path", 1);
    // An empty answer is a cancelled choice, and the opening below still succeeds under the
    // original path.
    folder_chooser.answer = [](const wxString&, const wxString&) -> std::optional<wxString> { return {}; };
    ASSERT_NE(media.open_media("/gone/kept.mov", false, false), nullptr);
    // Swapped in only after the opening, so that the deletion is the call that meets the
    // exception.
    folder_chooser.answer = [](const wxString&, const wxString&) -> std::optional<wxString> {
        throw std::runtime_error("dialog failed");
    };
    log.clear();
    // The exception does not reach the caller: it turns into false and a log line.
    EXPECT_FALSE(media.delete_media_if_not_used_by_clips("/gone/kept.mov"));
    EXPECT_TRUE(logged_text("ERR in delete_media_if_not_used_by_clips"));
    EXPECT_EQ(media.copy_media_map().size(), 1u);
}

TEST_F(MediaCache, DeletionIsRefusedWhileClipsUseTheMedia) {
    kvn_globalmediacache& media = make_cache();
    kvn_cached_media* used = media.open_media("/shows/used.mov", false, false);
    ASSERT_NE(used, nullptr);
    kvn_test::default_clip_services services;
    kvn_clip first(services);
    kvn_clip second(services);
    // Declared after the clips, so on leaving the test the references go first, then the clips,
    // then the services.
    kvn_strong_ref first_owner(first);
    kvn_strong_ref second_owner(second);
    // Two users are needed to show that the media counts them: with one released, one remains and
    // deletion is still refused.
    for (kvn_clip* clip : {&first, &second}) used->set_user_active(true, kvn_wptr<kvn_clip>(clip));
    EXPECT_FALSE(media.delete_media_if_not_used_by_clips("/shows/used.mov"));
    used->set_user_active(false, kvn_wptr<kvn_clip>(&first));
    EXPECT_FALSE(media.delete_media_if_not_used_by_clips("/shows/used.mov"));
    used->set_user_active(false, kvn_wptr<kvn_clip>(&second));
    EXPECT_TRUE(media.delete_media_if_not_used_by_clips("/shows/used.mov"));
}

TEST_F(MediaCache, ReloadKeepsTheOldMediaForClipsThatStillHoldIt) {
    kvn_globalmediacache& media = make_cache();
    // Without this, reload_media() would hand back the media already open and nothing would be
    // replaced.
    next_media = [](fake_media& m) { m.reloadable = true; };
    kvn_cached_media* old = media.open_media("/shows/slide.pdf", false, false);
    ASSERT_NE(old, nullptr);
    kvn_test::default_clip_services services;
    kvn_clip other(services);
    kvn_strong_ref other_owner(other);
    // A mark by mark_user() is enough to keep a replaced media alive; the clip is not made an
    // active user here.
    old->mark_user(true, kvn_wptr<kvn_clip>(&other));

    kvn_cached_media* fresh = media.reload_media("/shows/slide.pdf");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    // The old media has left its place under the name but is kept in a separate list while a clip
    // holds it.
    EXPECT_EQ(media.replaced_media_count(), 1u);
    media.update();
    EXPECT_EQ(static_cast<fake_media*>(old)->opened_name, "/shows/slide.pdf");  // still alive
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed /shows/slide.pdf"), 0);

    old->mark_user(false, kvn_wptr<kvn_clip>(&other));
    // update() is where the replaced list is swept; the sweep above had to pass over the old media
    // because it was still marked.
    media.update();
    EXPECT_EQ(media.replaced_media_count(), 0u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed /shows/slide.pdf"), 1);
}

TEST_F(MediaCache, ReloadReopensOnlyKindsThatCanAndOnlyOnTheGuiThread) {
    kvn_globalmediacache& media = make_cache();
    EXPECT_EQ(media.reload_media("/never/opened.pdf"), nullptr);

    kvn_cached_media* movie = media.open_media("/shows/movie.mov", false, false);
    EXPECT_EQ(media.reload_media("/shows/movie.mov"), movie);
    // Still 1: for a media that can't reload, no second fake is even constructed.
    EXPECT_EQ(constructed, 1);

    next_media = [](fake_media& m) { m.reloadable = true; };
    kvn_cached_media* slide = media.open_media("/shows/slide.pdf", false, false);
    kvn_cached_media* fresh = media.reload_media("/shows/slide.pdf");
    EXPECT_NE(fresh, slide);
    // The movie, the first slide and its replacement make 3.
    EXPECT_EQ(constructed, 3);
    // Nobody held the old one: it is gone now.
    EXPECT_EQ(media.replaced_media_count(), 0u);
    // No update() has run in this test, so an unheld media is destroyed within the reload itself.
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed /shows/slide.pdf"), 1);

    // A failed reopen keeps the old media.
    next_media = [](fake_media& m) { m.opens = false; };
    EXPECT_EQ(media.reload_media("/shows/slide.pdf"), fresh);

    // SetUp forgets the GUI thread, so the reloads above ran with none recorded. From here this
    // thread is the GUI thread and the worker is not.
    kvn_shell::record_gui_thread();
    std::thread worker([&] { EXPECT_EQ(media.reload_media("/shows/slide.pdf"), nullptr); });
    worker.join();
}

TEST_F(MediaCache, UpdateRunsEveryMediasHousekeepingAndCollectionKeepsItsPace) {
    kvn_globalmediacache& media = make_cache();
    // The cast holds because the fixture's factory constructs only fake_media.
    auto* a = static_cast<fake_media*>(media.open_media("/shows/a.mov", false, false));
    auto* b = static_cast<fake_media*>(media.open_media("/shows/b.mov", false, false));
    media.update();
    EXPECT_EQ(a->housekeeping_runs, 1);
    EXPECT_EQ(b->housekeeping_runs, 1);

    // The collection runs at most once per 1000 ms of engine time; it must
    // not throw on either path.
    kvn_shell::set_engine_time(5000.0);
    EXPECT_NO_THROW(media.collect_garbage());
    // 999 ms after the last collection, just inside the 1000 ms pause.
    kvn_shell::set_engine_time(5999.0);
    EXPECT_NO_THROW(media.collect_garbage());
    // Engine time is not part of the fixture and TearDown doesn't reset it, so it would carry over
    // into later tests.
    kvn_shell::set_engine_time(0.0);
}

TEST_F(MediaCache, CollectionEvictsHeldFramesOfItsMediaBelowTheBudget) {
    (*config)->set(kvn_settings::memory_scheme, "fixed");
    (*config)->set(kvn_settings::memory_fixed_amount, 1);  // 1 MiB
    next_media = [](fake_media& made) {
        // Two stages: next_media runs at construction, on_open inside openVerifyInit, so the eight
        // frames are set up while the cache is opening the media.
        made.on_open = [](fake_media& opened) { opened.setup_frames(256, 256, 8, 40.0f, false); };
    };
    kvn_globalmediacache& media = make_cache();
    auto* movie = static_cast<fake_media*>(media.open_media("/shows/frames.mov", false, false));
    ASSERT_NE(movie, nullptr);
    // The totals below are read from the cache's own frame set, so they mean something only if the
    // movie's frames live in it.
    ASSERT_EQ(movie->get_heap_frame_set(), &media.get_heap_frame_set());
    const std::vector<char> frame(256 * 256 * 4, 'k');  // 256 KiB
    // 8 frames of 262144 bytes are 2097152 bytes, twice the budget.
    for (unsigned i = 0; i < 8; ++i) movie->get_cached_frame(i)->set_data(frame.data(), frame.size(), 0x80E1);

    int level = 0;
    double budget = 0.0;
    std::int64_t used = 0;
    media.apply_memory_budget(level, budget, used);
    EXPECT_DOUBLE_EQ(budget, 1048576.0);
    // A lower bound, since the usage may count more than these frames.
    EXPECT_GE(used, 8 * 262144);
    EXPECT_EQ(level, 4);

    kvn_shell::set_engine_time(5000.0);
    media.collect_garbage();
    // Four frames are exactly 1048576 bytes, equal to the budget and not below it, so a fifth
    // frame has to go and three stay.
    EXPECT_EQ(media.get_heap_frame_set().total(), 3 * 262144) << "evicted until below the budget";
    // Fills the evicted frames again, which puts the set back over the budget.
    for (unsigned i = 0; i < 8; ++i) movie->get_cached_frame(i)->set_data(frame.data(), frame.size(), 0x80E1);
    kvn_shell::set_engine_time(5999.0);
    media.collect_garbage();
    EXPECT_EQ(media.get_heap_frame_set().total(), 8 * 262144) << "within a second of the last collection";
    kvn_shell::set_engine_time(0.0);
}

TEST_F(MediaCache, DefaultClipAndAddedFilesFindTheirTarget) {
    int empty_clips = 0;
    std::pair<std::int32_t, std::int32_t> clip_position{0, 0};
    drop_targets.on_live_clip = [&](kvn_cached_media* media, std::int32_t x, std::int32_t y) {
        EXPECT_EQ(media, nullptr);
        ++empty_clips;
        clip_position = {x, y};
    };
    kvn_globalmediacache& media = make_cache();

    // With no setting written, a path relative to the working directory is the default.
    EXPECT_EQ(media.get_default_clip_path(), "./footage/22_WalkingMan_Outline_Loop_.avi");
    // The default file is missing here: one clip without media.
    media.open_default_clip(900, -1200);
    EXPECT_EQ(empty_clips, 1);
    // The position arrives unchanged, negative values included.
    EXPECT_EQ(clip_position, (std::pair<std::int32_t, std::int32_t>{900, -1200}));
    EXPECT_TRUE(drop_targets.dropped.empty());

    const std::filesystem::path clip = home->root() / "walk.avi";
    // The file has to exist on disk, or the clip without media would be made again.
    kvn_test::write_file(clip, "RIFF");
    (*config)->set_string("/windows/misc/", "defaultclip", clip.string());
    media.open_default_clip(-33, -33);
    ASSERT_EQ(drop_targets.dropped.size(), 1u);
    EXPECT_EQ(drop_targets.dropped[0], std::set<wxString>{wxString::FromUTF8(clip.string())});

    // Added files go to the drop targets, each once.
    wxArrayString names;
    // The repeated name stays in the array; it is the set given to drop_files() that merges it.
    for (const char* name : {"/b.mov", "/a.mov", "/b.mov"}) names.Add(name);
    media.add_files(names, -1, -1);
    // One more call for the whole array, not one for each name.
    ASSERT_EQ(drop_targets.dropped.size(), 2u);
    EXPECT_EQ(drop_targets.dropped[1], (std::set<wxString>{"/a.mov", "/b.mov"}));
    EXPECT_EQ(empty_clips, 1);
}

TEST_F(MediaCache, NameListChangesAreToldToTheDropTargets) {
    kvn_globalmediacache& media = make_cache();
    // Each of the two lists is announced once while the cache is constructed.
    EXPECT_EQ(drop_targets.list_changes, 2) << "the subtitle and rich text entries";
    media.open_media("/shows/clip.mov", false, false);
    EXPECT_EQ(drop_targets.list_changes, 3) << "a media the operator opened enters the name list";
    // The second argument marks the media as internal.
    media.open_media("/skin/media/audio/picture.png", true, false);
    EXPECT_EQ(drop_targets.list_changes, 3) << "an internal media enters no list";
}

}  // namespace

TEST_F(MediaCache, APictureFolderReloadsWhileTheCacheThreadsHoldStill) {
    kvn_globalmediacache& media = make_cache();
    factory.detect_image_sequence = [](const wxFileName&) { return true; };
    next_media = [this](fake_media& m) {
        m.reloadable = true;
        // Leaves a mark in the same list the threads write to, so the opening can be placed among
        // their events.
        m.on_open = [this](fake_media&) { events.push_back("folder opened"); };
    };
    kvn_cached_media* folder = media.open_media("/shows/shots/shot_0001.png", false, false);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->get_media_kind(), kvn_media_kind::picture_folder);
    // Removes the mark of the first opening, which at() would otherwise find instead of the
    // reload's.
    events.clear();
    EXPECT_NE(media.reload_media("/shows/shots/shot_0001.png"), folder);
    // Both held before the folder opens again and let go after the reload.
    const auto at = [this](const std::string& event) { return std::find(events.begin(), events.end(), event); };
    // Must come first: if the mark were missing, at() would give end() and the comparisons below
    // could pass without proving anything.
    ASSERT_NE(at("folder opened"), events.end());
    EXPECT_LT(at("compression pause"), at("folder opened")) << ::testing::PrintToString(events);
    EXPECT_LT(at("loader pause"), at("folder opened"));
    // at() finds the first match, so a distance of 2 puts the first compression resume second to
    // last, with only the loader's resume after it.
    EXPECT_EQ(events.end() - at("compression resume"), 2) << ::testing::PrintToString(events);
    EXPECT_EQ(events.back(), "loader resume");

    next_media = [](fake_media& m) { m.reloadable = true; };
    media.open_media("/shows/slide.pdf", false, false);
    events.clear();
    media.reload_media("/shows/slide.pdf");
    EXPECT_EQ(std::count(events.begin(), events.end(), "compression pause"), 0) << "other kinds reload as they run";
}
