// The Set window draws its patch panels and step panel in a headless ImGui
// frame; a create request opens the create dialog in the next frame, and a
// maximized patch shows its settings.
#include <functional>

#include "imgui/kvn_imgui_test_context.h"

#include "preload/kvn_patchset_fixture.h"
#include "widgetkinds/buttons/kvn_playbutton.h"

namespace kvn_patchset_test {
namespace {

class set_window_test : public patchset_test {
protected:
    void draw_frame() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(800.0f, 600.0f));
        set().draw();
        ImGui::Render();
    }
    static bool window_exists_containing(const char* part) {
        for (ImGuiWindow* window : GImGui->Windows) {
            if (std::string(window->Name).find(part) != std::string::npos && window->Active) return true;
        }
        return false;
    }
};

TEST_F(set_window_test, the_window_draws_patches_and_opens_the_create_dialog) {
    kvn_test::imgui_context context(1024.0f, 768.0f);
    context.build_fonts();
    kvn_patch& a = add_movie_patch("A", "a.mp4", 1);
    add_movie_patch("B", "b.mp4", 2);
    draw_frame();
    EXPECT_TRUE(window_exists_containing("set_patches"));
    EXPECT_TRUE(window_exists_containing("set_panel"));
    EXPECT_TRUE(window_exists_containing(("patch" + std::to_string(a.get_id())).c_str()));
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    EXPECT_FALSE(window_exists_containing("Enter Patch Name"));

    set().request_create_with(2);
    draw_frame();
    EXPECT_FALSE(set().has_create_request());
    EXPECT_TRUE(window_exists_containing("Enter Patch Name")) << "no current patch: a name only";

    a.toggle_maximize();
    draw_frame();
    draw_frame();
    draw_frame();
    EXPECT_TRUE(a.is_maximized());
    EXPECT_TRUE(window_exists_containing("render_controls"));
}

// The patch's transport: the play button always shows the play triangle, the
// stop button never does, whether the patch was drawn, played or stopped.
TEST_F(set_window_test, the_patch_stop_button_shows_the_stop_symbol) {
    kvn_test::imgui_context context(1024.0f, 768.0f);
    context.build_fonts();
    kvn_patch& patch = add_movie_patch("A", "a.mp4", 1);
    const auto button = [&](const char* name) {
        auto* found = dynamic_cast<kvn_playbutton*>(patch.get_child(name).target());
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"drawn", [] {}}, {"played", [&] { patch.play(); }}, {"stopped", [&] { patch.stop(); }}};
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        draw_frame();
        kvn_playbutton* play = button("playbutton");
        kvn_playbutton* stop = button("stopbutton");
        ASSERT_TRUE(play && stop);
        EXPECT_TRUE(play->shows_play_symbol());
        EXPECT_FALSE(stop->shows_play_symbol());
    }
}

}  // namespace
}  // namespace kvn_patchset_test
