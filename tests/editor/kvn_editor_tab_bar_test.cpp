// The editor's drawing: the row of tabs under it (five or six, equally
// wide), pressing and hovering them, and the current tab's content.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <vector>

#include "app/composition/kvn_app_editor_shell.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_tab_content.h"
#include "kvn_editor_gl_fixture.h"
#include "support/kvn_fake_clip_services.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_textbutton.h"

using kvn_editor_test::canvas_h;
using kvn_editor_test::canvas_w;

namespace {

// 476 of the 680 pixels.
constexpr float bar_width = 0.7f * canvas_w;  // the root divider at 0.7

// A tab's content that records how it was drawn.
struct recording_content : kvn_editor_tab_content {
    // Matrix and scissor are read during the call because the editor may put them back once the
    // content has been drawn; a look after the frame would come too late.
    void draw_tab(const kvn_rect& imgui_rect) override {
        rects.push_back(imgui_rect);
        modelview = get_matrix_copy(GL_MODELVIEW_MATRIX);
        scissored = is_scissor_enabled();
        // The window is begun without a position or size of its own, so what is read here is what
        // the editor laid down for the next window.
        if (begins_window) {
            ImGui::Begin("content");
            window_pos = ImGui::GetWindowPos();
            window_size = ImGui::GetWindowSize();
            ImGui::End();
        }
    }
    // For the capture tab this answer decides whether the bar shows the tab at all.
    bool has_content() const override { return rows; }

    bool rows = true;
    bool begins_window = false;
    std::vector<kvn_rect> rects;
    kvn_mat4 modelview{};
    bool scissored = false;
    ImVec2 window_pos;
    ImVec2 window_size;
};

class EditorDrawing : public kvn_editor_test::editor_gl_test {
protected:
    void SetUp() override {
        editor_gl_test::SetUp();
        // A skip or a failed assertion in the base set-up only leaves that function, so without
        // this check the editor would be built with no window or ImGui context.
        if (IsSkipped() || HasFatalFailure()) return;
        // At a content scale of 1 a status field is 30 pixels or 0.75 units high, so the box given
        // below runs from 1.5 to 10 units upwards and is 11.9 units wide: 476 x 340 pixels.
        editor = std::make_unique<kvn_editor>(clip_services, editor_shell, layout_memory);
        // As the main layout places it: above the status field and the tabs.
        editor->set_bbox(kvn_rect(0.0f, 2.0f * status_units(), 17.0f * 0.7f, 10.0f));
    }
    void TearDown() override {
        // The editor goes before the base tear-down ends the ImGui context and the GL window.
        editor.reset();
        editor_gl_test::TearDown();
    }

    void draw_frame(float x, float y, bool left_down, bool dragging = false) {
        imgui_frame(x, y, left_down, [&] {
            if (dragging) {
                // An external source needs no pressed button or dragged item, which lets a test
                // drag while the left button is up. It is begun before the editor draws, so that
                // the tabs find the drag under way in the same frame.
                constexpr ImGuiDragDropFlags outside =
                    ImGuiDragDropFlags_SourceExtern | ImGuiDragDropFlags_SourceNoPreviewTooltip;
                if (ImGui::BeginDragDropSource(outside)) {
                    ImGui::SetDragDropPayload("files", nullptr, 0);
                    ImGui::EndDragDropSource();
                }
            }
            editor->draw();
        });
    }
    // The centre of the tab's button as last drawn (ImGui pixels).
    ImVec2 tab_centre(std::int32_t position) const {
        // Needs a frame drawn beforehand, as the button gets its rectangle only when the bar is
        // drawn.
        const auto [x, y] = editor->tab_button(position).get_screen_rect().center();
        return ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
    // Frames with the pointer away and the button up: a drag ends.
    void let_go() {
        // ImGui keeps a payload through the frame after the one that last set it, so a single
        // frame would not end the drag.
        for (int i = 0; i < 3; ++i) draw_frame(canvas_w - 1.0f, 1.0f, false);
    }

    // The services and the shell are declared before the editor built on them, so they are
    // destroyed after it.
    kvn_test::default_clip_services clip_services;
    kvn_app_editor_shell editor_shell{kvn_app_context::current().modal_dialogs(),
                                      kvn_app_context::current().undo_history()};
    std::unique_ptr<kvn_editor> editor;
};

TEST_F(EditorDrawing, TheBarShowsFiveTabsUntilTheCaptureTabHasRowsThenSix) {
    recording_content progress;
    progress.rows = false;
    editor->set_tab_content(kvn_editor::capture, &progress);
    const float bar_height = 30.0f * get_content_scale();
    for (const int shown : {5, 6}) {
        SCOPED_TRACE(testing::Message() << shown << " tabs");
        progress.rows = shown == 6;
        // The pointer is at x = 679, right of the bar's end at 476, so it hovers no tab.
        draw_frame(canvas_w - 1.0f, 1.0f, false);
        const ImGuiWindow* bar = ImGui::FindWindowByName("tabs");
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->Pos.x, 0.0f);
        EXPECT_FLOAT_EQ(bar->Pos.y, canvas_h - 2.0f * bar_height) << "between the status field and the editor";
        EXPECT_FLOAT_EQ(bar->Size.x, bar_width);
        // The tabs share the width without gaps: five are 95.2 pixels wide each, so tab 2 starts
        // at 190.4; six are about 79.3 wide.
        for (int i = 0; i < shown; ++i) {
            const kvn_rect& item = editor->tab_button(i).get_screen_rect();
            EXPECT_NEAR(item.x1, i * bar_width / shown, 0.01f) << "tab " << i;
            EXPECT_NEAR(item.width(), bar_width / shown, 0.01f) << "tab " << i;
            EXPECT_NEAR(item.height(), bar_height, 0.01f) << "tab " << i;
        }
    }
    progress.rows = false;
    // The content is a local of this test and the editor lives until the tear-down, so the editor
    // must let go of it here.
    editor->set_tab_content(kvn_editor::capture, nullptr);
}

TEST_F(EditorDrawing, PressingATabSelectsIt) {
    // Draws the bar once so that the tab has a centre to point at.
    draw_frame(canvas_w - 1.0f, 1.0f, false);
    const ImVec2 keystone = tab_centre(kvn_editor::keystone);
    // A click takes three frames: pointer over the tab, button down, button up. The tab changes in
    // the last one.
    draw_frame(keystone.x, keystone.y, false);
    draw_frame(keystone.x, keystone.y, true);
    EXPECT_EQ(editor->get_current_tab(), kvn_editor::playlist) << "not on the press";
    draw_frame(keystone.x, keystone.y, false);
    EXPECT_EQ(editor->get_current_tab(), kvn_editor::keystone);
}

TEST_F(EditorDrawing, OnlyThePreloadAndPlaylistTabsOpenWhileADragRestsOnThemForASecond) {
    struct hover_case {
        std::int32_t position;
        bool dragging;
        bool switches;
    };
    draw_frame(canvas_w - 1.0f, 1.0f, false);
    for (const hover_case c :
         {hover_case{kvn_editor::playlist, true, true}, hover_case{kvn_editor::preload, true, true},
          hover_case{kvn_editor::live_editor_tab, true, false}, hover_case{kvn_editor::keystone, true, false},
          hover_case{kvn_editor::playlist, false, false}}) {
        SCOPED_TRACE(testing::Message() << "tab " << c.position << (c.dragging ? " with a drag" : " without a drag"));
        // None of the cases hovers this tab, so a switch to the hovered one always shows.
        editor->select_tab(kvn_editor::set);
        const ImVec2 at = tab_centre(c.position);
        // Engine time is in milliseconds and the hover begins at 10000, so 10900 is still short of
        // a second.
        for (const double ms : {10000.0, 10500.0, 10900.0}) {
            kvn_shell::set_engine_time(ms);
            draw_frame(at.x, at.y, false, c.dragging);
        }
        EXPECT_EQ(editor->get_current_tab(), kvn_editor::set) << "not before a second has passed";
        // 11200 is past the second; 13000 shows that a longer rest changes nothing more.
        for (const double ms : {11200.0, 13000.0}) {
            kvn_shell::set_engine_time(ms);
            draw_frame(at.x, at.y, false, c.dragging);
        }
        EXPECT_EQ(editor->get_current_tab(), c.switches ? c.position : kvn_editor::set);
        // Ends the drag and the hover, so that the next case, which sets the clock back to 10000,
        // starts its second anew.
        let_go();
    }
}

TEST_F(EditorDrawing, TheCurrentTabDrawsItsContentInTheEditorsRectangle) {
    struct content_case {
        std::int32_t tab;
        bool unit_view;
        bool scissored;
        bool placed_window;
    };
    // In ImGui pixels, with y down from the top of the canvas: the box less the two rows under it,
    // 476 x 340 at a content scale of 1.
    const kvn_rect editor_rect(0.0f, 0.0f, bar_width, canvas_h - 2.0f * 30.0f * get_content_scale());
    for (const content_case c :
         {content_case{kvn_editor::preload, false, false, false}, content_case{kvn_editor::keystone, true, true, false},
          content_case{kvn_editor::set, false, false, true}, content_case{kvn_editor::capture, true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab);
        recording_content content;
        content.begins_window = c.placed_window;
        editor->set_tab_content(c.tab, &content);
        editor->select_tab(c.tab);
        draw_frame(canvas_w - 1.0f, 1.0f, false);
        // Detached before the first assertion, since a failing ASSERT leaves the function and the
        // editor would keep a pointer to a destroyed content.
        editor->set_tab_content(c.tab, nullptr);

        ASSERT_EQ(content.rects.size(), 1u);
        EXPECT_NEAR(content.rects[0].x1, editor_rect.x1, 0.01f);
        EXPECT_NEAR(content.rects[0].y1, editor_rect.y1, 0.01f);
        EXPECT_NEAR(content.rects[0].x2, editor_rect.x2, 0.01f);
        EXPECT_NEAR(content.rects[0].y2, editor_rect.y2, 0.01f);
        EXPECT_EQ(content.scissored, c.scissored);
        EXPECT_FALSE(is_scissor_enabled()) << "the scissor is as it was after the content";
        if (c.unit_view) {
            // 30 x 30 units span the editor's box.
            const kvn_rect& box = editor->get_bbox();
            // The matrix is stored by columns: 0 and 5 are the scales, 12 and 13 the shift. At a
            // content scale of 1 the height scale is 8.5 / 30, about 0.283, and the shift upwards
            // is 1.5 units.
            EXPECT_NEAR(content.modelview[0] * 30.0f, box.width(), 1e-4f);
            EXPECT_NEAR(content.modelview[5] * 30.0f, box.height(), 1e-4f);
            EXPECT_NEAR(content.modelview[12], box.x1, 1e-4f);
            EXPECT_NEAR(content.modelview[13], box.y1, 1e-4f);
        }
        if (c.placed_window) {
            EXPECT_FLOAT_EQ(content.window_pos.x, editor_rect.x1);
            EXPECT_FLOAT_EQ(content.window_pos.y, editor_rect.y1);
            EXPECT_FLOAT_EQ(content.window_size.x, editor_rect.width());
            EXPECT_FLOAT_EQ(content.window_size.y, editor_rect.height());
        }
    }
}

}  // namespace
