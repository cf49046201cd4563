// The Live Editor's clip list as the editor, the tracks and the clips use
// it: clips made at a place, raised, removed (deleted at the next frame
// update) and dropped when their last layer lets go; the shell's answers
// to the tracks and clips go through it. And the Live Editor's panel drawn
// in the editor (headless ImGui over a GL window): its canvas starts in the
// middle, its context menu's "Create Clip", and media files dropped on it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>

#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_track_services.h"
#include "app/composition/kvn_media_cache_composition.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/tracks/kvn_track_services.h"
#include "editor/kvn_live_editor.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "kvn_editor_fixture.h"
#include "kvn_editor_gl_fixture.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/ffmpeg/kvn_mediaclassffmpeg_decoder.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/skin/kvn_skin_load_texture.h"

namespace {

using kvn_editor_test::editor_test;
using place = std::pair<float, float>;

// Where a clip lies on the canvas, in canvas units.
place placed(const kvn_clip& clip) {
    const auto [x, y] = clip.get_canvas_position();
    return {static_cast<float>(x), static_cast<float>(y)};
}

// A clip of the preload bank's kind.
class live_editor_preload_clip : public kvn_clip {
public:
    using kvn_clip::kvn_clip;
    int get_type_id() const override { return kvn_widget_kind::preload_clip; }
};

// The program's clip services without a composition, with the widget
// registry the test made (it enters the context's slot).
class registry_clip_services : public kvn_app_clip_services_impl {
public:
    using kvn_app_clip_services_impl::kvn_app_clip_services_impl;
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
};

class LiveEditor : public editor_test {
protected:
    void SetUp() override {
        editor_test::SetUp();
        editor_clip_services = &clip_services;
        clip_services.attach_editor_shell(&editor_shell);
        track_services.attach_editor_shell(&editor_shell);
    }
    static std::vector<kvn_clip*> listed(const kvn_editor& editor) {
        std::vector<kvn_clip*> clips;
        for (const auto& clip : editor.get_live_editor().get_clips()) clips.push_back(clip.target());
        return clips;
    }
    static void next_frame() { kvn_app_context::current().registry()->frame_update(); }

    registry_clip_services clip_services{*config_held};
    kvn_app_track_services_impl track_services{*config_held};
};

TEST_F(LiveEditor, ClipsAreMadeAtTheirPlaceRaisedAndRemovedAtTheNextFrame) {
    kvn_editor& editor = make_editor();
    const kvn_wptr<kvn_clip> first = editor.add_live_clip(nullptr, 40, -70);
    const kvn_wptr<kvn_clip> second = editor.add_live_clip(nullptr, -33, -33);
    const kvn_wptr<kvn_clip> copy = editor.add_live_clip_from(first, false);
    ASSERT_TRUE(first && second && copy);
    EXPECT_EQ(placed(*first), place(40, -70));
    EXPECT_EQ(placed(*second), place(0, 0)) << "no ImGui pointer: the pointer's place is the canvas origin";
    EXPECT_EQ(placed(*copy), place(-1, -1));
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{first.target(), second.target(), copy.target()}));

    editor.raise_live_clip(first);
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{second.target(), copy.target(), first.target()}));
    kvn_clip outside(clip_services);
    editor.raise_live_clip(kvn_wptr<kvn_clip>(&outside));
    EXPECT_EQ(listed(editor).back(), first.target()) << "raising a clip not in the list changes nothing";
    EXPECT_FALSE(editor.remove_live_clip(kvn_wptr<kvn_clip>(&outside)));
    live_editor_preload_clip preload(clip_services);
    EXPECT_TRUE(editor.remove_live_clip(kvn_wptr<kvn_clip>(&preload))) << "a preload clip stays where it is";
    EXPECT_EQ(listed(editor).size(), 3u);
    EXPECT_THROW(editor.remove_live_clip({}), std::runtime_error);
    EXPECT_THROW(editor.add_live_clip_from({}, false), std::runtime_error);

    EXPECT_TRUE(editor.remove_live_clip(second));
    EXPECT_EQ(listed(editor), (std::vector<kvn_clip*>{copy.target(), first.target()}));
    EXPECT_TRUE(second) << "a removed clip lives to the end of the frame";
    next_frame();
    EXPECT_FALSE(second);

    editor_.reset();
    next_frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(copy) << "the editor's clips go with it";
}

TEST_F(LiveEditor, AClipLeavesWhenItsLastLayerLetsGo) {
    kvn_editor& editor = make_editor();
    const kvn_wptr<kvn_clip> clip = editor.add_live_clip(nullptr, -1, -1);
    kvn_textbutton layer_a;
    kvn_textbutton layer_b;
    const kvn_wptr<kvn_widget> a(&layer_a);
    const kvn_wptr<kvn_widget> b(&layer_b);
    clip->set_in_layer(a, true);
    clip->set_in_layer(b, true);
    clip->set_in_layer(a, false);
    next_frame();
    ASSERT_TRUE(clip) << "one layer still shows it";
    EXPECT_EQ(listed(editor).size(), 1u);
    clip->set_in_layer(b, false);
    EXPECT_TRUE(listed(editor).empty());
    next_frame();
    EXPECT_FALSE(clip);
}

TEST_F(LiveEditor, TheShellMakesTheTracksLiveClipsWhileAnEditorExists) {
    kvn_track_services& services = track_services;
    EXPECT_FALSE(services.add_live_clip(nullptr)) << "no editor, no clip";
    EXPECT_FALSE(clip_services.editor_exists());
    kvn_editor& editor = make_editor();
    EXPECT_TRUE(clip_services.editor_exists());
    const kvn_wptr<kvn_clip> clip = services.add_live_clip(nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(listed(editor), std::vector<kvn_clip*>{clip.target()});
    EXPECT_EQ(placed(*clip), place(-1, -1)) << "the tracks' clips lie at the default place";
    clip_services.remove_live_clip(clip);
    EXPECT_TRUE(listed(editor).empty());
}

// The program's clips store and find their media by the project of the
// editor that loads the show (before any show: the working folder), and
// keep every path as it is while there is no editor.
TEST_F(LiveEditor, ClipsStoreMediaByTheEditorsProjectWhileItExists) {
    const std::filesystem::path project = home.root() / "project";
    std::filesystem::create_directories(project / "media");
    std::ofstream(project / "media" / "take.mp4").put('x');
    const kvn_test::scoped_cwd cwd(project);
    const wxString full = wxString::FromUTF8((std::filesystem::current_path() / "media" / "take.mp4").string());
    const wxString relative = "media/take.mp4";

    EXPECT_EQ(clip_services.project_relative_path(full), full) << "no editor";
    EXPECT_EQ(clip_services.project_resolved_path(relative), relative) << "no editor";
    make_editor();
    EXPECT_EQ(clip_services.project_relative_path(full), relative);
    EXPECT_EQ(clip_services.project_resolved_path(relative), full);
    editor_.reset();
    EXPECT_EQ(clip_services.project_relative_path(full), full) << "the editor is gone";
}

// ---- the panel ------------------------------------------------------------

// The clip services of a program whose media cache the test makes.
class live_view_clip_services : public kvn_test::default_clip_services {
public:
    kvn_globalmediacache* media_cache() override { return cache; }

    kvn_globalmediacache* cache = nullptr;
};

// Whether a clip lies at the place to within a canvas unit (the pointer is
// in whole pixels, the place truncated).
::testing::AssertionResult placed_near(const kvn_clip& clip, place want) {
    const place got = placed(clip);
    if (std::fabs(got.first - want.first) <= 1.0f && std::fabs(got.second - want.second) <= 1.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << got.first << ", " << got.second << "), not near (" << want.first
                                         << ", " << want.second << ")";
}

// Where the pointer rests between gestures: right of the editor.
const ImVec2 live_view_away(kvn_editor_test::canvas_w - 1.0f, 1.0f);

class LiveEditorView : public kvn_editor_test::editor_gl_test {
protected:
    void SetUp() override {
        editor_gl_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program's media cache, with its movie kind, taking drops as
        // the program's does: empty clips go to the editor's Live Editor.
        media.attach_editor_shell(&editor_shell);
        cache = std::make_unique<kvn_globalmediacache>(media, media.factory(), media,
                                                       kvn_app_context::current().modal_dialogs(), *config_held);
        opener_installed = std::make_unique<kvn_scoped_install<kvn_media_opener>>(*cache);
        services.cache = cache.get();
        editor = std::make_unique<kvn_editor>(services, editor_shell, layout_memory);
        // As the main layout places it: above the status field and the tabs.
        editor->set_bbox(kvn_rect(0.0f, 2.0f * status_units(), 17.0f * 0.7f, 10.0f));
        editor->select_tab(kvn_editor::live_editor_tab);
        use_default_clip(home.root() / "no default clip.avi");
    }
    void TearDown() override {
        editor.reset();
        if (registry) registry->frame_update();
        services.cache = nullptr;
        // The kept skin pictures are media of the cache.
        forget_skin_textures();
        opener_installed.reset();
        cache.reset();
        editor_gl_test::TearDown();
    }

    // One frame of the editor with the pointer at (x, y) (ImGui pixels) and
    // the buttons as given.
    void frame(ImVec2 at, bool left = false, bool right = false) {
        ImGui::GetIO().MouseDown[1] = right;
        imgui_frame(at.x, at.y, left, [&] { editor->draw(); });
    }
    void frames(int count, ImVec2 at) {
        for (int i = 0; i < count; ++i) frame(at);
    }
    const kvn_live_editor& view() const { return editor->get_live_editor(); }
    const std::vector<kvn_wptr<kvn_clip>>& clips() const { return view().get_clips(); }
    // Where a canvas point is on the display, as the panel drew it last.
    ImVec2 on_screen(float x, float y) const {
        const ImGuiWindow* window = ImGui::FindWindowByName("Live Editor");
        EXPECT_NE(window, nullptr);
        if (!window) return ImVec2(0.0f, 0.0f);
        const auto [offset_x, offset_y] = view().get_canvas().get_offset();
        const float zoom = view().get_canvas().get_zoom();
        return ImVec2(window->Pos.x + offset_x + x * zoom, window->Pos.y + offset_y + y * zoom);
    }
    // A right click at the point, then the item of the menu it opens at
    // that index (one line of text each).
    void pick_menu_item(ImVec2 at, int index = 0) {
        frame(at);
        frame(at, false, true);
        frames(2, at);
        const ImGuiContext& imgui = *ImGui::GetCurrentContext();
        ASSERT_FALSE(imgui.OpenPopupStack.empty()) << "no menu opened";
        const ImGuiWindow* menu = imgui.OpenPopupStack.back().Window;
        ASSERT_NE(menu, nullptr);
        const float line = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
        const ImVec2 item(menu->Pos.x + menu->WindowPadding.x + 8.0f,
                          menu->Pos.y + menu->WindowPadding.y + 4.0f + line * static_cast<float>(index));
        frame(item);
        frame(item, true);
        frame(item);
    }
    // The card the clip drew in the panel (a child window), else null.
    static const ImGuiWindow* card_window(const kvn_clip& clip) {
        const ImGuiWindow* live = ImGui::FindWindowByName("Live Editor");
        const std::string name = "/" + std::to_string(clip.get_id()) + "main";
        for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
            if (window->ParentWindow == live && std::string(window->Name).find(name) != std::string::npos)
                return window;
        }
        return nullptr;
    }
    void use_default_clip(const std::filesystem::path& path) {
        config_held->set_string("/windows/misc/", "defaultclip", path.string());
    }
    // A short movie of one colour, made by ffmpeg.
    std::filesystem::path make_movie(const std::string& name) {
        const std::filesystem::path path = home.root() / name;
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                      "-i", "color=c=red:s=64x48:r=25:d=0.4", "-c:v", "mpeg4", path.string()});
        return path;
    }

    kvn_test::log_recorder log;  // what the media cache reports
    // The program's objects without their slots made (the media cache's
    // drop targets find no registry of theirs).
    kvn_app_render_size render_size;
    kvn_built_engine_objects built{*config_held, kvn_app_context::current().modal_dialogs(), render_size,
                                   [] { return nullptr; }};
    kvn_media_cache_composition media{*config_held, kvn_app_context::current().modal_dialogs(), built};
    std::unique_ptr<kvn_globalmediacache> cache;
    std::unique_ptr<kvn_scoped_install<kvn_media_opener>> opener_installed;
    live_view_clip_services services;
    kvn_app_editor_shell editor_shell{kvn_app_context::current().modal_dialogs(),
                                      kvn_app_context::current().undo_history()};
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(LiveEditorView, TheCanvasOriginStartsInTheMiddleOfTheEditorAndTheWindowReachesTheEditor) {
    frames(3, live_view_away);
    const ImGuiWindow* window = ImGui::FindWindowByName("Live Editor");
    ASSERT_NE(window, nullptr) << "the panel is drawn in the Live Editor tab";
    const kvn_rect rect = editor->get_screen_rect_flipped();
    ASSERT_GT(rect.width(), 0.0f);
    EXPECT_EQ(view().get_canvas().get_offset(), place(rect.width() * 0.5f, rect.height() * 0.5f));
    EXPECT_EQ(imgui_window_widget(*window).target(), static_cast<kvn_widget*>(editor.get()));
    EXPECT_EQ(editor->get_tab_content(kvn_editor::live_editor_tab), &editor->live_editor());
}

TEST_F(LiveEditorView, AnEditorWithoutASizeLeavesTheCanvasAsItWas) {
    editor->set_bbox(kvn_rect(0.0f, 0.0f, 0.0f, 0.0f));
    frames(3, live_view_away);
    EXPECT_EQ(view().get_canvas().get_offset(), place(300.0f, 300.0f));
}

TEST_F(LiveEditorView, CreateClipNearTheWorldsEdgeKeepsTheNewClipInside) {
    const std::filesystem::path movie = make_movie("default clip.avi");
    frames(3, live_view_away);
    for (const bool with_default_file : {false, true}) {
        SCOPED_TRACE(with_default_file ? "with the default clip file" : "without a default clip file");
        use_default_clip(with_default_file ? movie : home.root() / "no default clip.avi");
        editor->live_editor().center_view_on(1150.0f, 1150.0f);
        frames(12, live_view_away);
        ASSERT_FALSE(view().get_canvas().is_animating());

        pick_menu_item(on_screen(1150.0f, 1150.0f));
        ASSERT_EQ(clips().size(), 1u);
        const kvn_wptr<kvn_clip> made = clips().back();
        ASSERT_TRUE(made);
        EXPECT_EQ(placed(*made), place(900.0f, 900.0f)) << "the 300 x 300 box inside the world";
        EXPECT_EQ(made->get_media() != nullptr, with_default_file);

        EXPECT_TRUE(editor->remove_live_clip(made));
        registry->frame_update();
    }
}

TEST_F(LiveEditorView, DroppedMediaFilesBecomeClipsWhereTheyFallAndOtherFilesAreSkipped) {
    const std::filesystem::path first = make_movie("first.avi");
    const std::filesystem::path second = make_movie("second.avi");
    const std::filesystem::path notes = home.root() / "notes.xyz";
    std::ofstream(notes) << "not a movie";
    frames(3, live_view_away);

    const ImVec2 at = on_screen(40.0f, -30.0f);
    frame(at);
    EXPECT_TRUE(editor->drop_files({wxString::FromUTF8(first.string())}));
    ASSERT_EQ(clips().size(), 1u);
    EXPECT_TRUE(placed_near(*clips()[0], place(40.0f, -30.0f)));
    EXPECT_NE(clips()[0]->get_media(), nullptr);

    // From another program: the pointer is elsewhere until the drop point
    // becomes ImGui's pointer, then the files go to the window under it.
    frames(2, live_view_away);
    const ImVec2 drop = on_screen(-100.0f, 60.0f);
    imgui_place_pointer_at(static_cast<int>(drop.x), static_cast<int>(drop.y));
    wxArrayString names;
    for (const std::filesystem::path& name : {notes, second, first}) names.Add(wxString::FromUTF8(name.string()));
    cache->add_files(names, kvn_live_editor::pointer_place, kvn_live_editor::pointer_place);
    ASSERT_EQ(clips().size(), 3u) << "two movies; the notes are no media";
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(placed_near(*clips()[i], place(-100.0f, 60.0f))) << "clip " << i;
        EXPECT_NE(clips()[i]->get_media(), nullptr) << "clip " << i;
    }
}

TEST_F(LiveEditorView, CardsFollowTheCanvasZoomAndARaisedCardIsDrawnLast) {
    const kvn_wptr<kvn_clip> first = editor->add_live_clip(nullptr, -700, -500);
    const kvn_wptr<kvn_clip> second = editor->add_live_clip(nullptr, -650, -450);
    frames(3, live_view_away);
    // A double click on the canvas's origin: zoom 0.5 ten frames later.
    const ImVec2 origin = on_screen(0.0f, 0.0f);
    frame(origin);
    frame(origin, true);
    frame(origin);
    frame(origin, true);
    frame(origin);
    frames(12, live_view_away);
    ASSERT_FLOAT_EQ(view().get_canvas().get_zoom(), 0.5f);
    for (const kvn_wptr<kvn_clip>& clip : {first, second}) {
        const ImGuiWindow* card = card_window(*clip);
        ASSERT_NE(card, nullptr);
        const auto [x, y] = placed(*clip);
        const ImVec2 at = on_screen(x, y);
        EXPECT_NEAR(card->Pos.x, at.x, 0.5f);
        EXPECT_NEAR(card->Pos.y, at.y, 0.5f);
        EXPECT_FLOAT_EQ(card->Size.x, kvn_clip::live_card_unit() * 0.5f);
    }
    EXPECT_LT(card_window(*first)->BeginOrderWithinParent, card_window(*second)->BeginOrderWithinParent);
    editor->raise_live_clip(first);
    frame(live_view_away);
    EXPECT_GT(card_window(*first)->BeginOrderWithinParent, card_window(*second)->BeginOrderWithinParent)
        << "drawn last, on top";
}

TEST_F(LiveEditorView, ZoomOutBringsTheWholeWorldIntoView) {
    frames(3, live_view_away);
    pick_menu_item(on_screen(0.0f, 0.0f), 1);
    frames(12, live_view_away);
    const kvn_render_canvas& canvas = view().get_canvas();
    EXPECT_FLOAT_EQ(canvas.get_zoom(), canvas.min_zoom());
    EXPECT_TRUE(clips().empty()) << "no clip made";
    const ImGuiWindow* window = ImGui::FindWindowByName("Live Editor");
    ASSERT_NE(window, nullptr);
    const auto [offset_x, offset_y] = canvas.get_offset();
    const float world = 2.0f * kvn_render_canvas::extent * canvas.get_zoom();
    EXPECT_GE(offset_x - world * 0.5f, 0.0f) << "the world's left edge inside the panel";
    EXPECT_LE(offset_x + world * 0.5f, window->Size.x) << "and its right edge";
    EXPECT_GE(offset_y - world * 0.5f, 0.0f);
    EXPECT_LE(offset_y + world * 0.5f, window->Size.y);
}

}  // namespace

// A clip replaced in a layer leaves the editor and goes at the frame's end;
// its movie's decoder (a thread and the codec's own) ends at once, so that
// clips replaced many times within one frame never hold a decoder each.
TEST_F(LiveEditorView, ARemovedClipsDecoderEndsAtOnceAndTheClipAtTheFramesEnd) {
    const std::filesystem::path movie = make_movie("movie.avi");
    frames(3, live_view_away);
    kvn_cached_media* media = cache->open_media(wxString::FromUTF8(movie.string()), false, false);
    ASSERT_NE(media, nullptr);
    const int before = t_decoder::live_count();  // the media's prepared decoder, if any
    std::vector<kvn_wptr<kvn_clip>> removed;
    for (int i = 0; i < 20; ++i) {
        const kvn_wptr<kvn_clip> clip = editor->add_live_clip(media, -1, -1);
        ASSERT_TRUE(clip && clip->get_media() == media);
        EXPECT_GE(t_decoder::live_count(), 1) << "a movie clip decodes";
        EXPECT_TRUE(editor->remove_live_clip(clip));
        EXPECT_LE(t_decoder::live_count(), before) << "removal " << i;
        removed.push_back(clip);
    }
    for (const kvn_wptr<kvn_clip>& clip : removed)
        EXPECT_TRUE(clip && !clip->get_media()) << "gone before the frame's end";
    registry->frame_update();
    for (const kvn_wptr<kvn_clip>& clip : removed) EXPECT_FALSE(clip);
}
