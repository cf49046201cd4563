// The main window's ImGui output drawn into a GL canvas (under Xvfb, pixels
// read back): the placeholders over the windows, the draw commands that
// must not stop each other, and the GL state left behind.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "imgui/backend/kvn_imgui_font_texture.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "imgui/backend/kvn_widget_imgui_dummy.h"
#include "kvn_imgui_gl_fixture.h"
#include "kvn_imgui_test_context.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

constexpr int render_canvas_width = 200;
constexpr int render_canvas_height = 150;
// ImGui leaves out the draw list of a window that draws nothing: these
// windows draw their background.
constexpr ImGuiWindowFlags plain_window = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings;

using kvn_test::near_colour;
using kvn_test::rgba;

// Within half a pixel: the rectangles are projected in floating point.
::testing::AssertionResult near_rect(const kvn_rect& seen, const kvn_rect& wanted) {
    const float d = 0.5f;
    if (std::abs(seen.x1 - wanted.x1) > d || std::abs(seen.y1 - wanted.y1) > d || std::abs(seen.x2 - wanted.x2) > d ||
        std::abs(seen.y2 - wanted.y2) > d) {
        return ::testing::AssertionFailure()
               << "rect (" << seen.x1 << ", " << seen.y1 << ", " << seen.x2 << ", " << seen.y2 << "), wanted ("
               << wanted.x1 << ", " << wanted.y1 << ", " << wanted.x2 << ", " << wanted.y2 << ") within 0.5 px";
    }
    return ::testing::AssertionSuccess();
}

// Blue 64 is a clear value of 0.25 in eight bits (0.25 * 255 = 63.75).
const rgba background{0, 0, 64, 255};

// Gives each test a 200 by 150 canvas with helpers to open windows, fill rectangles and find
// recorded placeholders. Windows and fills take ImGui pixels with y down, while pixel reads and
// recorded rectangles use GL pixels with y up; gl_y converts a row, so ImGui row 0 is GL row 149.
class ImGuiRender : public kvn_test::imgui_gl_test {
protected:
    ImGuiRender() : imgui_gl_test(render_canvas_width, render_canvas_height) {}

    // One ImGui frame with draw() inside it, drawn over the background.
    void frame(const std::function<void()>& draw) { frame_over(background, draw); }

    // A window at (x, y) (ImGui pixels, y down) of the given size.
    static void window(const char* name, float x, float y, float w, float h, ImGuiWindowFlags flags = plain_window) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        // The window stays open on return: the caller draws into it and then calls ImGui::End().
        ImGui::Begin(name, nullptr, flags);
    }

    // A filled rectangle in the current window's draw list (ImGui pixels).
    static void fill(float x0, float y0, float x1, float y1, ImU32 colour) {
        // The coordinates are those of the display, not relative to the window, and the current
        // window's clip rectangle still cuts the fill.
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), colour);
    }

    // GL y of an ImGui row.
    static int gl_y(int imgui_y) { return render_canvas_height - 1 - imgui_y; }

    // Goes from the window's name to its placeholder, then looks for that widget's id among the
    // recorded rectangles. The result is null if the window has no placeholder or if none was
    // recorded for it. It points into the recorded entries, so use it before the next frame
    // records new ones.
    const t_screen_rect_entry* rect_of(const char* name) const {
        const auto found = imgui_placeholder_widgets().find(name);
        if (found == imgui_placeholder_widgets().end()) return nullptr;
        for (const t_screen_rect_entry& entry : screen_rects()) {
            if (entry.id == found->second->get_id()) return &entry;
        }
        return nullptr;
    }
};

TEST_F(ImGuiRender, TheWindowInFrontGetsTheNearerPlaceholder) {
    // The windows overlap at x 50..90 and y 40..70. The one begun last is in front.
    frame([] {
        window("back", 10, 10, 80, 60);
        ImGui::End();
        window("front", 50, 40, 80, 60);
        ImGui::End();
    });
    // ImGui keeps a fallback debug window of its own in each frame; as nothing draws into it, it
    // must not get a placeholder.
    ASSERT_EQ(imgui_placeholder_widgets().size(), 2u);
    const t_screen_rect_entry* back = rect_of("back");
    const t_screen_rect_entry* front = rect_of("front");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(front, nullptr);
    // GL pixels, y up: the window's bottom edge at 150 - (top + height).
    EXPECT_TRUE(near_rect(back->rect, kvn_rect(10, 80, 90, 140)));
    // Top 40 and height 60 give a bottom edge at 150 - 100 = 50 and a top edge at 150 - 40 = 110.
    EXPECT_TRUE(near_rect(front->rect, kvn_rect(50, 50, 130, 110)));
    EXPECT_LT(front->depth, back->depth) << "the front window's placeholder lies nearer";
    for (const auto& placeholder : imgui_placeholder_widgets()) {
        EXPECT_EQ(placeholder.second->get_type_id(), 59);
    }

    // In the overlap the hit test finds the front window first.
    const std::vector<kvn_wptr<kvn_widget>> under = find_topmost_widgets_at(70, 100);
    // The point (70, 100) lies in both rectangles, whose overlap in GL pixels is x 50..90 and y
    // 80..110. The order of the result therefore depends on depth alone.
    ASSERT_EQ(under.size(), 2u);
    EXPECT_EQ(under[0].target(), imgui_placeholder_widgets().at("front").get());
    EXPECT_EQ(under[1].target(), imgui_placeholder_widgets().at("back").get());

    // Placeholders are made once and reused.
    const auto* first = imgui_placeholder_widgets().at("back").get();
    frame([] {
        window("back", 10, 10, 80, 60);
        ImGui::End();
    });
    // The same address shows that the widget made in the first frame was kept, not replaced by a
    // new one under the same name.
    EXPECT_EQ(imgui_placeholder_widgets().at("back").get(), first);
    EXPECT_EQ(screen_rects().size(), 1u) << "only the window drawn this frame is recorded";
}

TEST_F(ImGuiRender, AWindowPartlyOffTheCanvasStartsAtZeroWithItsFullSize) {
    frame([] {
        // Only 50 by 40 pixels of this window are on the canvas. The recorded rectangle is moved
        // and not cut, so it reaches past the visible part.
        window("off", -30, -20, 80, 60);
        ImGui::End();
    });
    const t_screen_rect_entry* off = rect_of("off");
    ASSERT_NE(off, nullptr);
    // Left and top raised to 0; width 80 and height 60 kept.
    EXPECT_TRUE(near_rect(off->rect, kvn_rect(0, 90, 80, 150)));
}

TEST_F(ImGuiRender, AHiddenWindowRecordsNothingButItsListStillDraws) {
    // The steps of a frame are written out here because the window has to be changed between
    // ImGui::Render() and the drawing.
    ImGui::NewFrame();
    window("hidden", 20, 20, 40, 40);
    fill(20, 20, 60, 60, IM_COL32(255, 0, 0, 255));
    ImGui::End();
    ImGui::Render();
    // ImGui leaves hidden windows out when it gathers the draw lists, so the flag is set after
    // Render(). The list is then still in the draw data, and only the recording of placeholders
    // sees the window as hidden.
    ImGui::FindWindowByName("hidden")->Hidden = true;
    glClearColor(0, 0, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Clears what was recorded earlier, so that the check for an empty list below speaks of this
    // drawing alone.
    reset_screen_rects();
    imgui_render_draw_data(ImGui::GetDrawData());
    glFinish();
    EXPECT_TRUE(screen_rects().empty());
    EXPECT_TRUE(imgui_placeholder_widgets().empty()) << "no placeholder is made for a hidden window";
    EXPECT_TRUE(near_colour(window_->read_pixel(40, gl_y(40)), rgba{255, 0, 0, 255}));
}

TEST_F(ImGuiRender, APlaceholderChangesNoPixelAndAddsOneHitRectangle) {
    kvn_widget_imgui_dummy placeholder;
    EXPECT_EQ(placeholder.get_type_id(), 59);
    EXPECT_TRUE(placeholder.get_bbox().equals(kvn_rect(0, 0, 1, -1)));

    // Each channel differs from the transparent black set as the colour below, so a written pixel
    // would show in the comparison.
    glClearColor(0.5f, 0.25f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<unsigned char> before = kvn_test::read_back_buffer(render_canvas_width, render_canvas_height);
    // The placeholder's rectangle is worked out from the current viewport and matrices, so all of
    // them are set before draw(). The projection puts y = 0 at the top, as ImGui does.
    set_viewport_int(0, 0, render_canvas_width, render_canvas_height);
    matrix_mode_projection();
    load_identity_matrix();
    set_ortho(0, render_canvas_width, render_canvas_height, 0, -1, 1);
    matrix_mode_modelview();
    load_identity_matrix();
    // The box of 0..1 by 0..-1 becomes x 20..120 and y 120..20 counted downwards. In GL pixels
    // that is y 30..130, as checked below.
    translate_matrix(20, 20 + 100, 0.5f);
    scale_matrix(100, 100, 1);
    set_color(kvn_color{0, 0, 0, 0});
    placeholder.draw();
    EXPECT_EQ(kvn_test::read_back_buffer(render_canvas_width, render_canvas_height), before) << "exactly, every pixel";
    ASSERT_EQ(screen_rects().size(), 1u);
    EXPECT_EQ(screen_rects()[0].id, placeholder.get_id());
    EXPECT_TRUE(near_rect(screen_rects()[0].rect, kvn_rect(20, 30, 120, 130)));
}

TEST_F(ImGuiRender, MakingPlaceholdersLeavesTheActiveWidgetActive) {
    kvn_test::probe_widget pressed;
    // The placeholder for the window "new" is first made while this widget is active, and making
    // it must not take that role over.
    registry->set_active_widget(pressed.self());
    frame([] {
        window("new", 10, 10, 50, 50);
        ImGui::End();
    });
    ASSERT_EQ(imgui_placeholder_widgets().size(), 1u);
    EXPECT_EQ(registry->get_active_widget().target(), &pressed);
    imgui_placeholder_widgets().clear();
}

// An exception that got out of the renderer would end the test, so it has to be caught at the
// command that raised it for the later fills to appear.
void throwing_callback(const ImDrawList*, const ImDrawCmd*) { throw std::runtime_error("widget failed"); }

// Leaves depth testing on with a test that no fragment passes.
void depth_callback(const ImDrawList*, const ImDrawCmd*) {
    // The fills after this callback show only if the renderer switches depth testing off again
    // before its next command.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
}

TEST_F(ImGuiRender, FailingCallbacksAndEmptyClipsStopNoLaterCommand) {
    frame([] {
        // The window covers the whole canvas but has no background, so pixels that no fill reaches
        // keep the clear colour.
        window("widgets", 0, 0, 200, 150, plain_window | ImGuiWindowFlags_NoBackground);
        ImDrawList* list = ImGui::GetWindowDrawList();
        // This only queues the callback; it runs, and throws, when the draw data is rendered after
        // the frame.
        list->AddCallback(throwing_callback, nullptr);
        fill(10, 10, 40, 40, IM_COL32(255, 0, 0, 255));
        list->AddCallback(depth_callback, nullptr);
        fill(50, 10, 80, 40, IM_COL32(0, 255, 0, 255));
        // The clip has no width, while the white fill under it spans x 100..130. Pixel 115 would
        // turn white if the clip were ignored.
        list->PushClipRect(ImVec2(100, 10), ImVec2(100, 40));  // empty
        fill(100, 10, 130, 40, IM_COL32(255, 255, 255, 255));
        list->PopClipRect();
        fill(140, 10, 170, 40, IM_COL32(255, 255, 0, 255));
        ImGui::End();
        // A second window has a draw list of its own, which shows that trouble in one list does
        // not stop the next.
        window("later", 10, 60, 60, 60, plain_window | ImGuiWindowFlags_NoBackground);
        fill(20, 70, 50, 100, IM_COL32(0, 255, 255, 255));
        ImGui::End();
    });
    // The callback's comparison is replaced by GL's default, so that it does not outlast this
    // test.
    glDepthFunc(GL_LESS);
    EXPECT_TRUE(near_colour(window_->read_pixel(25, gl_y(25)), rgba{255, 0, 0, 255})) << "after a throwing callback";
    EXPECT_TRUE(near_colour(window_->read_pixel(65, gl_y(25)), rgba{0, 255, 0, 255})) << "after depth was left on";
    EXPECT_TRUE(near_colour(window_->read_pixel(115, gl_y(25)), background)) << "the empty clip draws nothing";
    EXPECT_TRUE(near_colour(window_->read_pixel(155, gl_y(25)), rgba{255, 255, 0, 255})) << "after the empty clip";
    EXPECT_TRUE(near_colour(window_->read_pixel(35, gl_y(85)), rgba{0, 255, 255, 255})) << "the next list";
    ASSERT_NE(rect_of("widgets"), nullptr);
    ASSERT_NE(rect_of("later"), nullptr);
    // Each callback moves the later placeholders 0.01 nearer.
    EXPECT_LT(rect_of("later")->depth, rect_of("widgets")->depth);
}

TEST_F(ImGuiRender, LeavesTheGlStateAsItFoundItExceptTheArraysAndMatrixMode) {
    // The viewport and scissor values are unlike the canvas size or any default, so a renderer
    // that merely reset them would fail the checks below.
    glViewport(5, 6, 150, 100);
    glScissor(7, 8, 90, 80);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // These two arrays are switched on here and expected off afterwards: they are among the
    // exceptions the test's name speaks of.
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // A texture name of its own makes the old binding distinct from both 0 and the font texture.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    // The direct GL call above bypasses the program's record of the matrix mode, so the record is
    // set by hand to match.
    gl_shadow().matrix_mode = GL_PROJECTION;
    // Viewport and scissor queries fill all four values; the others fill only the first and leave
    // zeros, so whole arrays can be compared in either case.
    auto integer = [](GLenum name) {
        GLint value[4] = {};
        glGetIntegerv(name, value);
        return std::array<GLint, 4>{value[0], value[1], value[2], value[3]};
    };
    const auto modelview_depth = integer(GL_MODELVIEW_STACK_DEPTH);
    const auto projection_depth = integer(GL_PROJECTION_STACK_DEPTH);

    ImGui::NewFrame();
    window("state", 10, 10, 100, 100);
    fill(20, 20, 60, 60, IM_COL32(255, 0, 0, 255));
    // ImGui defines this value as a marker and not as a function to call: the renderer has to
    // recognise it and set up its state again. The fills before and after it make that happen in
    // the middle of a list.
    ImGui::GetWindowDrawList()->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    fill(70, 20, 90, 60, IM_COL32(0, 255, 0, 255));
    ImGui::End();
    ImGui::Render();
    imgui_render_draw_data(ImGui::GetDrawData());

    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(integer(GL_MATRIX_MODE)[0], GL_MODELVIEW);
    // GL and the recorded mode must agree again, or later matrix calls that rely on the record
    // would work from a wrong mode.
    EXPECT_EQ(gl_shadow().matrix_mode, static_cast<GLenum>(GL_MODELVIEW));
    EXPECT_EQ(integer(GL_VIEWPORT), (std::array<GLint, 4>{5, 6, 150, 100}));
    EXPECT_EQ(integer(GL_SCISSOR_BOX), (std::array<GLint, 4>{7, 8, 90, 80}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D)[0], static_cast<GLint>(texture));
    EXPECT_EQ(integer(GL_SHADE_MODEL)[0], GL_FLAT);
    EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), modelview_depth) << "the reset marker pushes no matrix";
    EXPECT_EQ(integer(GL_PROJECTION_STACK_DEPTH), projection_depth);
    // GL keeps an error until it is asked for, so a matrix stack overflow or underflow during the
    // drawing would also surface here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Deleting a bound texture also returns the binding to 0, so nothing of it is left behind.
    glDeleteTextures(1, &texture);
    glShadeModel(GL_SMOOTH);
}

TEST_F(ImGuiRender, AnEmptyDisplayDrawsNothing) {
    // The window and its fill are still submitted below; it is the size of the display alone that
    // must stop the renderer.
    ImGui::GetIO().DisplaySize = ImVec2(0, 0);
    frame([] {
        window("none", 0, 0, 50, 50);
        fill(0, 0, 50, 50, IM_COL32(255, 0, 0, 255));
        ImGui::End();
    });
    EXPECT_TRUE(imgui_placeholder_widgets().empty());
    EXPECT_TRUE(screen_rects().empty());
    // This pixel lies inside the red fill, so it keeps the background only if no command was
    // drawn.
    EXPECT_TRUE(near_colour(window_->read_pixel(10, gl_y(10)), background));
}

}  // namespace
