// Numbered pictures as one sequence: which files of a folder join a
// picture's sequence, when a dropped picture opens as a sequence, the one
// question per folder and its stored answer, and the frame rate choices.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "media/kvn_image_sequence.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace fs = std::filesystem;

namespace {

// Message boxes answered with a set button, counted and remembered.
class counting_dialogs : public kvn_modal_dialogs {
public:
    // The detection under test asks through a message box, so the file dialog and the text entry
    // below give back empty answers and leave the box counter alone.
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request&) override { return {}; }
    // Both ways to a message box end here, called directly or through show_modal_dialog, so boxes
    // counts each question once. The last_ fields hold just the newest question.
    int show_message_box(wxWindow*, const wxString& message, const wxString& caption, long style,
                         const wxPoint&) override {
        ++boxes;
        last_message = message;
        last_caption = caption;
        last_style = style;
        return answer;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    // A message box built as a dialog object is not shown. Its text, caption and style go to
    // show_message_box, which supplies the set answer. Other dialogs count as cancelled, so no
    // test blocks in a modal loop.
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        return wxID_CANCEL;
    }

    // Yes is the default, so a detection that returns false while this stands did not get its
    // result from a box.
    int answer = wxID_YES;
    int boxes = 0;
    wxString last_message;
    wxString last_caption;
    long last_style = 0;
};

// Each test gets a throw-away home, a scratch configuration bound to the reporter, and the fake
// dialogs. The tests create picture files with touch, address them with file, and read what
// detection stored with stored_answer.
class ImageSequence : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves home and config null, which TearDown has to allow for.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        home = std::make_unique<kvn_test::temp_home>();
        config = std::make_unique<kvn_test::scratch_config>();
        bind_report_settings(**config);  // message boxes follow its switch
        // Whatever thread was recorded before is dropped first, so the thread running this test is
        // the GUI thread. Detection asks on that thread only, which the worker case below relies
        // on.
        kvn_shell::forget_gui_thread();
        kvn_shell::record_gui_thread();
        (*config)->set(kvn_settings::stability_open_error_message_boxes, true);
    }
    void TearDown() override {
        // googletest calls TearDown after a skipped SetUp too, so config may be null. The
        // unbinding comes before the reset because the reporter would otherwise keep a store that
        // no longer exists.
        if (config) unbind_report_settings(**config);  // the reporter keeps its repeat record in a bound store
        config.reset();
        kvn_shell::forget_gui_thread();
    }

    fs::path folder(const std::string& name = "shots") const { return home->root() / name; }
    // Empty files stand for pictures: finding a sequence reads no pixels.
    void touch(const std::vector<std::string>& names, const std::string& in = "shots") const {
        fs::create_directories(folder(in));
        // Names are UTF-8 bytes here and in file(), so a name such as the umlaut one leads to the
        // same file on both sides.
        for (const std::string& name : names) kvn_test::write_file(folder(in) / fs::u8path(name), "");
    }
    wxFileName file(const std::string& name, const std::string& in = "shots") const {
        return wxFileName(wxString::FromUTF8((folder(in) / fs::u8path(name)).string()));
    }
    // The collected names (without folder), sorted.
    std::vector<std::string> collected(const std::string& name, int& places) const {
        // The sort compares bytes, so capitals come first: A_0003.PNG stands before a_0001.png in
        // the expected lists. The digit count goes out through places.
        wxArrayString found;
        places = collect_sequence_files(file(name), found);
        std::vector<std::string> names;
        for (const wxString& path : found) names.push_back(wxFileName(path).GetFullName().utf8_string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The section depends on the folder alone, so x.png need not exist. "unknown" is the fallback
    // given here and means that no answer is stored.
    std::string stored_answer(const std::string& in = "shots") const {
        return (*config)->get_string(image_sequence_folder_section(file("x.png", in)), "internal_externalcodec",
                                     "unknown");
    }

    std::unique_ptr<kvn_test::temp_home> home;
    std::unique_ptr<kvn_test::scratch_config> config;
    counting_dialogs dialogs;
};

using names = std::vector<std::string>;

// The digits at the end of the name become that many free characters. a_0002.png has four, so
// a_00x1.png fits as well, while a_001.png with three and a_00001.png with five each form a
// sequence of their own. A name without final digits, such as logo.png, collects nothing, not even
// itself.
TEST_F(ImageSequence, CollectsSameFolderNameDigitCountAndExtensionWithoutRegardToCase) {
    touch({"a_0001.png", "a_0002.png", "A_0003.PNG", "a_00x1.png", "a_001.png", "a_00001.png", "a_0004.jpg",
           "b_0001.png", "a_0005.png.bak", "0001.png", "0002.png", "logo.png", "x_01.tif"});
    fs::create_directories(folder() / "a_0006.png");  // a folder is no picture
    touch({"a_0007.png"}, "shots/sub");               // nor is a picture in a sub-folder

    struct collect_case {
        std::string name;
        int places;
        names expected;
    };
    const collect_case cases[] = {
        {"a_0002.png", 4, {"A_0003.PNG", "a_0001.png", "a_0002.png", "a_00x1.png"}},
        {"A_0003.PNG", 4, {"A_0003.PNG", "a_0001.png", "a_0002.png", "a_00x1.png"}},
        {"a_001.png", 3, {"a_001.png"}},
        {"a_00001.png", 5, {"a_00001.png"}},
        // A name of digits only: every four-character name joins.
        {"0001.png", 4, {"0001.png", "0002.png", "logo.png"}},
        {"logo.png", 0, {}},
        {"x_01.tif", 2, {"x_01.tif"}},
    };
    for (const collect_case& c : cases) {
        // The count starts at -1 so that a call that never sets it cannot pass for the 0 expected
        // of logo.png.
        int places = -1;
        EXPECT_EQ(collected(c.name, places), c.expected) << c.name;
        EXPECT_EQ(places, c.places) << c.name;
    }
}

TEST_F(ImageSequence, WildcardCharactersInTheNameMatchOnlyThemselves) {
    touch({"sh*t_0001.png", "sh*t_0002.png", "shoot_0001.png", "q?_0001.png", "qx_0001.png", "r[ab]_0001.png",
           "ra_0001.png", "r[ab]_0002.png"});
    struct literal_case {
        std::string name;
        names expected;
    };
    const literal_case cases[] = {
        {"sh*t_0001.png", {"sh*t_0001.png", "sh*t_0002.png"}},
        {"q?_0001.png", {"q?_0001.png"}},
        {"r[ab]_0002.png", {"r[ab]_0001.png", "r[ab]_0002.png"}},
        {"shoot_0001.png", {"shoot_0001.png"}},
    };
    for (const literal_case& c : cases) {
        int places = 0;
        EXPECT_EQ(collected(c.name, places), c.expected) << c.name;
    }
}

TEST_F(ImageSequence, DetectsThreePicturesAsksOnceAndKeepsTheAnswer) {
    touch({"a_0001.png", "a_0002.png", "a_0003.png"});
    touch({"b_0001.png", "b_0002.png"}, "pair");
    touch({"logo1.png", "logo2.png", "logo3.png", "logo.png"}, "logos");

    EXPECT_FALSE(detect_image_sequence(**config, file("b_0001.png", "pair"), dialogs));  // two files: a still picture
    // The folder holds three numbered logos, but the dropped name itself has no digits, so it
    // stays a still picture.
    EXPECT_FALSE(detect_image_sequence(**config, file("logo.png", "logos"), dialogs));
    EXPECT_EQ(dialogs.boxes, 0);

    EXPECT_TRUE(detect_image_sequence(**config, file("a_0002.png"), dialogs));
    EXPECT_EQ(dialogs.boxes, 1);
    EXPECT_EQ(dialogs.last_caption, "Image Sequence detected");
    // Each digit of the number is shown as an X, so a_0002.png, with four digits, reads
    // a_XXXX.png.
    EXPECT_EQ(dialogs.last_message,
              "Image Sequence of 3 images found: a_XXXX.png\nDo You want to import this as a sequence?");
    // The mask checks that these flags are all present and lets the box carry others.
    EXPECT_EQ(dialogs.last_style & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
    EXPECT_EQ(stored_answer(), "read_as_img_sequence");
    const std::string section = image_sequence_folder_section(file("a_0001.png"));
    EXPECT_EQ(section, "/media/mediafilesettings/" + sanitize_config_key(folder().string()));
    EXPECT_EQ((*config)->get_string(section, "filename", ""), folder().string());

    // Any picture of the folder finds the kept answer.
    EXPECT_TRUE(detect_image_sequence(**config, file("a_0003.png"), dialogs));
    EXPECT_EQ(dialogs.boxes, 1);

    // The other folder has no answer yet, so logo2.png raises the count from 1 to 2. The No is
    // stored too, and logo3.png then opens as a picture with the count still at 2.
    dialogs.answer = wxID_NO;
    EXPECT_FALSE(detect_image_sequence(**config, file("logo2.png", "logos"), dialogs));
    EXPECT_EQ(stored_answer("logos"), "read_as_pic");
    EXPECT_FALSE(detect_image_sequence(**config, file("logo3.png", "logos"), dialogs));
    EXPECT_EQ(dialogs.boxes, 2);
}

TEST_F(ImageSequence, SettingsNamesAndThreadsThatDecideWithoutAsking) {
    touch({"a_0001.png", "a_0002.png", "a_0003.png"});
    touch({"\xC3\xA4_0001.png", "\xC3\xA4_0002.png", "\xC3\xA4_0003.png"}, "umlaut");
    touch({"c_0001.png", "c_0002.png", "c_0003.png"}, "thread");

    // The bytes C3 A4 are the letter ä in UTF-8. Three such pictures still open as stills, and the
    // box count checked further down shows that nobody was asked.
    EXPECT_FALSE(detect_image_sequence(**config, file("\xC3\xA4_0001.png", "umlaut"), dialogs));

    (*config)->set(kvn_settings::media_imagesequences_open, false);
    EXPECT_FALSE(detect_image_sequence(**config, file("a_0001.png"), dialogs));
    (*config)->set(kvn_settings::media_imagesequences_open, true);

    {
        kvn_test::log_recorder log;
        (*config)->set(kvn_settings::io_translate_active_to_fixture_mode, true);
        EXPECT_FALSE(detect_image_sequence(**config, file("a_0001.png"), dialogs));
        (*config)->set(kvn_settings::io_translate_active_to_fixture_mode, false);
        const std::vector<std::string> infos = log.texts(wxLOG_Message);
        EXPECT_NE(std::find(infos.begin(), infos.end(),
                            "ME024: Please do not use image sequences in fixture mode. Use e.g. HAP"),
                  infos.end());
    }
    EXPECT_EQ(dialogs.boxes, 0);

    // Off the GUI thread an undecided folder is a sequence, and stays undecided.
    bool answer = false;
    // The join comes before answer is read, so the plain bool needs no lock.
    std::thread worker([&] { answer = detect_image_sequence(**config, file("c_0001.png", "thread"), dialogs); });
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(stored_answer("thread"), "unknown");

    // A sequence cached before opens as one without asking, even with one picture.
    touch({"d_0001.png"}, "cached");
    const wxFileName cached = file("d_0001.png", "cached");
    // An existing cache folder of the picture folder kind is enough. It is created empty, and the
    // single picture would otherwise fall short of the three a sequence needs.
    fs::create_directories(
        kvn_cached_media::get_cache_folder(**config, cached, kvn_media_kind::picture_folder).GetPath().utf8_string());
    EXPECT_TRUE(detect_image_sequence(**config, cached, dialogs));
    EXPECT_EQ(dialogs.boxes, 0);

    // Message boxes switched off: the question answers yes at once.
    (*config)->set(kvn_settings::stability_open_error_message_boxes, false);
    // The two refusals above stored nothing for this folder, otherwise this call would return
    // false. The automatic yes, unlike the worker's, is kept as the folder's answer.
    EXPECT_TRUE(detect_image_sequence(**config, file("a_0001.png"), dialogs));
    EXPECT_EQ(dialogs.boxes, 0);
    EXPECT_EQ(stored_answer(), "read_as_img_sequence");
}

// Presses keys in the box titled "Image Sequence detected" once it shows,
// from a thread of its own while the GUI thread waits in the box. Only a
// shown box counts: the window of the box before may linger unmapped. Should
// the keys not end it, the box is ended with Cancel so the test fails
// rather than waits.
class box_presser {
public:
    explicit box_presser(std::string keys)
        : thread_([keys = std::move(keys), this] {
              // The time limit of 10 s ends the wait if no box appears. The keys go into a shell
              // command unquoted, so they must be plain xdotool key names such as Return or alt+n.
              const std::string command =
                  "timeout 10 xdotool search --sync --onlyvisible --limit 1 --name '^Kovanta: Image Sequence "
                  "detected$' "
                  "windowfocus --sync "
                  "sleep 0.3 key --delay 100 " +
                  keys + " >/dev/null 2>&1";
              pressed_ = std::system(command.c_str()) == 0;
              // The box gets a second to close before the next search, which succeeds only while
              // it is still visible.
              std::this_thread::sleep_for(std::chrono::seconds(1));
              const bool still_shown = std::system(
                                           "xdotool search --onlyvisible --name "
                                           "'^Kovanta: Image Sequence detected$' >/dev/null 2>&1") == 0;
              if (!pressed_ || still_shown) ended_by_test_ = true;
              if (!ended_by_test_) return;
              // Windows may be touched only on the GUI thread, so the closing is queued there and
              // runs inside the box's own modal loop. The lambda captures nothing and may
              // therefore run after the presser is gone.
              wxTheApp->CallAfter([] {
                  for (wxWindow* window : wxTopLevelWindows) {
                      auto* dialog = dynamic_cast<wxDialog*>(window);
                      if (dialog && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
                  }
              });
          }) {}
    // Destroying a thread that was not joined ends the program, so this covers a test that leaves
    // before finish().
    ~box_presser() {
        if (thread_.joinable()) thread_.join();
    }
    // Whether the keys were pressed and ended the box.
    bool finish() {
        // Joining first makes both flags final before they are read. A second call would throw, as
        // the thread is no longer joinable.
        thread_.join();
        return pressed_ && !ended_by_test_;
    }

private:
    bool pressed_ = false;
    bool ended_by_test_ = false;
    // Declared last on purpose: members are built in this order, and the thread writes the two
    // flags as soon as it starts.
    std::thread thread_;
};

TEST_F(ImageSequence, QuestionBoxOnTheDisplayAnsweredByKeys) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) FAIL() << "xdotool is missing (scripts/setup.sh)";
    touch({"a_0001.png", "a_0002.png", "a_0003.png"}, "yes");
    touch({"b_0001.png", "b_0002.png", "b_0003.png"}, "no");
    kvn_toolkit_dialogs toolkit;
    struct key_case {
        std::string in;
        std::string name;
        std::string keys;
        bool sequence;
        std::string stored;
    };
    // Each case has its own folder, since a stored answer from the first would keep the second box
    // from showing. Return takes the default button, which is Yes.
    const key_case cases[] = {
        {"yes", "a_0002.png", "Return", true, "read_as_img_sequence"},
        {"no", "b_0001.png", "alt+n", false, "read_as_pic"},
    };
    for (const key_case& c : cases) {
        // The presser must run before detection starts, because that call blocks in the box until
        // a key ends it.
        box_presser presser(c.keys);
        const bool sequence = detect_image_sequence(**config, file(c.name, c.in), toolkit);
        EXPECT_TRUE(presser.finish()) << "no box to press " << c.keys << " in";
        EXPECT_EQ(sequence, c.sequence) << c.keys;
        EXPECT_EQ(stored_answer(c.in), c.stored) << c.keys;
    }
}

TEST_F(ImageSequence, FrameRateChoices) {
    // Durations are milliseconds for one picture: choice 0 gives 40, which is 25 pictures a
    // second, and choice 5 gives 10, which is 100. The values 6 and -1, just past either end, give
    // no duration.
    const std::pair<int, std::optional<float>> cases[] = {
        {0, 40.0f},           {1, 1000.0f / 30.0f}, {2, 20.0f},        {3, 1000.0f / 60.0f},
        {4, 1000.0f / 75.0f}, {5, 10.0f},           {6, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [choice, duration] : cases) EXPECT_EQ(sequence_frame_duration(choice), duration) << choice;
}

}  // namespace
