// The ImGui context's services without GL: pop-up requests, the character
// feed, the keyboard-capture query, the style, the settings file per UI
// language, the fonts and the font-size scope.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "imgui/backend/kvn_imgui_fonts.h"
#include "imgui/backend/kvn_imgui_settings_file.h"
#include "imgui/backend/kvn_imgui_style.h"
#include "imgui/items/kvn_imgui_popup_request.h"
#include "kvn_imgui_test_context.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_locale.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

namespace fs = std::filesystem;

// The query takes no context argument, so it has to cope with there being no current one. The
// assertion guards the premise: a context left current by an earlier test would have its own flag
// read instead.
TEST(ImGuiCapture, IsFalseWithoutAContext) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_FALSE(imgui_io_capture_flag());
}

TEST(ImGuiCapture, FollowsImGuisWishForTheKeyboard) {
    kvn_test::imgui_context context(200, 100);
    // The flag is written by hand and no frame is run, because ImGui's NewFrame works out
    // WantCaptureKeyboard afresh and would overwrite the value under test.
    ImGui::GetIO().WantCaptureKeyboard = true;
    EXPECT_TRUE(imgui_io_capture_flag());
    ImGui::GetIO().WantCaptureKeyboard = false;
    EXPECT_FALSE(imgui_io_capture_flag());
}

// Runs the pop-up request functions against a small context. The request is not stored in the
// fixture, so one left pending by a test has to be used up in TearDown while context_ still
// exists.
class ImGuiPopupRequest : public ::testing::Test {
protected:
    // NewFrame needs a built font atlas, so it is built before any test opens a frame.
    void SetUp() override { context_.build_fonts(); }
    void TearDown() override {
        // No request is left for the next test.
        if (imgui_popup_request_pending()) {
            // A pop-up can be opened only inside a frame, so the leftover request gets a frame of
            // its own.
            ImGui::NewFrame();
            imgui_open_requested_popup();
            ImGui::Render();
        }
    }
    kvn_test::imgui_context context_{200, 100};
};

TEST_F(ImGuiPopupRequest, OnlyTheLastRequestOfAFrameOpens) {
    ImGui::NewFrame();
    imgui_request_popup("first");
    // There is room for one request: the second replaces the first, and the single open call below
    // then leaves nothing pending.
    imgui_request_popup("second");
    imgui_open_requested_popup();
    // The ids are made in the fallback window, as the request made them.
    EXPECT_TRUE(ImGui::IsPopupOpen("second"));
    EXPECT_FALSE(ImGui::IsPopupOpen("first"));
    EXPECT_FALSE(imgui_popup_request_pending());
    ImGui::Render();
}

TEST_F(ImGuiPopupRequest, StaysPendingUntilCarriedOutAndOpensOnce) {
    imgui_request_popup("menu");
    // These frames run from start to end without the open call. The request must outlive them,
    // which shows that imgui_open_requested_popup clears it and the end of a frame does not.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        ImGui::Render();
        EXPECT_TRUE(imgui_popup_request_pending()) << "frame " << frame;
    }
    ImGui::NewFrame();
    imgui_open_requested_popup();
    EXPECT_TRUE(ImGui::IsPopupOpen("menu"));
    EXPECT_FALSE(imgui_popup_request_pending()) << "carried out once";
    ImGui::Render();
}

TEST(ImGuiCharFeed, DropsEditingKeysAndPassesOtherCharactersAsUtf8) {
    kvn_test::imgui_context context(200, 100);
    struct feed_case {
        unsigned int code;
        bool passed;
    };
    // The dropped codes are backspace, tab, enter, escape and delete. Code 7 is also a control
    // character but passes, so the filter picks out particular codes and is not a plain "below
    // 0x20" test. 0x20AC takes three bytes in UTF-8 and must still arrive as one queued character.
    const feed_case cases[] = {{8, false},   {9, false},   {13, false},    {27, false},    {127, false}, {'a', true},
                               {0x20, true}, {0xE9, true}, {0x20AC, true}, {0xF04B, true}, {7, true},    {0x3A9, true}};
    for (const feed_case& c : cases) {
        ImGuiIO& io = ImGui::GetIO();
        // No frame runs here to drain the queue, so it is emptied for each case. Otherwise the
        // second passed character would find a size of 2.
        io.InputQueueCharacters.resize(0);
        imgui_feed_char(c.code);
        if (c.passed) {
            // Asserted, not just expected, because the next line reads element 0.
            ASSERT_EQ(io.InputQueueCharacters.Size, 1) << c.code;
            EXPECT_EQ(io.InputQueueCharacters[0], static_cast<ImWchar>(c.code));
        } else {
            EXPECT_EQ(io.InputQueueCharacters.Size, 0) << c.code;
        }
    }
}

TEST(ImGuiCharFeed, DoesNothingWithoutAContext) {
    ASSERT_EQ(ImGui::GetCurrentContext(), nullptr);
    // There is no queue to look at without a context; the test passes if the call returns.
    imgui_feed_char('a');
}

TEST(ImGuiStyle, SizesScaleWithTheDpiScaleButWindowsStaySquare) {
    kvn_test::imgui_context context(200, 100);
    // The three scales are applied to the same context in turn, so each call must start from
    // unscaled sizes. A scrollbar scaled on top of the previous call would end at 16 * 1.5 * 2 =
    // 48 instead of 32. ImGui's own scaling cuts sizes to whole pixels, so the scales are ones
    // that give whole sizes, such as 12 * 1.5 = 18.
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        imgui_set_style(scale);
        const ImGuiStyle& style = ImGui::GetStyle();
        // A newly constructed style holds ImGui's unscaled defaults, whatever the context's style
        // has been set to.
        const ImGuiStyle defaults;
        EXPECT_FLOAT_EQ(style.WindowRounding, 0.0f) << scale;
        // ImGui scales no border size.
        EXPECT_FLOAT_EQ(style.WindowBorderSize, 1.0f);
        EXPECT_FLOAT_EQ(style.FrameBorderSize, 1.0f);
        EXPECT_FLOAT_EQ(style.ScrollbarSize, 16.0f * scale);
        EXPECT_FLOAT_EQ(style.ScrollbarRounding, 0.0f);
        EXPECT_FLOAT_EQ(style.FramePadding.x, defaults.FramePadding.x * scale);
        EXPECT_FLOAT_EQ(style.FramePadding.y, 0.0f);
        EXPECT_FLOAT_EQ(style.ItemInnerSpacing.y, 4.0f * scale);
        EXPECT_FLOAT_EQ(style.ItemInnerSpacing.x, defaults.ItemInnerSpacing.x * scale);
        EXPECT_FLOAT_EQ(style.GrabMinSize, 12.0f * scale);
        EXPECT_FLOAT_EQ(style.WindowPadding.x, defaults.WindowPadding.x * scale);
        // The drag threshold belongs to the IO and not to the style, so scaling the style does not
        // reach it. It keeps its fraction: 4.5 at scale 1.5.
        EXPECT_FLOAT_EQ(ImGui::GetIO().MouseDragThreshold, 3.0f * scale);
    }
}

TEST(ImGuiStyle, GreysAreOpaqueAndOtherColoursKeepTheDarkStyle) {
    kvn_test::imgui_context context(200, 100);
    imgui_set_style(1.0f);
    struct grey {
        ImGuiCol colour;
        float level;
    };
    // One level serves red, green and blue. The levels are multiples of 1/256, for example 0.3125
    // = 80/256 and 0.625 = 160/256, so a float holds them exactly.
    const grey greys[] = {
        {ImGuiCol_WindowBg, 0.0f},
        {ImGuiCol_TitleBg, 0.3125f},
        {ImGuiCol_TitleBgActive, 0.390625f},
        {ImGuiCol_TitleBgCollapsed, 0.3125f},
        {ImGuiCol_MenuBarBg, 0.546875f},
        {ImGuiCol_ScrollbarBg, 0.3125f},
        {ImGuiCol_ScrollbarGrab, 0.5078125f},
        {ImGuiCol_ScrollbarGrabHovered, 0.546875f},
        {ImGuiCol_ScrollbarGrabActive, 0.546875f},
        {ImGuiCol_Button, 0.390625f},
        {ImGuiCol_ButtonHovered, 0.546875f},
        {ImGuiCol_ButtonActive, 0.625f},
    };
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const grey& g : greys) {
        const ImVec4& c = style.Colors[g.colour];
        EXPECT_FLOAT_EQ(c.x, g.level) << ImGui::GetStyleColorName(g.colour);
        EXPECT_FLOAT_EQ(c.y, g.level);
        EXPECT_FLOAT_EQ(c.z, g.level);
        // The stored alpha is 255, far above ImGui's usual 0 to 1. ImGui multiplies it by the
        // style's alpha and clamps the result when packing the colour, so even a style alpha of
        // 0.5 gives 127.5, which clamps to fully opaque.
        EXPECT_FLOAT_EQ(c.w, 255.0f);
        // Faded by the style's alpha, the colour still comes out opaque.
        EXPECT_EQ(ImGui::GetColorU32(g.colour) >> IM_COL32_A_SHIFT, 255u);
    }
    // StyleColorsDark fills the style it is given and leaves the context's own alone, so this is
    // an independent reference for the colours that must stay as they were.
    ImGuiStyle dark;
    ImGui::StyleColorsDark(&dark);
    for (const ImGuiCol kept : {ImGuiCol_Text, ImGuiCol_FrameBg, ImGuiCol_Header, ImGuiCol_PopupBg}) {
        EXPECT_FLOAT_EQ(style.Colors[kept].x, dark.Colors[kept].x) << ImGui::GetStyleColorName(kept);
        EXPECT_FLOAT_EQ(style.Colors[kept].w, dark.Colors[kept].w);
    }
}

// The program's folder as the working directory, where the fonts are.
class ImGuiFonts : public kvn_test::with_main_frame<::testing::Test> {
protected:
    void SetUp() override {
        with_main_frame::SetUp();
        reset_error_session();
        // The context is made last, after the main frame, and TearDown takes the two down in the
        // opposite order.
        context_.emplace(400, 200);
    }
    void TearDown() override {
        // The fonts belong to the atlas, which goes with its context. The remembered font pointers
        // are dropped first so that none is left pointing into a destroyed atlas.
        imgui_forget_fonts();
        context_.reset();
        with_main_frame::TearDown();
    }

    // One frame with one window; draw() runs inside it.
    template <class Draw>
    void frame(Draw draw) {
        ImGui::NewFrame();
        // The window gives draw() a current window, whose font scale the size scope test changes.
        // NoSavedSettings keeps it out of the settings file.
        ImGui::Begin("fonts", nullptr, ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
    }

    kvn_test::temp_home home_;
    kvn_test::scoped_cwd program_folder_{KVN_TEST_PROGRAM_FOLDER};
    // Optional so that it can be made after the main frame, destroyed before it, and replaced by a
    // new context in the middle of a test.
    std::optional<kvn_test::imgui_context> context_;
};

// A code point in Unicode's private use area. In UTF-8 it is the bytes EF 80 80, which the
// missing-file test draws after an "A".
constexpr ImWchar first_icon = 0xF000;

TEST_F(ImGuiFonts, TheUiFontCarriesTheIconsSmallInTheDefaultAndLargeInTheOther) {
    kvn_test::log_recorder log;
    imgui_load_fonts(*ImGui::GetIO().Fonts, imgui_program_font_files(), imgui_program_font_sizes());
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
    ImFont* normal = imgui_font_default();
    ImFont* large = imgui_font_large_icons();
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(large, nullptr);
    // ImGui draws with the atlas's first font when no other is chosen, so the normal font has to
    // be loaded first.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], normal);
    const float normal_size = imgui_program_font_sizes().normal;
    EXPECT_FLOAT_EQ(normal->FontSize, normal_size);
    // Both fonts have the same nominal size; the larger icons are glyphs inside the second font
    // and do not raise its size.
    EXPECT_FLOAT_EQ(large->FontSize, normal_size);
    // Latin, Greek, arrows and operators come from the UI font file.
    for (const ImWchar c : {ImWchar('A'), ImWchar(0xE9), ImWchar(0x3A9), ImWchar(0x2192), ImWchar(0x2211)}) {
        // FindGlyphNoFallback returns null for a character the font lacks. FindGlyph would return
        // the fallback glyph and hide a missing range.
        EXPECT_NE(normal->FindGlyphNoFallback(c), nullptr) << c;
    }
    // Outside the ranges: the fallback glyph.
    EXPECT_EQ(normal->FindGlyphNoFallback(0x4E00), nullptr);
    const ImFontGlyph* small_icon = normal->FindGlyphNoFallback(first_icon);
    const ImFontGlyph* large_icon = large->FindGlyphNoFallback(first_icon);
    ASSERT_NE(small_icon, nullptr);
    ASSERT_NE(large_icon, nullptr);
    EXPECT_GT(large_icon->Y1 - large_icon->Y0, 1.5f * (small_icon->Y1 - small_icon->Y0));
    EXPECT_GE(small_icon->AdvanceX, normal_size) << "icons advance at least the normal size";
}

TEST_F(ImGuiFonts, AMissingFontFileIsReportedAndTheBuiltInFontTakesItsPlace) {
    const fs::path missing_ui = home_.root() / "no_such_ui.ttf";
    const fs::path missing_icons = home_.root() / "no_such_icons.ttf";
    struct font_case {
        imgui_font_files files;
        std::vector<std::string> reported;
        bool builtin;
        bool icons;
    };
    const imgui_font_files program = imgui_program_font_files();
    // A missing UI font puts the built-in one in its place, while a missing icon font just leaves
    // the icons out. With both missing, both are reported, the UI font first.
    const font_case cases[] = {
        {{missing_ui.string(), program.icon_font}, {missing_ui.string()}, true, true},
        {{program.ui_font, missing_icons.string()}, {missing_icons.string()}, false, false},
        {{missing_ui.string(), missing_icons.string()}, {missing_ui.string(), missing_icons.string()}, true, false},
    };
    for (const font_case& c : cases) {
        kvn_test::log_recorder log;
        reset_error_session();
        // Replacing the context gives each case an empty atlas, so glyphs loaded for the case
        // before cannot satisfy the checks. The load that follows supplies this case's fonts.
        context_.emplace(400, 200);
        imgui_load_fonts(*ImGui::GetIO().Fonts, c.files, imgui_program_font_sizes());
        std::vector<std::string> expected;
        for (const std::string& path : c.reported) expected.push_back("Error:S029: Cannot load font " + path);
        // The whole list is compared, so an extra error or a different order fails too.
        EXPECT_EQ(log.texts(wxLOG_Error), expected);
        ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
        for (ImFont* font : {imgui_font_default(), imgui_font_large_icons()}) {
            ASSERT_NE(font, nullptr);
            // The built-in font's name goes on after "ProggyClean.ttf" with its size, so this
            // tests for a prefix: rfind from position 0 can match only at the start. ConfigData[0]
            // is the font's first source, the one its text comes from.
            EXPECT_EQ(std::string(font->ConfigData[0].Name).rfind("ProggyClean.ttf", 0) == 0, c.builtin);
            EXPECT_EQ(font->FindGlyphNoFallback(first_icon) != nullptr, c.icons);
            EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
        }
        // The context draws with it.
        frame([] { ImGui::TextUnformatted("A \xef\x80\x80"); });
    }
}

TEST_F(ImGuiFonts, SizeScopeChangesNothingAtTheNormalSizeAndTakesTheLargeIconsAbove) {
    imgui_load_fonts(*ImGui::GetIO().Fonts, imgui_program_font_files(), imgui_program_font_sizes());
    const float normal = imgui_program_font_sizes().normal;
    frame([&] {
        // The depth is taken inside the window and compared after each scope, so a push without
        // its pop, or a pop without a push, shows up.
        const int stack = ImGui::GetCurrentContext()->FontStack.Size;
        {
            imgui_font_size_scope scope;
            EXPECT_EQ(ImGui::GetFont(), imgui_font_default());
            EXPECT_EQ(ImGui::GetCurrentContext()->FontStack.Size, stack);
            EXPECT_FLOAT_EQ(ImGui::GetFontSize(), normal);
        }
        EXPECT_EQ(ImGui::GetCurrentContext()->FontStack.Size, stack) << "nothing popped";

        // The window's font size is now twice the normal one, so the next scope has to switch
        // fonts, where the first one left everything as it was.
        ImGui::SetWindowFontScale(2.0f);
        {
            imgui_font_size_scope scope;
            EXPECT_EQ(ImGui::GetFont(), imgui_font_large_icons());
            // Text at scale 1 of the normal size; the icons are the large merge.
            EXPECT_FLOAT_EQ(ImGui::GetFontSize(), normal);
        }
        // The scope's destructor has to take its font off the stack again, or the rest of the
        // window would go on drawing with the large icons.
        EXPECT_EQ(ImGui::GetFont(), imgui_font_default());
        EXPECT_EQ(ImGui::GetCurrentContext()->FontStack.Size, stack);
    });
}

// A German catalog and system language switch the UI language, and with it
// the settings file.
const char* const kGermanPo = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"

msgid "Save"
msgstr "Speichern"
)";

TEST(ImGuiSettingsFile, OneFilePerUiLanguageInTheConfigurationFolder) {
    kvn_test::temp_home home;
    // The expected names below start from the English UI; a language left set by another test
    // would stop here.
    ASSERT_EQ(get_ui_language_name(), "En_US");
    // The folder is read once, before the language changes, so the later checks also show that the
    // file stays in the same folder. Its string already ends in a separator, as the file name is
    // appended directly.
    const std::string folder = get_user_config_folder();
    EXPECT_EQ(imgui_settings_file_path(), folder + "imgui_En_US_V7.ini");

    const auto& locale = kvn_test::german_locale::get();
    ASSERT_TRUE(locale.ok()) << locale.problem();
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    const fs::path work = home.root() / "catalog";
    fs::create_directories(work);
    {
        kvn_test::german_user_environment german(locale.folder());
        kvn_test::scoped_cwd cwd(work);
        // The catalog has to be in place before setup_translation looks for it.
        kvn_test::install_catalog(work, "de", kGermanPo);
        kvn_test::scratch_config config;
        setup_translation(*config);
        EXPECT_EQ(imgui_settings_file_path(), folder + "imgui_de_DE_V7.ini");
        // The language is reset while the German environment and the working folder are still in
        // place; they are undone at the end of the block. The check after it expects the English
        // file again.
        reset_locale();
    }
    EXPECT_EQ(imgui_settings_file_path(), folder + "imgui_En_US_V7.ini");
}

}  // namespace
