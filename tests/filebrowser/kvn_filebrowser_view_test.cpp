// The File Browser panel's view drawn under Xvfb in a headless ImGui frame:
// the entries' rows at each detail level, and the picture's thumbnail
// uploaded into a texture that reads back in the picture's colour.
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
#include "kvn_filebrowser_fixtures.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_eventreceiver_dispatch.h"
#include "widgets/kvn_imgui_test_frame.h"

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

// The height of the entry row "filebrowseritem_<index>" drawn last.
float row_height(int index) {
    const std::string name = "filebrowseritem_" + std::to_string(index);
    for (ImGuiWindow* window : GImGui->Windows)
        if (std::string(window->Name).find(name) != std::string::npos && window->Active) return window->Size.y;
    return -1.0f;
}

// The middle of the entry row "filebrowseritem_<index>" drawn last.
ImVec2 row_middle(int index) {
    const std::string name = "filebrowseritem_" + std::to_string(index);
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
        // The registry holds the widgets made while it exists.
        registry = std::make_unique<kvn_widgetregistry>();
        panel = kvn_wptr<kvn_filebrowser>(new kvn_filebrowser(*config, services, records.path().string()));
    }
    void TearDown() override {
        panel.destroy_target();
        registry.reset();
        imgui.reset();
        clear_texture_pool();
        pool_registration.reset();
    }
    void draw(float x = -1.0f, float y = -1.0f) {
        imgui->frame(x, y, false, [this] { panel->draw_view(); });
    }
    // A character event of the main canvas.
    static void type(int code, bool ctrl = false) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_controlDown = ctrl;
        dispatch_key_to_receivers(kvn_wxkeyevent(key, kvn_wxkeyevent::character));
    }

    temp_folder media;
    temp_folder records;
    kvn_test::scratch_config config;
    quiet_services services;
    std::unique_ptr<kvn_test::gl_window> window;
    kvn_texture_pool_store pool;
    std::unique_ptr<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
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
    draw(-1.0f, -1.0f);
    type('a', true);
    EXPECT_TRUE(panel->core().model().selection().empty()) << "the pointer is elsewhere";
    draw(100.0f, 400.0f);
    EXPECT_TRUE(panel->has_exclusive());
    type(1, true);  // Ctrl+A as its control code
    EXPECT_EQ(2u, panel->core().model().selection().size()) << "picture.png and sub";
    type(8);
    EXPECT_EQ(media.path().parent_path().string(), panel->core().model().current_path()) << "Backspace goes up";
    draw(-1.0f, -1.0f);
    EXPECT_FALSE(panel->has_exclusive());
    type(8);
    EXPECT_EQ(media.path().parent_path().string(), panel->core().model().current_path());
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
}

TEST_F(FilebrowserView, LeavingAFolderAndComingBackRestoresItsScrollPosition) {
    const std::string many = media / "many";
    fs::create_directory(many);
    fs::create_directory(many + "/inner");
    for (int i = 0; i < 80; ++i) write_bytes(many + "/file_" + std::to_string(100 + i) + ".txt", "t");
    panel->core().read_directory(many);
    for (int i = 0; i < 3; ++i) draw();
    ImGui::GetIO().MouseWheel = -3.0f;
    draw(300.0f, 500.0f);
    ImGui::GetIO().MouseWheel = 0.0f;
    draw(300.0f, 500.0f);
    draw(300.0f, 500.0f);
    const float scrolled = list_scroll();
    ASSERT_GT(scrolled, 0.05f) << "the wheel scrolled the long list";
    EXPECT_NEAR(scrolled, panel->core().model().scroll(), 0.01);

    panel->core().read_directory(many + "/inner");
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(0.0f, list_scroll()) << "a folder not seen before starts at the top";
    panel->core().model().go_up();
    for (int i = 0; i < 4; ++i) draw();
    EXPECT_NEAR(scrolled, list_scroll(), 0.01f);
}

}  // namespace
