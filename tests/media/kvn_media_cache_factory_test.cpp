// The media factory's kind rules and open_media: one factory run per file,
// replace, and every failure with its exact report.
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_translation.h"
#include "kvn_media_cache_fixture.h"

namespace fs = std::filesystem;
using namespace kvn_media_cache_test;

namespace {

// The first bytes of a PNG file: what a picture looks like inside.
const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// Runs names through the factory's kind rules and through open_media, with fakes in place of real
// decoders, dialogs and the compression queue. A test builds the cache with make_cache, may put a
// function in next_media to steer the fake an open creates, and then reads the returned pointer,
// the log, the event list and the construction count. Reports and questions tied to the GUI thread
// depend on record_gui_thread, which marks the calling thread, so tests call it before the open
// they check.
class MediaFactory : public media_cache_test {
protected:
    // Only builds the path; a test that needs real files has to create the folder first.
    fs::path folder() const { return home->root() / "media"; }
    wxString path_of(const std::string& name) const { return wxString::FromUTF8((folder() / name).string()); }
};

TEST_F(MediaFactory, KindRulesOverNamesAndFiles) {
    fs::create_directories(folder());
    kvn_test::write_file(folder() / "photo.dat", png_signature);    // a picture under a foreign extension
    kvn_test::write_file(folder() / "movie.png", "not a picture");  // the name decides first
    kvn_test::write_file(folder() / "clip.mov", "moov");
    fs::create_directories(folder() / "stills.png");
    // Opening a pipe for reading normally blocks until a writer appears, so a probe that touched
    // this one could hang.
    ASSERT_EQ(mkfifo((folder() / "pipe.mov").c_str(), 0600), 0);

    // Both probes share this counter, so a zero later shows that neither was called.
    int probes = 0;
    // It answers by name alone. loop_hap.mov would satisfy the FFmpeg probe too, and its expected
    // 8 shows that this probe is asked first.
    factory.hap_probe = [&](const wxFileName& file) {
        ++probes;
        return file.GetName().Contains("hap");
    };
    factory.ffmpeg_can_open = [&](const wxFileName& file) {
        ++probes;
        return file.GetExt() == "mov";
    };
    struct rule_case {
        wxString name;
        int kind;
    };
    // A result of 10 means no rule matched. Extensions match in any case, and contents do not make
    // a picture: photo.dat holds PNG bytes and still gives 10, while movie.png holds text and
    // gives 2. Most of these files do not exist, which does not stop the rules or the probes.
    const rule_case cases[] = {
        {"", 10},
        {path_of("shot.png"), 2},
        {path_of("SHOT.JPG"), 2},
        {path_of("movie.png"), 2},
        {path_of("photo.dat"), 10},
        {path_of("Song.KVNTEXT"), 6},
        {path_of("(kvn_text)song"), 6},
        {path_of("(KVN_TEXT)song"), 10},  // the prefix is case-sensitive
        {path_of("doc.KvnRichText"), 7},
        {path_of("(kvn_richtext)note"), 7},
        {path_of("(KVN_RICHTEXT)note"), 10},
        {path_of("intro.SWF"), 3},
        {path_of("paper.Pdf"), 9},
        {path_of("loop_hap.mov"), 8},
        {path_of("clip.mov"), 5},
        {path_of("clip.MOV"), 10},  // the fake FFmpeg probe knows only "mov"
    };
    for (const rule_case& c : cases) EXPECT_EQ(factory.kind_for_file(wxFileName(c.name)), c.kind) << c.name;

    // Existing names that are no regular file are not probed.
    probes = 0;
    // stills.png would be kind 2 by its extension, so the check for a regular file has to come
    // before the name rules.
    for (const char* name : {"pipe.mov", "stills.png"})
        EXPECT_EQ(factory.kind_for_file(wxFileName(path_of(name))), 10) << name;
    // A character device exists but is no regular file either.
    EXPECT_EQ(factory.kind_for_file(wxFileName("/dev/null")), 10);
    EXPECT_EQ(probes, 0);
}

TEST_F(MediaFactory, OpensEachFileOnceAndReplaceBuildsAnew) {
    kvn_globalmediacache& media = make_cache();
    // The word null, in any letter case, asks for no media and ends before anything is
    // constructed.
    EXPECT_EQ(media.open_media("null", false, false), nullptr);
    EXPECT_EQ(media.open_media("NuLL", false, false), nullptr);
    EXPECT_EQ(constructed, 0);

    const wxString clip = path_of("clip.mov");
    // The second argument marks the media as internal, the third asks to replace one that is
    // already open.
    kvn_cached_media* first = media.open_media(clip, false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(media.open_media(clip, false, false), first);
    EXPECT_EQ(constructed, 1);
    // The fake noted the opening flag during its own open; the flag must be down again once
    // open_media returns.
    EXPECT_TRUE(last_made->opening_seen);
    EXPECT_FALSE(first->is_opening());
    EXPECT_EQ(media.get_media_names(), wxArrayString(1, &clip));

    kvn_cached_media* second = media.open_media(clip, false, true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(constructed, 2);
    // A plain open after the replacement finds the new media, so the map entry was exchanged.
    EXPECT_EQ(media.open_media(clip, false, false), second);
    EXPECT_EQ(media.get_media_names().size(), 1u);  // a replacing open adds no name

    // Internal media get the flag and stay out of the name list.
    kvn_cached_media* skin = media.open_media(path_of("skin.png"), true, false);
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->is_internal());
    EXPECT_EQ(media.get_media_names().size(), 1u);
}

TEST_F(MediaFactory, NameListIsSortedByLowerCaseFileName) {
    kvn_globalmediacache& media = make_cache();
    // The names tell the sort rules apart. Sorting by full path would give apple, Zebra, Mango,
    // and a case-sensitive sort by file name would give Mango, Zebra, apple; lower-case file names
    // give apple, Mango, Zebra.
    for (const char* name : {"b/Zebra.mov", "a/zoo/apple.mov", "c/Mango.mov"})
        media.open_media(path_of(name), false, false);
    const wxArrayString& names = media.get_media_names();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(wxFileName(names[0]).GetName(), "apple");
    EXPECT_EQ(wxFileName(names[1]).GetName(), "Mango");
    EXPECT_EQ(wxFileName(names[2]).GetName(), "Zebra");
}

TEST_F(MediaFactory, EveryFailureHasItsReport) {
    kvn_globalmediacache& media = make_cache();
    // Unknown media are reported on the GUI thread alone, so this thread has to be recorded for
    // the ME021 case.
    kvn_shell::record_gui_thread();
    // The prefix is registered in its sanitized form because the name in the table is sanitized as
    // well; a match makes the failed open silent.
    register_live_source_prefix(sanitize_live_device_name("NDI:"));
    struct failure_case {
        const char* what;
        wxString name;
        std::function<void(fake_media&)> steer;
        std::string report;  // empty: nothing reported
    };
    const wxString broken = path_of("broken.mov");
    const wxString silent = path_of("silent.mov");
    const wxString percent = path_of("100%s%d.mov");
    const wxString throws = path_of("throws.mov");
    const wxString notes = path_of("notes.xyz");
    fs::create_directories(folder());
    // The file has to exist, or the open would report a missing file instead of an unknown media.
    kvn_test::write_file(folder() / "notes.xyz", "text");
    const failure_case cases[] = {
        {"climbing missing file", "../gone/x.png", {}, "ME009: File does not exist\n../gone/x.png"},
        {"unknown media", notes, {}, "ME021: Unknown media " + notes.utf8_string()},
        {"live source name", "NDI__Studio__Cam_1_", {}, ""},
        {"kind's own reason", broken,
         [](fake_media& m) {
             // A refusing kind that leaves text in error_text has it quoted after the blank line;
             // with no text, ME016 takes that place.
             m.opens = false;
             m.error_text = "ME010: bad header";
         },
         "Cannot open " + broken.utf8_string() + "\n\nME010: bad header"},
        {"no reason", silent, [](fake_media& m) { m.opens = false; },
         "Cannot open " + silent.utf8_string() + "\n\nME016: Unknown media or unknown error"},
        {"name with percent signs", percent, [](fake_media& m) { m.opens = false; },
         "Cannot open " + percent.utf8_string() + "\n\nME016: Unknown media or unknown error"},
        {"exception while opening", throws,
         [](fake_media& m) { m.on_open = [](fake_media&) { throw std::runtime_error("decoder died"); }; },
         "Error opening " + throws.utf8_string() + "\nNo media handler"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Set anew for each case, even to an empty function, so the steering of the case before
        // does not carry over.
        next_media = c.steer;
        EXPECT_EQ(media.open_media(c.name, false, false), nullptr);
        if (c.report.empty()) {
            EXPECT_TRUE(logged().empty()) << (logged().empty() ? "" : logged()[0]);
        } else {
            // Joins the lines so that a wrong count shows everything that was logged.
            std::string all;
            for (const std::string& line : logged()) all += line + "|";
            ASSERT_EQ(logged().size(), 1u) << all;
            EXPECT_NE(logged()[0].find(c.report), std::string::npos) << logged()[0];
        }
    }
    // No failed open may leave an entry behind, or a later open of the same name would find it.
    EXPECT_TRUE(media.copy_media_map().empty());
    EXPECT_TRUE(media.get_media_names().empty());

    // A kind that has not landed fails through the normal report.
    factory.register_constructor(9, {});
    log.clear();
    // The extension still selects kind 9, but its constructor is now empty, so no media is made
    // and the general reason is given.
    EXPECT_EQ(media.open_media(path_of("paper.pdf"), false, false), nullptr);
    EXPECT_TRUE(
        logged_text("Cannot open " + path_of("paper.pdf").utf8_string() + "\n\nME016: Unknown media or unknown error"));
}

TEST_F(MediaFactory, UnknownMediaIsReportedOnlyOnTheGuiThread) {
    kvn_globalmediacache& media = make_cache();
    kvn_shell::record_gui_thread();
    fs::create_directories(folder());
    // Both files exist, so the only difference between the two opens is the thread they run on.
    for (const char* name : {"elsewhere.xyz", "here.xyz"}) kvn_test::write_file(folder() / name, "text");
    std::thread worker([&] { EXPECT_EQ(media.open_media(path_of("elsewhere.xyz"), false, false), nullptr); });
    // The worker must be finished before the log is read.
    worker.join();
    EXPECT_FALSE(logged_text("ME021"));
    EXPECT_EQ(media.open_media(path_of("here.xyz"), false, false), nullptr);
    EXPECT_TRUE(logged_text("ME021: Unknown media " + path_of("here.xyz").utf8_string()));
}

// A name whose file is missing (a movie named relative to a folder it is
// not in) says so with its full path, in the log and in the status field,
// not that it is no media.
TEST_F(MediaFactory, AMissingFileIsReportedWithItsFullPathInTheLogAndTheStatusField) {
    kvn_globalmediacache& media = make_cache();
    kvn_shell::record_gui_thread();
    // A reference, so it follows both the new status texts and the clearing further down.
    const std::vector<wxString>& status = drop_targets.statuses;
    const wxString missing = path_of("shows/demo.mp4");
    EXPECT_EQ(media.open_media(missing, false, false), nullptr);
    EXPECT_TRUE(logged_text("ME009: File does not exist\n" + missing.utf8_string()));
    EXPECT_FALSE(logged_text("ME021"));
    ASSERT_EQ(status.size(), 1u);
    // The status field gets a space where the log has a line break.
    EXPECT_EQ(status[0], "ME009: File does not exist " + missing);
    // The name is turned down before any media is built.
    EXPECT_EQ(constructed, 0);

    // A folder with a media's extension is no missing file.
    fs::create_directories(folder() / "stills.png.d" / "x.mov");
    drop_targets.statuses.clear();
    // x.mov is a folder here, so the path exists and the missing-file text would be wrong.
    EXPECT_EQ(media.open_media(path_of("stills.png.d/x.mov"), false, false), nullptr);
    EXPECT_TRUE(status.empty());
}

TEST_F(MediaFactory, SubtitleAndRichTextRequests) {
    kvn_globalmediacache& media = make_cache();
    // The translated menu text is itself the request, so it goes through translate here to match
    // in any language.
    kvn_cached_media* subtitle = media.open_media(translate("New Subtitle"), false, false);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->get_media_kind(), 6);

    log.clear();
    // This text is not a request of its own and is treated as an ordinary name that fits no kind.
    EXPECT_EQ(media.open_media(translate("Edit Subtitle"), false, false), nullptr);
    EXPECT_TRUE(logged_text("ME021: Unknown media " + translate("Edit Subtitle").utf8_string()));

    wxString answer = "(kvn_richtext)1";
    // Captures answer by reference, so changing the variable below changes what the editor returns
    // next.
    factory.open_richtext_editor = [&](kvn_cached_media&, const wxString&) { return answer; };
    kvn_cached_media* rich = media.open_media(translate("New Richtext"), false, false);
    ASSERT_NE(rich, nullptr);
    // The name returned by the editor, not the menu text, is what gets opened and becomes the key
    // in the map.
    EXPECT_EQ(static_cast<fake_media*>(rich)->opened_name, "(kvn_richtext)1");
    EXPECT_EQ(media.copy_media_map().count("(kvn_richtext)1"), 1u);

    // This answer means that no text was made: the open returns null and logs nothing.
    answer = "(kvn_no_richtext)";
    log.clear();
    // Earlier steps may have destroyed unnamed media already, so the later check compares with
    // this count and expects exactly one more.
    const int destroyed_before = static_cast<int>(std::count(events.begin(), events.end(), "media destroyed "));
    EXPECT_EQ(media.open_media(translate("New Richtext Do Not Show Dialog"), false, false), nullptr);
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "media destroyed "), destroyed_before + 1);
}

TEST_F(MediaFactory, QueuedCompressionWorkIsDroppedAfterAFailedOpen) {
    kvn_globalmediacache& media = make_cache();
    ASSERT_NE(compression, nullptr);
    next_media = [this](fake_media& m) {
        m.opens = false;
        m.on_open = [this](fake_media& opening) {
            // A kind queues frames while it opens; the opening flag holds
            // them back.
            EXPECT_TRUE(opening.is_opening());
            // The queue holds a bare pointer to a media that the failed open will discard, so an
            // entry left behind would dangle.
            compression->queued.push_back(&opening);
        };
    };
    EXPECT_EQ(media.open_media(path_of("half.mov"), false, false), nullptr);
    EXPECT_TRUE(compression->queued.empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "compression dropped work"), 1);
}

TEST_F(MediaFactory, OneQuestionPerMissingFolder) {
    const fs::path moved = home->root() / "moved";
    fs::create_directories(moved);
    // These files exist only in the moved folder; the folder named gone is not created.
    for (const char* name : {"a.png", "b.png"}) kvn_test::write_file(moved / name, png_signature);
    (*config)->set_int("/media/general/", "check_and_ask_for_alternative_path", 1);
    int questions = 0;
    wxString title;
    folder_chooser.answer = [&](const wxString& asked, const wxString&) -> std::optional<wxString> {
        ++questions;
        title = asked;
        return wxString::FromUTF8(moved.string());
    };
    kvn_globalmediacache& media = make_cache();
    const wxString gone = path_of("gone");
    kvn_cached_media* a = media.open_media(gone + "/a.png", false, false);
    kvn_cached_media* b = media.open_media(gone + "/b.png", false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The folder chosen for a.png is remembered for its missing folder, so b.png is found there
    // without a second question.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(title, translate("Replacement path for") + " a.png");
    EXPECT_EQ(static_cast<fake_media*>(b)->opened_name, wxString::FromUTF8((moved / "b.png").string()));

    // A file the chosen folder lacks is asked for again and stays missing.
    EXPECT_NE(media.open_media(gone + "/c.png", false, false), nullptr);  // the fake opens anything
    // c.png is in neither folder, so the remembered choice does not help and the chooser is called
    // once more.
    EXPECT_EQ(questions, 2);

    // Off the GUI thread nobody is asked.
    kvn_shell::record_gui_thread();
    std::thread worker([&] {
        // The path is a local variable because the call may rewrite it with the replacement.
        wxString path = path_of("elsewhere") + "/d.png";
        EXPECT_FALSE(media.check_and_ask_for_alternative_path(path));
    });
    worker.join();
    // Still 2: the worker's call returned false without reaching the chooser.
    EXPECT_EQ(questions, 2);
}

}  // namespace
