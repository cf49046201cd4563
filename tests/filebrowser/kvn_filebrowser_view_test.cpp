// The File Browser panel's view drawn under Xvfb in a headless ImGui frame:
// the entries' rows at each detail level, the picture's thumbnail uploaded
// into a texture that reads back in the picture's colour, the keys and the
// wheel of the main canvas while the pointer is over the panel, and the
// smooth scroll back to a folder's position.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <GL/glew.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "browser/kvn_filebrowser.h"
#include "browser/kvn_filebrowser_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_filebrowser_fixtures.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

class quiet_services : public kvn_filebrowser_services {
public:
    bool add_live_clip(const std::string&, bool) override { return true; }
    bool ask_yes_no(const std::string& question, const std::string&) override {
        questions.push_back(question);
        return false;
    }
    void load_show(const std::string& path) override { shows.push_back(path); }
    void open_folder(const std::string&) override {}
    std::vector<std::string> shows;
    std::vector<std::string> questions;
};

// Counts the key events that reach the background.
class key_counter : public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent> {
public:
    key_counter() { add_background_receiver(); }
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent) override {
        ++count;
        return t_eventreceiver_event_result::event_not_consumed;
    }
    int count = 0;
};

// The height of the entry row "filebrowseritem_<index>" (or another kind
// of row) drawn last.
float row_height(int index, const std::string& kind = "filebrowseritem_") {
    const std::string name = kind + std::to_string(index);
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find(name) != std::string::npos && window->Active) return window->Size.y;
    return -1.0f;
}

// The middle of the entry row "filebrowseritem_<index>" (or another kind
// of row) drawn last.
ImVec2 row_middle(int index, const std::string& kind = "filebrowseritem_") {
    const std::string name = kind + std::to_string(index);
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find(name) != std::string::npos && window->Active)
            return ImVec2(window->Pos.x + window->Size.x / 2.0f, window->Pos.y + window->Size.y / 2.0f);
    return ImVec2(-1.0f, -1.0f);
}

// The list's scroll position, 0 top .. 1 bottom (-1 without a list).
float list_scroll() {
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find("file_browser_list") != std::string::npos && window->Active)
            return window->ScrollMax.y > 0.0f ? window->Scroll.y / window->ScrollMax.y : 0.0f;
    return -1.0f;
}

// The textures the last frame drew other than the font's.
std::set<GLuint> drawn_textures() {
    std::set<GLuint> textures;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int list = 0; data && list < data->CmdListsCount; ++list)
        for (const ImDrawCmd& command : data->CmdLists[list]->CmdBuffer)
            if (command.TextureId != ImGui::GetIO().Fonts->TexID)
                textures.insert(static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(command.TextureId)));
    return textures;
}

class FilebrowserView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<kvn_test::gl_window>();
        ASSERT_TRUE(window->ok());
        // The pool the media cache would own: the entries take their textures there.
        pool_registration = std::make_unique<kvn_texture_pool_registration>(pool);
        make_picture(media / "picture.png", "#E01010", "64x48");
        fs::create_directory(media / "sub");
        config->set_string("/filebrowser/", "lastpath", media.path().string());
        imgui = std::make_unique<kvn_test::imgui_test_context>(600.0f, 800.0f);
        // The registry holds the widgets made while it exists; the panel's
        // resizer reads the main frame's DPI scale.
        main_frame = std::make_unique<kvn_test::main_frame_scope>();
        registry = std::make_unique<kvn_widgetregistry>();
        panel = kvn_wptr<kvn_filebrowser>(new kvn_filebrowser(*config, services, records.path().string()));
    }
    void TearDown() override {
        panel.destroy_target();
        registry.reset();
        main_frame.reset();
        imgui.reset();
        clear_texture_pool();
        pool_registration.reset();
    }
    void draw(float x = -1.0f, float y = -1.0f) {
        imgui->frame(x, y, false, [this] { panel->draw_view(); });
    }
    // A frame at ms of engine time: the registry's update (value fades),
    // then the view.
    void draw_at(double ms, float x, float y) {
        kvn_shell::set_engine_time(ms);
        registry->frame_update();
        draw(x, y);
    }
    // A character event of the main canvas.
    static void type(int code, bool ctrl = false) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_controlDown = ctrl;
        dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::character));
    }
    // A key-down event of the main canvas.
    static void press(int code) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::key_down));
    }
    // One wheel notch over ImGui's windows as the main canvas hands it on;
    // true when the panel took it.
    static void wheel(int rotation, bool ctrl = false) {
        wxMouseEvent turn(wxEVT_MOUSEWHEEL);
        turn.m_wheelRotation = rotation;
        turn.m_wheelDelta = 120;
        turn.m_controlDown = ctrl;
        dispatch_mouse_to_exclusive_receivers(turn);
    }
    bool has_keys() const { return static_cast<const kvn_filebrowser::key_receiver&>(*panel).has_exclusive(); }
    bool has_mouse() const { return static_cast<const kvn_filebrowser::mouse_receiver&>(*panel).has_exclusive(); }

    temp_folder media;
    temp_folder records;
    kvn_test::scratch_config config;
    quiet_services services;
    std::unique_ptr<kvn_test::gl_window> window;
    kvn_texture_pool_store pool;
    std::unique_ptr<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
    std::unique_ptr<kvn_test::main_frame_scope> main_frame;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_wptr<kvn_filebrowser> panel;
};

TEST_F(FilebrowserView, RowsAtEachDetailLevelAndTheThumbnailInItsTexture) {
    // Entries: 0 the parent, 1 picture.png, 2 sub.
    panel->core().model().set_detail_value(1.0);
    std::set<GLuint> textures;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((textures = drawn_textures()).empty() && std::chrono::steady_clock::now() < deadline) draw();
    ASSERT_EQ(1u, textures.size()) << "the picture's thumbnail was never drawn";
    std::vector<std::uint8_t> pixels(256 * 256 * 4);
    glBindTexture(GL_TEXTURE_2D, *textures.begin());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::size_t middle = (128 * 256 + 128) * 4;
    EXPECT_NEAR(0xE0, pixels[middle], 3) << "red (3 levels)";
    EXPECT_NEAR(0x10, pixels[middle + 1], 3);
    EXPECT_NEAR(0x10, pixels[middle + 2], 3);

    const float frame = ImGui::GetFrameHeight();
    const struct {
        double value;
        float file_row;
        float folder_row;
    } levels[] = {{0.0, frame, frame},
                  {0.5, 2.0f * frame + 8.0f, std::max(frame, (2.0f * frame + 8.0f) * 0.5f)},
                  {1.0, 3.0f * frame + 20.0f, std::max(frame, (3.0f * frame + 20.0f) * 0.4f)}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.value);
        panel->core().model().set_detail_value(level.value);
        draw();
        draw();
        EXPECT_NEAR(level.file_row, row_height(1), 1.0f) << "ImGui rounds a child's size to whole pixels";
        EXPECT_NEAR(level.folder_row, row_height(2), 1.0f);
    }

    // The shortcuts (the home folder and "This PC") are rows of one frame
    // height whatever the level; a click on "This PC" shows the drives.
    EXPECT_NEAR(frame, row_height(0, "filebrowsershortcut_"), 1.0f);
    const ImVec2 drives = row_middle(1, "filebrowsershortcut_");
    ASSERT_GT(drives.x, 0.0f);
    imgui->frame(drives.x, drives.y, false, [this] { panel->draw_view(); });
    imgui->frame(drives.x, drives.y, true, [this] { panel->draw_view(); });
    imgui->frame(drives.x, drives.y, false, [this] { panel->draw_view(); });
    EXPECT_EQ("", panel->core().model().current_path());
}

TEST_F(FilebrowserView, TheThumbnailsTextureGoesBackToThePoolWhenTheFolderIsLeft) {
    panel->core().model().set_detail_value(1.0);
    std::set<GLuint> textures;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((textures = drawn_textures()).empty() && std::chrono::steady_clock::now() < deadline) draw();
    ASSERT_EQ(1u, textures.size()) << "the picture's thumbnail was never drawn";
    const GLuint texture = *textures.begin();
    EXPECT_TRUE(is_pooled_texture(texture));
    panel->core().read_directory(media / "sub");
    draw();
    GLuint again = acquire_pooled_texture(256, 256, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    EXPECT_EQ(texture, again) << "the free texture is taken again";
    release_pooled_texture(again);
}

TEST_F(FilebrowserView, KeysReachThePanelWhileThePointerIsOverIt) {
    const std::string root = media.path().string();
    key_counter behind;
    draw(-1.0f, -1.0f);
    type('a', true);
    press('A');
    EXPECT_TRUE(panel->core().model().selection().empty()) << "the pointer is elsewhere";
    EXPECT_EQ(2, behind.count);
    draw(100.0f, 400.0f);
    EXPECT_TRUE(has_keys());
    EXPECT_TRUE(has_mouse()) << "entering takes the mouse too";
    EXPECT_GT(panel->get_hover_time(), 0);
    type(1, true);  // Ctrl+A as its control code
    EXPECT_EQ(2u, panel->core().model().selection().size()) << "picture.png and sub";
    press('A');
    type('q');
    EXPECT_EQ(2, behind.count) << "every key event stops at the panel, acted on or not";

    // Escape puts the right edge back on the remembered one: no key acts
    // until the panel is drawn again.
    EXPECT_FALSE(panel->is_initial_width());
    type(27);
    EXPECT_TRUE(panel->is_initial_width());
    type(8);
    EXPECT_EQ(root, panel->core().model().current_path()) << "Backspace after Escape";
    draw(100.0f, 400.0f);
    type(8);
    EXPECT_EQ(media.path().parent_path().string(), panel->core().model().current_path()) << "Backspace goes up";

    draw(-1.0f, -1.0f);
    EXPECT_FALSE(has_keys());
    EXPECT_FALSE(has_mouse());
    EXPECT_EQ(0, panel->get_hover_time());
    type(8);
    EXPECT_EQ(media.path().parent_path().string(), panel->core().model().current_path());
    EXPECT_EQ(3, behind.count);

    // Notifications: kinds -2, 0 and 1 take both, 5 gives them up.
    for (const float kind : {-2.0f, 0.0f, 1.0f}) {
        panel->receive_notification({3.0f, 0.0f, 0.0f, kind});
        EXPECT_TRUE(has_keys() && has_mouse()) << kind;
        panel->receive_notification({3.0f, 0.0f, 0.0f, 5.0f});
        EXPECT_FALSE(has_keys() || has_mouse()) << kind;
    }
}

TEST_F(FilebrowserView, AnEntryDraggedOntoAFolderEntryAsksToMoveTheSelection) {
    // Entries: 0 the parent, 1 picture.png, 2 sub.
    draw();
    draw();
    const ImVec2 from = row_middle(1);
    const ImVec2 to = row_middle(2);
    ASSERT_GT(from.x, 0.0f);
    ASSERT_GT(to.y, from.y);
    imgui->frame(from.x, from.y, false, [this] { panel->draw_view(); });
    imgui->frame(from.x, from.y, true, [this] { panel->draw_view(); });
    for (int step = 1; step <= 6; ++step) {
        const float y = from.y + (to.y - from.y) * static_cast<float>(step) / 6.0f;
        imgui->frame(from.x, y, true, [this] { panel->draw_view(); });
    }
    imgui->frame(to.x, to.y, false, [this] { panel->draw_view(); });
    EXPECT_EQ(std::vector<std::string>{"Do you want to move these items?"}, services.questions);
    EXPECT_EQ(std::set<std::string>{media / "picture.png"}, panel->core().model().selection());
    EXPECT_TRUE(fs::exists(media / "picture.png")) << "No was answered";

    // The parent link takes drops as well (into the folder above), and has
    // the entries' pop-up menu.
    const ImVec2 parent = row_middle(0);
    ASSERT_LT(parent.y, from.y);
    imgui->frame(from.x, from.y, false, [this] { panel->draw_view(); });
    imgui->frame(from.x, from.y, true, [this] { panel->draw_view(); });
    for (int step = 1; step <= 6; ++step) {
        const float y = from.y + (parent.y - from.y) * static_cast<float>(step) / 6.0f;
        imgui->frame(from.x, y, true, [this] { panel->draw_view(); });
    }
    imgui->frame(parent.x, parent.y, false, [this] { panel->draw_view(); });
    EXPECT_EQ(2u, services.questions.size()) << "dropped on \"..\"";
    EXPECT_TRUE(fs::exists(media / "picture.png"));
    imgui->frame_with_buttons(parent, false, true, [this] { panel->draw_view(); });
    imgui->frame_with_buttons(parent, false, false, [this] { panel->draw_view(); });
    imgui->frame_with_buttons(parent, false, false, [this] { panel->draw_view(); });
    EXPECT_EQ(1, GImGui->OpenPopupStack.Size) << "the pop-up menu of \"..\"";
}

TEST_F(FilebrowserView, LeavingAFolderAndComingBackRestoresItsScrollPosition) {
    const std::string many = media / "many";
    fs::create_directory(many);
    fs::create_directory(many + "/inner");
    for (int i = 0; i < 80; ++i) write_bytes(many + "/file_" + std::to_string(100 + i) + ".txt", "t");
    panel->core().read_directory(many);
    double t = 1000.0;
    for (int i = 0; i < 3; ++i) draw_at(t += 20.0, -1.0f, -1.0f);
    wheel(-120);
    EXPECT_EQ(0.0f, panel->get_scroll_position()) << "the pointer is elsewhere";

    // Each notch down scrolls a tenth of the range, smoothly in 100 ms.
    draw_at(t += 20.0, 300.0f, 500.0f);
    for (int notch = 0; notch < 3; ++notch) {
        wheel(-120);
        draw_at(t += 100.0, 300.0f, 500.0f);
    }
    const float scrolled = panel->get_scroll_position();
    EXPECT_NEAR(0.3f, scrolled, 1e-4f);
    wheel(120);
    draw_at(t += 50.0, 300.0f, 500.0f);
    EXPECT_NEAR(0.25f, panel->get_scroll_position(), 1e-4f) << "half way up after 50 ms";
    draw_at(t += 50.0, 300.0f, 500.0f);
    wheel(-120);
    draw_at(t += 100.0, 300.0f, 500.0f);
    draw_at(t += 20.0, 300.0f, 500.0f);
    EXPECT_NEAR(scrolled, list_scroll(), 0.01f) << "the list shows the panel's position";
    EXPECT_NEAR(scrolled, panel->core().model().scroll(), 0.01);

    // With Ctrl held the wheel moves the detail slider instead.
    wheel(120, true);
    EXPECT_NEAR(0.1, panel->core().model().detail_value(), 1e-9);
    wheel(-120, true);
    wheel(-120, true);
    EXPECT_EQ(0.0, panel->core().model().detail_value()) << "clamped at 0";
    EXPECT_NEAR(scrolled, panel->get_scroll_position(), 1e-4f);

    panel->core().read_directory(many + "/inner");
    for (int i = 0; i < 8; ++i) draw_at(t += 20.0, 300.0f, 500.0f);
    EXPECT_EQ(0.0f, panel->get_scroll_position()) << "a folder not seen before starts at the top";
    panel->core().model().go_up();
    draw_at(t += 20.0, 300.0f, 500.0f);
    draw_at(t += 50.0, 300.0f, 500.0f);
    EXPECT_NEAR(scrolled / 2.0f, panel->get_scroll_position(), 0.03f) << "on its way back after 50 of 100 ms";
    for (int i = 0; i < 4; ++i) draw_at(t += 40.0, 300.0f, 500.0f);
    EXPECT_NEAR(scrolled, list_scroll(), 0.01f);
}

}  // namespace
