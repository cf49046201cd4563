// Pivots in the running program under real input: xdotool drags one of
// three selected GL handles and the whole selection follows, one undo
// taking every pivot back; a held arrow key nudges a selected ImGui handle
// and its release records one state. The pointer and the keyboard focus
// are the display's, so CTest runs these alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <imgui.h>

#include "app/kvn_canvas_stage.h"
#include "app/kvn_running_program.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

using kvn_test::pump_until;

class pivot_with_history : public kvn_pivot {
public:
    pivot_with_history() : kvn_pivot(false) {}
    std::size_t states() const { return undo_history.size(); }
};

// A top-layer widget that draws three GL handles of 20 pixels in a row in
// the main canvas's layout units (17 across, y up), and one ImGui handle in
// a host window at the canvas's top left.
class pivot_stage : public kvn_test::canvas_stage {
public:
    static constexpr float handle_px = 20.0f;
    static constexpr float row_top = 200.0f;  // pixels down from the top

    pivot_stage() {
        for (auto& p : row) p = std::make_unique<pivot_with_history>();
        nudged = std::make_unique<pivot_with_history>();
    }

    // Canvas pixels per layout unit.
    static float unit() { return static_cast<float>(kvn_shell::canvas_width()) / 17.0f; }

    std::array<std::unique_ptr<pivot_with_history>, 3> row;
    std::unique_ptr<pivot_with_history> nudged;

protected:
    std::pair<float, float> view_size(float canvas_width, float canvas_height) const override {
        return {17.0f, 17.0f * canvas_height / canvas_width};
    }
    void draw_stage(float, float) override {
        for (auto& p : row) p->draw_handle(handle_px, handle_px, false);
        ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
        ImGui::SetNextWindowSize(ImVec2(120.0f, 120.0f));
        ImGui::Begin("pivot test host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        nudged->draw_with_label("##nudged pivot", false, 16.0, 1.0);
        ImGui::End();
    }
};

class PivotRealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program_.start());
        stage_ = new pivot_stage;  // the registry owns it
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(stage_);
        ASSERT_TRUE(wait_frames(3)) << "the program draws no frames";
        const float y = static_cast<float>(kvn_shell::canvas_height()) - pivot_stage::row_top;
        for (int i = 0; i < 3; ++i)
            stage_->row[static_cast<std::size_t>(i)]->move_to(left_px(i) / pivot_stage::unit(),
                                                              y / pivot_stage::unit());
        program_.focus_frame("kvn pivot test " + std::to_string(::getpid()));
    }
    void TearDown() override {
        kvn_app_context::current().pivot_selection().clear();
        program_.stop();
    }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }
    static float left_px(int i) { return 150.0f + 100.0f * static_cast<float>(i); }
    float x_px(int i) const { return stage_->row[static_cast<std::size_t>(i)]->get_x() * pivot_stage::unit(); }
    bool wait_frames(int count) {
        const int until = stage_->frames + count;
        return pump_until([&] { return stage_->frames >= until; }, std::chrono::seconds(5));
    }
    // x, y: canvas pixels down from the top.
    void move_pointer_to_canvas(int x, int y) {
        const wxPoint screen = program_.canvas->ClientToScreen(wxPoint(x, y));
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        wait_frames(3);
    }

    kvn_test::running_program program_;
    pivot_stage* stage_ = nullptr;
};

TEST_F(PivotRealInput, DraggingOneHandleMovesTheSelectionAndOneUndoTakesItBack) {
    kvn_pivot::set_selection({stage_->row[0].get(), stage_->row[1].get(), stage_->row[2].get()});
    const int centre_y = static_cast<int>(pivot_stage::row_top - pivot_stage::handle_px / 2);
    move_pointer_to_canvas(160, centre_y);
    move_pointer_to_canvas(161, centre_y);
    xdo("mousedown 1");
    wait_frames(3);
    for (int step = 1; step <= 4; ++step) move_pointer_to_canvas(161 + 10 * step, centre_y);
    // The canvas reads the pointer once a frame: a move's own event may see
    // the position before it, so one pixel more delivers the last one.
    move_pointer_to_canvas(202, centre_y);
    xdo("mouseup 1");
    ASSERT_TRUE(pump_until([&] { return stage_->row[2]->states() == 2u; }, std::chrono::seconds(3)))
        << "no state recorded at the release; first handle at " << x_px(0) << ", drawn at "
        << stage_->row[0]->get_screen_rect().x1 << " " << stage_->row[0]->get_screen_rect().y1 << " "
        << stage_->row[0]->get_screen_rect().x2 << " " << stage_->row[0]->get_screen_rect().y2 << ", canvas "
        << kvn_shell::canvas_width() << "x" << kvn_shell::canvas_height();
    wait_frames(2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x_px(i), left_px(i) + 40.0f, 1.5f) << "pivot " << i;
        EXPECT_EQ(stage_->row[static_cast<std::size_t>(i)]->states(), 2u);
    }
    kvn_app_context::current().undo_history().undo_last();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x_px(i), left_px(i), 1e-3) << "pivot " << i;
}

TEST_F(PivotRealInput, AHeldArrowKeyNudgesASelectedImGuiHandleAndItsReleaseRecordsOnce) {
    pivot_with_history& p = *stage_->nudged;
    p.set_position_xy(0.5f, 0.5f);
    kvn_pivot::set_selection({&p});
    wait_frames(2);
    xdo("keydown Up");
    ASSERT_TRUE(pump_until([&] { return p.get_y() > 0.505f; }, std::chrono::seconds(3)))
        << "the held key did not move the handle";
    EXPECT_EQ(p.states(), 0u) << "nothing while the key is held";
    xdo("keyup Up");
    ASSERT_TRUE(pump_until([&] { return p.states() == 1u; }, std::chrono::seconds(3)));
    const float after = p.get_y();
    wait_frames(5);
    EXPECT_FLOAT_EQ(p.get_y(), after) << "stops with the release";
    EXPECT_EQ(p.states(), 1u);
    EXPECT_FLOAT_EQ(p.get_x(), 0.5f);
}

}  // namespace
