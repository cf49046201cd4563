// The settings panel over media the media cache opens: the information
// lines of a 1920 x 1080, 25 fps movie with stereo AAC agree with ffprobe;
// a live name that cannot be opened and the rich-text choices end with the
// cache's refusal; "Reload media" takes the picture the cache opens anew.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "media/kvn_moviemedia_fixture.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_textbutton.h"

namespace {

using namespace kvn_moviemedia_test;

// 1 s of 1920 x 1080 at 25 fps with 48 kHz stereo AAC, and a picture.
void panel_movie_make(const fs::path& folder) {
    // One second at 25 fps gives the frame count that the length line is compared with. The sine
    // source is mono, so "-ac 2" is what makes the sound track stereo.
    kvn_ffmpeg_test::run_program({"ffmpeg",       "-nostdin",
                                  "-hide_banner", "-loglevel",
                                  "error",        "-y",
                                  "-f",           "lavfi",
                                  "-i",           "testsrc2=size=1920x1080:rate=25:duration=1",
                                  "-f",           "lavfi",
                                  "-i",           "sine=frequency=440:sample_rate=48000:duration=1",
                                  "-c:v",         "libx264",
                                  "-preset",      "ultrafast",
                                  "-pix_fmt",     "yuv420p",
                                  "-c:a",         "aac",
                                  "-ac",          "2",
                                  "-shortest",    (folder / "full_hd.mp4").string()});
    // The picture is made after the movie, and still.png is the name panel_movie_folder passes to
    // shared_media_folder along with this function.
    kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "color=blue:size=40x30", "-frames:v", "1", (folder / "still.png").string()});
}

fs::path panel_movie_folder() {
    // A function-local static, so shared_media_folder is called once per test process and later
    // calls return the same path.
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_clip_panel_media_v1", "still.png", panel_movie_make);
    return folder;
}

// ffprobe's values of one stream by key.
std::map<std::string, std::string> panel_probe(const fs::path& file, const char* stream, const char* entries) {
    // "-count_frames" makes ffprobe read the whole stream and fill in nb_read_frames. The default
    // writer without wrappers prints one key=value pair per line, which the loop below relies on.
    const std::string text =
        kvn_ffmpeg_test::run_program({"ffprobe", "-v", "error", "-count_frames", "-select_streams", stream,
                                      "-show_entries", entries, "-of", "default=noprint_wrappers=1", file.string()},
                                     true);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first "=", so a value that contains one stays whole. Lines without "=" are
        // skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// Services whose media cache is the test's.
class panel_movie_services : public kvn_test::clip_fake_services {
public:
    // Null until SetUp stores the cache, so a clip that uses these services has to be made after
    // that.
    kvn_globalmediacache* media_cache() override { return cache; }
    kvn_globalmediacache* cache = nullptr;
};

// A choice (kind 1) notification with that index.
t_widget_notification panel_choice(std::int32_t index) {
    // The index travels in the float field id, which holds small whole numbers exactly. It names
    // the control that was used, not the entry chosen in it.
    t_widget_notification notification;
    notification.id = static_cast<float>(index);
    notification.kind = 1.0f;
    return notification;
}

// Adds a main frame and an ImGui context to the movie fixture, and builds its clips on services
// that return the fixture's own cache.
class ClipSettingsMovie : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before the cache is used.
        if (IsSkipped() || HasFatalFailure()) return;
        panel_services.cache = cache.get();
        // The panel's widgets size their text by the screen.
        frame_scope = std::make_unique<kvn_test::main_frame_scope>();
        imgui = std::make_unique<kvn_test::imgui_test_context>(1200.0f, 900.0f);
    }
    void TearDown() override {
        // The ImGui context goes first, then the base fixture cleans up, and the main frame is
        // released last, so it still exists during that cleanup. After an early return from SetUp
        // both pointers are null, and resetting them does nothing.
        imgui.reset();
        movie_media_test::TearDown();
        frame_scope.reset();
    }
    std::vector<std::string> lines_of(const kvn_clip& clip) const {
        std::vector<std::string> lines;
        for (const auto& holder : clip.get_media_info_lines()) lines.push_back(holder->get_text().utf8_string());
        return lines;
    }
    void draw(kvn_clip& clip) {
        // The position (-1, -1) keeps the pointer off every widget and the button is up, so this
        // draw triggers no hover or click.
        imgui->frame(-1.0f, -1.0f, false, [&] { clip.draw_media_tab(std::to_string(clip.get_id())); });
    }

    // A clip of the program whose services have the cache, showing media.
    kvn_clip* panel_clip(kvn_cached_media* shown) {
        // The raw pointer goes into the base fixture's clips list, and nothing in this class
        // deletes it.
        auto* made = new kvn_clip(panel_services);
        made->set_media(shown, true);
        clips.push_back(made);
        return made;
    }
    kvn_cached_media* open_file(const fs::path& file) {
        return cache->open_media(wxString::FromUTF8(file.string()), false, false);
    }

    // A member, so it still exists while TearDown runs; the clips refer to these services.
    panel_movie_services panel_services;
    std::unique_ptr<kvn_test::main_frame_scope> frame_scope;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
};

TEST_F(ClipSettingsMovie, InfoLinesAgreeWithFfprobe) {
    const fs::path file = panel_movie_folder() / "full_hd.mp4";
    kvn_clip* clip = panel_clip(open_file(file));
    ASSERT_NE(clip->get_media(), nullptr);
    clip->create_panel_widgets();
    // The information lines are filled in by drawing, so the tab has to be drawn once before they
    // are read.
    draw(*clip);
    const std::vector<std::string> lines = lines_of(*clip);
    // Name, size, length, video, audio, channels and bitrate, in that order. The check is fatal
    // because the lines below index up to 6.
    ASSERT_EQ(lines.size(), 7u);

    auto video = panel_probe(file, "v:0", "stream=codec_name,width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(lines[1], "Size:" + video["width"] + "x" + video["height"]);
    // Pins the frame rate ffprobe reports, so that the literal 25.00fps in the next check stands
    // for the file's real rate.
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    EXPECT_EQ(lines[2], "Length:" + video["nb_read_frames"] + "/25.00fps");
    // rfind with position 0 tests for a prefix: the codec has to agree, while the pixel format
    // after the slash is left open.
    EXPECT_EQ(lines[3].rfind("Video:" + video["codec_name"] + " / ", 0), 0u) << lines[3];

    auto audio = panel_probe(file, "a:0", "stream=codec_long_name,channels,sample_rate");
    EXPECT_EQ(lines[4], "Audio:" + audio["codec_long_name"]);
    EXPECT_EQ(lines[5], "Channels:" + audio["channels"] + " / " + audio["sample_rate"] + " Hz");
    EXPECT_EQ(audio["channels"], "2");
    // Only the label is compared; the bitrate depends on what the encoder produced.
    EXPECT_EQ(lines[6].rfind("Audio Bitrate:", 0), 0u);
}

TEST_F(ClipSettingsMovie, UnopenableLiveNameAndRichTextEndWithTheCachesRefusal) {
    const fs::path file = panel_movie_folder() / "still.png";
    kvn_clip* clip = panel_clip(open_file(file));
    ASSERT_NE(clip->get_media(), nullptr);
    clip->create_panel_widgets();

    // A live input that is gone: the clip is left without media.
    kvn_combo* live = clip->get_live_media_combo();
    ASSERT_NE(live, nullptr);
    auto names = std::make_shared<wxArrayString>();
    names->Add("NDI_Gone_Camera");
    live->set_choices(names);
    // The notification carries only the control's index, so the name to open has to be selected in
    // the combo beforehand.
    live->set_selection(0);
    clip->receive_notification(panel_choice(kvn_clip::live_media_index));
    // The still picture shown before is not kept as a fallback.
    EXPECT_EQ(clip->get_media(), nullptr);

    // "New Richtext" on a clip with a picture: the cache is asked for it and
    // refuses (no rich-text kind), so the clip is left without media.
    clip->set_media(open_file(file), true);
    ASSERT_NE(clip->get_media(), nullptr);
    EXPECT_EQ(clip->get_richtext_combo()->get_text(), "New Richtext");
    clip->receive_notification(panel_choice(kvn_clip::richtext_index));
    EXPECT_EQ(clip->get_media(), nullptr);
    EXPECT_TRUE(logged_text("New Richtext")) << "the cache reports its refusal";
}

TEST_F(ClipSettingsMovie, ReloadTakesThePictureOpenedAnew) {
    const fs::path file = panel_movie_folder() / "still.png";
    kvn_cached_media* first = open_file(file);
    ASSERT_NE(first, nullptr);
    kvn_clip* clip = panel_clip(first);
    clip->create_panel_widgets();
    draw(*clip);
    ASSERT_FALSE(lines_of(*clip).empty());
    // The reload button's notification.
    clip->receive_notification(panel_choice(30));
    ASSERT_NE(clip->get_media(), nullptr);
    // From here on first is used only as an address to compare with and is not dereferenced.
    EXPECT_NE(clip->get_media(), first) << "the cache made a new media for the name";
    EXPECT_TRUE(lines_of(*clip).empty()) << "the new media's lines come with the next draw";
    draw(*clip);
    const kvn_cached_media& now = *clip->get_media();
    EXPECT_EQ(lines_of(*clip)[1], "Size:" + std::to_string(now.get_width()) + "x" + std::to_string(now.get_height()));
}

}  // namespace

namespace {

TEST_F(ClipSettingsMovie, TheRichTextButtonAsksTheCacheOnce) {
    kvn_clip* clip = panel_clip(nullptr);
    clip->create_panel_widgets();
    ImVec2 caption;
    // GetItemRectMin gives the last item drawn, so the caption is located correctly only while the
    // rich-text combo ends the tab.
    const auto draw_tab = [&] {
        clip->draw_media_tab(std::to_string(clip->get_id()));
        // The one-row combo is a button followed by its (empty) caption.
        caption = ImGui::GetItemRectMin();
    };
    imgui->frame(-1.0f, -1.0f, false, draw_tab);
    imgui->frame(-1.0f, -1.0f, false, draw_tab);
    EXPECT_EQ(clip->get_richtext_combo()->get_text(), "New Richtext");
    // Steps left from the caption over the item spacing and 4 pixels more, which lands inside the
    // button's right edge, 4 pixels below its top.
    const ImVec2 at(caption.x - ImGui::GetStyle().ItemSpacing.x - 4.0f, caption.y + 4.0f);
    // Pointer over the button, then pressed, then released: the three frames make exactly one
    // click.
    imgui->frame(at.x, at.y, false, draw_tab);
    imgui->frame(at.x, at.y, true, draw_tab);
    imgui->frame(at.x, at.y, false, draw_tab);
    const std::vector<std::string> texts = logged();
    // Counts the refusals instead of looking for one, so a choice delivered twice would fail the
    // test although the clip ends without media either way.
    const auto refusals = std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.find("Cannot open New Richtext") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1) << "the choice reaches the cache once, which refuses it";
    EXPECT_EQ(clip->get_media(), nullptr);
}

}  // namespace
