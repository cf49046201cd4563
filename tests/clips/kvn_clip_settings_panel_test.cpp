// The clip's settings panel: the tab bar and its labels, the Media tab with
// and without media, the media information lines (size, length, the
// "(kvn_text)" rule, long names cut with a tooltip, video and audio lines
// once per media), the Audio tab without audio and the reload button.
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>
#include <vector>

#include "clips/kvn_clip_panel_fixture.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"

namespace {

using kvn_clip_panel_test::clip_panel_test;
using kvn_clip_panel_test::info_lines;

// The tooltip window drawn by the last frame, or null.
const ImGuiWindow* panel_tooltip() {
    // ImGui keeps windows in this list after they stop being drawn, so the name alone would still
    // find an old tooltip. Active limits the search to windows of the latest frame.
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && std::string(window->Name).rfind("##Tooltip_", 0) == 0) return window;
    return nullptr;
}

bool panel_has(const std::string& logged, const std::string& text) { return logged.find(text) != std::string::npos; }

class ClipSettingsPanel : public clip_panel_test {};

TEST_F(ClipSettingsPanel, TabsMediaTabAndAudioTabCarryTheirLabels) {
    // The last argument is the frame duration in milliseconds: 1000 / 40 gives the 25.00fps
    // expected below.
    auto& movie = make_media(1920, 1080, 1500, 40.0f);
    movie.audio_channels = 2;
    clip->set_media(&movie, true);
    std::string logged = panel_frame(*clip);
    // The first frame's text is replaced: ImGui settles sizes from the frame before, so the checks
    // look at the second one.
    logged = panel_frame(*clip);
    EXPECT_EQ(tab_names(), (std::vector<std::string>{"Media##1704", "Shaders##1713", "Audio##1722"}));
    for (const char* text : {"Open ", "Live Media", "Video Info", "Size:1920x1080", "Length:1500/25.00fps"})
        EXPECT_TRUE(panel_has(logged, text)) << text << " in\n" << logged;
    EXPECT_FALSE(panel_has(logged, "##850")) << "only the text before \"##\" shows";

    // Counts tabs from 0 in the order of the names above, so 2 is Audio. The new tab's text is
    // taken from the frame after it.
    open_tab(*clip, 2);
    logged = panel_frame(*clip);
    for (const char* text : {"Output", "Channel 1", "Channel 2", "Clip", "Cascaded Fade"})
        EXPECT_TRUE(panel_has(logged, text)) << text << " in\n" << logged;
    EXPECT_FALSE(panel_has(logged, "Video Info"));
    EXPECT_FALSE(panel_has(logged, "No Audio"));
}

TEST_F(ClipSettingsPanel, WithoutMediaOnlyTheOpenButtonAndCombosAndNoAudio) {
    const std::string media_tab = panel_frame(*clip);
    EXPECT_TRUE(panel_has(media_tab, "Open "));
    EXPECT_TRUE(panel_has(media_tab, "Live Media"));
    EXPECT_FALSE(panel_has(media_tab, "Video Info"));
    EXPECT_FALSE(panel_has(media_tab, "Reload media"));
    EXPECT_TRUE(info_lines(*clip).empty());
    ASSERT_NE(clip->get_live_media_combo(), nullptr);
    ASSERT_NE(clip->get_richtext_combo(), nullptr);

    // Calls the tab's drawing directly, without the tab bar, so the text holds nothing from the
    // other tabs.
    const std::string audio_tab = frame([&] { clip->draw_audio_tab("7"); });
    EXPECT_TRUE(panel_has(audio_tab, "Clip"));
    EXPECT_TRUE(panel_has(audio_tab, "No Audio"));
    EXPECT_FALSE(panel_has(audio_tab, "Cascaded Fade"));

    // A media without sound: still no audio.
    clip->set_media(&make_media(64, 48, 10, 40.0f), true);
    // A media alone is not enough for the audio controls: this one has no audio channels, so the
    // tab shows the same text as without media.
    EXPECT_TRUE(panel_has(frame([&] { clip->draw_audio_tab("7"); }), "No Audio"));
}

TEST_F(ClipSettingsPanel, InfoLinesTable) {
    struct info_case {
        int width, height;
        unsigned frames;
        float duration;
        const char* info_text;
        std::vector<std::string> first_three;  // name line left out (its path varies)
    };
    // The rate is 1000 divided by the duration: 40 ms gives 25.00 and 1000/30 ms gives 30.00. A
    // duration of 0 has no rate, so that case expects an empty line instead of a division by zero.
    const info_case cases[] = {
        {1920, 1080, 1500, 40.0f, "", {"Size:1920x1080", "Length:1500/25.00fps"}},
        {640, 360, 90, 1000.0f / 30.0f, "", {"Size:640x360", "Length:90/30.00fps"}},
        // No frame duration: the length line is empty.
        {32, 24, 1, 0.0f, "", {"Size:32x24", ""}},
        // Text media: no name line; size and length stay.
        {800, 600, 10, 40.0f, "(kvn_text) Hello", {"Size:800x600", "Length:10/25.00fps"}},
    };
    for (const info_case& c : cases) {
        SCOPED_TRACE(c.first_three.front());
        auto& media_made = make_media(c.width, c.height, c.frames, c.duration);
        media_made.set_filename(wxFileName("/media/clip.mov"));
        media_made.info_text = c.info_text;
        clip->set_media(&media_made, true);
        // Drawing fills the line holders. The text that is checked comes from a second frame, when
        // they already have their content.
        frame([&] { clip->draw_media_info(); });
        const std::string logged = frame([&] { clip->draw_media_info(); });
        const std::vector<std::string> lines = info_lines(*clip);
        ASSERT_EQ(lines.size(), 3u) << "no codecs: no video or audio lines";
        EXPECT_EQ((std::vector<std::string>{lines[1], lines[2]}), c.first_three);
        const bool text_media = std::string(c.info_text).find("(kvn_text)") != std::string::npos;
        // For text media the name line is emptied, not removed, so size and length keep the
        // indices 1 and 2 in each case.
        EXPECT_EQ(lines[0].empty(), text_media);
        if (!text_media) {
            // The name line ends with a space, which also counts towards its length when a long
            // name is cut.
            EXPECT_EQ(lines[0], "Name:/media/clip.mov ");
        }
        // The block below the name: every later line followed by a break.
        EXPECT_TRUE(panel_has(logged, lines[1] + "\n" + lines[2] + "\n")) << logged;
        EXPECT_EQ(panel_has(logged, "Name:"), !text_media);
    }
}

TEST_F(ClipSettingsPanel, LongNameIsCutTwelvePlusTwelveWithTheFullLineAsTooltip) {
    // "Name:" + 34 characters of path + " " = 40 characters.
    const std::string path = "/abcdefghijklmnopqrstuvwxyz/01.mp4";
    // Guards the arithmetic: 5 characters of "Name:", 34 of path and 1 space make the 40 that have
    // to be too long for the field.
    ASSERT_EQ(path.size(), 34u);
    const std::string full = "Name:" + path + " ";
    auto& long_named = make_media(320, 240, 25, 40.0f);
    long_named.set_filename(wxFileName(wxString::FromUTF8(path)));
    clip->set_media(&long_named, true);
    ImVec2 corner;
    const auto draw = [&] {
        // Font size 18, a field 150 pixels wide: 12 characters each side.
        ImGui::SetWindowFontScale(1.0f);
        // GetFontSize includes the window's scale, so the scale is set back to 1 first. The
        // quotient then gives 18 pixels in every frame, whatever scale the window had before.
        ImGui::SetWindowFontScale(18.0f / ImGui::GetFontSize());
        ImGui::PushItemWidth(150.0f);
        // The screen position where the name line is about to be drawn, kept so that a later frame
        // can put the pointer on it.
        corner = ImGui::GetCursorScreenPos();
        clip->draw_media_info();
        ImGui::PopItemWidth();
    };
    frame(draw);
    const std::string away = frame(draw);
    // Gives "Name:/abcdef...wxyz/01.mp4 ", where the last 12 characters include the closing space.
    const std::string cut = full.substr(0, 12) + "..." + full.substr(full.size() - 12);
    EXPECT_EQ(info_lines(*clip).front(), cut);
    EXPECT_TRUE(panel_has(away, cut));
    EXPECT_FALSE(panel_has(away, full)) << "no tooltip while the pointer is away";
    // The tooltip window of that frame holds the full line (ImGui ends its
    // text log with the tooltip, so its size tells).
    frame(draw, corner.x + 4.0f, corner.y + 4.0f);
    // The pointer belongs to the ImGui context and describes the frame just drawn, so it is read
    // before the next one.
    const ImGuiWindow* tooltip = panel_tooltip();
    ASSERT_NE(tooltip, nullptr) << "hovering the cut line shows a tooltip";
    ImFont* font = ImGui::GetFont();
    // The cursor's extent is the width of the tooltip's content. It is compared with the full line
    // measured at the font's own size, since the tooltip is a window of its own without the scale
    // of 18. One pixel is allowed for rounding.
    EXPECT_NEAR(tooltip->DC.CursorMaxPos.x - tooltip->DC.CursorStartPos.x,
                font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, full.c_str()).x, 1.0f);
    frame(draw);
    EXPECT_EQ(panel_tooltip(), nullptr);
}

TEST_F(ClipSettingsPanel, VideoAndAudioLinesAreComputedOncePerMedia) {
    auto& first = make_media(1280, 720, 50, 40.0f);
    first.video_info = "h264";
    first.pixel_format_info = "yuv420p";
    first.info_text = "[HW]";
    first.audio_info = "AAC (Advanced Audio Coding)";
    first.audio_channels = 2;
    first.audio_sample_rate = 48000;
    first.audio_bit_rate = 128000;
    clip->set_media(&first, true);
    frame([&] { clip->draw_media_info(); });
    const std::vector<std::string> lines = info_lines(*clip);
    ASSERT_EQ(lines.size(), 7u);
    // Skips name, size and length. The video line joins codec, pixel format and info_text, which
    // is how "[HW]" gets to its end.
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 3, lines.end())),
              (std::vector<std::string>{"Video:h264 / yuv420p [HW]", "Audio:AAC (Advanced Audio Coding)",
                                        "Channels:2 / 48000 Hz", "Audio Bitrate:128000"}));
    // The media's values change: the lines stay while the media stays.
    first.video_info = "hevc";
    first.audio_channels = 6;
    // The media object is still the same, so the hevc and 6-channel values set above must not show
    // up: the lines are renewed by a media change, not by a draw.
    frame([&] { clip->draw_media_info(); });
    EXPECT_EQ(info_lines(*clip), lines);

    // A new media: its own lines on the next draw; video only, no audio.
    auto& second = make_media(1280, 720, 50, 40.0f);
    second.video_info = "vp9";
    second.pixel_format_info = "yuv444p";
    clip->set_media(&second, true);
    EXPECT_TRUE(info_lines(*clip).empty()) << "a media change empties the holders";
    frame([&] { clip->draw_media_info(); });
    const std::vector<std::string> next = info_lines(*clip);
    ASSERT_EQ(next.size(), 4u);
    // The closing space stands before an info_text that is empty here. Without audio the four
    // lines are name, size, length and video.
    EXPECT_EQ(next[3], "Video:vp9 / yuv444p ");
}

TEST_F(ClipSettingsPanel, ReloadButtonOnlyForMediaThatReloadAndKeepsTheMediaWithoutACache) {
    auto& still = make_media(64, 64, 1, 40.0f);
    clip->set_media(&still, true);
    panel_frame(*clip);
    EXPECT_FALSE(panel_has(panel_frame(*clip), "Reload media"));
    // Set on the media the clip already shows: the flag is looked at while drawing, so the button
    // appears without another set_media.
    still.reloads = true;
    ImVec2 button;
    const auto draw = [&] {
        clip->draw_media_tab(std::to_string(clip->get_id()));
        // The rectangle of the last item drawn, which is the reload button once the media reloads.
        button = ImGui::GetItemRectMin();
    };
    frame(draw);
    EXPECT_TRUE(panel_has(frame(draw), "Reload media"));
    // Hover, press and release over the button make one click.
    frame(draw, button.x + 3.0f, button.y + 3.0f, false);
    frame(draw, button.x + 3.0f, button.y + 3.0f, true);
    frame(draw, button.x + 3.0f, button.y + 3.0f, false);
    EXPECT_EQ(clip->get_media(), &still) << "no media cache to reload with: the media stays";
}

TEST_F(ClipSettingsPanel, RichTextChoiceFollowsTheMedia) {
    // The combos do not exist before this call, so it precedes get_richtext_combo.
    clip->create_panel_widgets();
    kvn_combo* richtext = clip->get_richtext_combo();
    ASSERT_NE(richtext, nullptr);
    auto entries = std::make_shared<wxArrayString>();
    entries->Add("New Richtext");
    entries->Add("Edit Richtext");
    richtext->set_choices(entries);
    // The entries were replaced by hand, so the selection has to be brought in line with the
    // media; set_media does this by itself further down.
    clip->sync_media_combos();
    EXPECT_EQ(richtext->get_text(), "New Richtext");
    auto& rich = make_media(200, 100, 1, 40.0f);
    // This is the media of the rich-text kind; the one called rich comes from make_media like the
    // plain ones and serves as the media changed to.
    kvn_test::clip_fake_media rich_kind(1, 40.0f, kvn_media_kind::richtext);
    clip->set_media(&rich_kind, true);
    EXPECT_EQ(richtext->get_text(), "Edit Richtext");
    clip->set_media(&rich, true);
    EXPECT_EQ(richtext->get_text(), "New Richtext") << "rich text left: back to \"New Richtext\"";
    // Leaves the clip without media before the local rich_kind is destroyed; the clip belongs to
    // the fixture and lives longer.
    clip->set_media(nullptr, true);
}

}  // namespace

namespace {

TEST_F(ClipSettingsPanel, CascadedFadeChoiceAndVolumeStayUntilTouched) {
    auto& loud = make_media(64, 48, 25, 40.0f);
    loud.audio_channels = 2;
    clip->set_media(&loud, true);
    const float volume = clip->audio_fade_slider().get_scaled_value();
    const bool cascading = clip->is_cascading();
    ImRect box;
    const auto draw = [&] {
        clip->draw_audio_tab("3");
        // The check box is the last item of the audio tab, so the rectangle read here is its own.
        box = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    frame(draw);
    frame(draw);
    EXPECT_FLOAT_EQ(clip->audio_fade_slider().get_scaled_value(), volume) << "drawing writes nothing";
    // Just inside the left edge, at half height.
    const ImVec2 at(box.Min.x + 4.0f, (box.Min.y + box.Max.y) / 2.0f);
    frame(draw, at.x, at.y, false);
    frame(draw, at.x, at.y, true);
    frame(draw, at.x, at.y, false);
    EXPECT_NE(clip->is_cascading(), cascading) << "the check box after \"Cascaded Fade\" is the clip's choice";
    // The click on the check box must not reach the volume either.
    EXPECT_FLOAT_EQ(clip->audio_fade_slider().get_scaled_value(), volume);
}

}  // namespace

namespace {

TEST_F(ClipSettingsPanel, VolumeFaderWritesTheSliderAndADoubleClickResetsIt) {
    auto& loud = make_media(64, 48, 25, 40.0f);
    loud.audio_channels = 2;
    clip->set_media(&loud, true);
    ImRect box;
    const auto draw = [&] {
        clip->draw_audio_tab("3");
        box = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    frame(draw);
    frame(draw);
    // The fader stands above "Cascaded Fade" and its check box: h wide and
    // 5.5 h high, right of its 16-unit scale (a unit is h / 18).
    const ImGuiStyle& style = ImGui::GetStyle();
    const float h = ImGui::GetFrameHeight();
    // Works upwards from the check box: one line of text for the caption, the spacing above and
    // below it, and the fader's own height.
    const float top = box.Min.y - ImGui::GetFontSize() - 2.0f * style.ItemSpacing.y - 5.5f * h;
    // With h = 18 this is 16 pixels of scale plus half the fader's width of 18, so 25 to the
    // right, and 14.4 below the top of a fader 99 high.
    const ImVec2 upper(box.Min.x + 16.0f * h / 18.0f + h / 2.0f, top + 0.8f * h);
    // Frame 0 only hovers, frames 1 to 4 hold the button down and frame 5 releases it.
    for (int i = 0; i < 6; ++i) frame(draw, upper.x, upper.y, i > 0 && i < 5);
    const float raised = clip->audio_fade_slider().get_scaled_value();
    // A lower bound, since the exact value depends on where the pointer meets the fader. It is
    // also well away from the default 1.0, so the reset below is a visible change.
    EXPECT_GT(raised, 1.5f) << "held near the top, the fader writes the slider";

    // Two quick presses: the second is a double click, back to the default.
    frame(draw, upper.x, upper.y, true);
    frame(draw, upper.x, upper.y, false);
    // Same position and only one released frame in between, so ImGui counts this press as a double
    // click.
    frame(draw, upper.x, upper.y, true);
    frame(draw, upper.x, upper.y, false);
    EXPECT_FLOAT_EQ(clip->audio_fade_slider().get_scaled_value(), 1.0f);
}

}  // namespace

namespace {

TEST_F(ClipSettingsPanel, TheOpenButtonShowsOnlyItsCaptionInTheStatusField) {
    kvn_test::status_host host;
    // Makes the clip the widget of the status field before anything is drawn.
    host.field = kvn_wptr<kvn_widget>(clip);
    // Declared after host, so the installation ends before the host is destroyed.
    const kvn_scoped_install<kvn_main_layout_host> installed(host);
    const auto draw = [&] { clip->draw_media_tab("5"); };
    clip->create_panel_widgets();
    // The open button is the tab's first item, at the window's start.
    frame(draw);
    // Used as a screen position, which fits because the test window starts at the origin.
    const ImVec2 start = ImGui::GetStyle().WindowPadding;
    frame(draw, start.x + 4.0f, start.y + 4.0f);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(host.texts.empty());
    EXPECT_EQ(host.texts.back(), "Open ");
}

}  // namespace
