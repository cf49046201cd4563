// The window guard of the panels: content that throws still leaves ImGui's
// window and colour stacks as they were, the exception reaches the caller,
// and content is not drawn when the window's begin answered false.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <stdexcept>

#include "imgui/items/kvn_imgui_window_guard.h"
#include "kvn_imgui_test_context.h"

namespace {

struct window_guard_case {
    const char* name;
    bool begin_answers;
    bool content_throws;
    bool drawn;
};

TEST(ImguiWindowGuard, TheStacksStayBalancedWhateverTheContentDoes) {
    const window_guard_case cases[] = {
        {"drawn", true, false, true},
        {"collapsed: no content", false, false, false},
        {"content throws", true, true, true},
    };
    kvn_test::imgui_context imgui(400.0f, 300.0f);
    imgui.build_fonts();
    ImGui::NewFrame();
    for (const window_guard_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int windows = GImGui->CurrentWindowStack.Size;
        const int colours = GImGui->ColorStack.Size;
        bool drawn = false;
        const auto draw = [&] {
            imgui_draw_in_window(
                ImVec4(0.1f, 0.2f, 0.3f, 1.0f),
                [&] {
                    ImGui::Begin(c.name);
                    return c.begin_answers;
                },
                [&] {
                    drawn = true;
                    EXPECT_EQ(GImGui->ColorStack.Size, colours + 1) << "the background is pushed";
                    if (c.content_throws) throw std::runtime_error("drawing failed");
                });
        };
        if (c.content_throws)
            EXPECT_THROW(draw(), std::runtime_error);
        else
            EXPECT_NO_THROW(draw());
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(GImGui->CurrentWindowStack.Size, windows);
        EXPECT_EQ(GImGui->ColorStack.Size, colours);
    }
    ImGui::EndFrame();
}

}  // namespace
