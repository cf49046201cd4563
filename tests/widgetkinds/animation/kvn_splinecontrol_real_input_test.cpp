// The curve editor in the running program under real input: xdotool right
// clicks the ImGui plot and picks "Insert pivot at mouse position" from the
// curve popup, which puts a pivot where the click was; "Export curve" then
// writes a curve file that xmllint accepts (the file dialog answers from the
// test). The pointer moves, so CTest runs these alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/kvn_canvas_stage.h"
#include "app/kvn_running_program.h"
#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgets/kvn_app_context.h"

namespace {

using kvn_test::pump_until;

// A top-layer widget that draws the curve editor every frame in an ImGui
// host window whose draw area is canvas pixels 41..341 across and 41..241
// down, and notes where the curve popup is while it is open.
class spline_stage : public kvn_test::canvas_stage {
public:
    static constexpr float area_left = 41.0f, area_top = 41.0f, area_width = 300.0f, area_height = 200.0f;

    spline_stage() : curve(std::make_unique<kvn_splinecontrol>()) {}

    std::unique_ptr<kvn_splinecontrol> curve;
    // The open popup's rectangle (x, y, width, height) and its padding.
    std::optional<ImVec4> popup;
    ImVec2 popup_padding{0.0f, 0.0f};

protected:
    void draw_stage(float, float) override {
        ImGui::SetNextWindowPos(ImVec2(area_left - 1.0f, area_top - 1.0f));
        ImGui::SetNextWindowSize(ImVec2(area_width + 2.0f, area_height + 2.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin("curve test host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        curve->draw_imgui("curve_test", {0.0f, 0.0f}, true, {}, nullptr);
        ImGui::End();
        note_popup();
    }

private:
    void note_popup() {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        popup.reset();
        if (g.OpenPopupStack.Size == 0) return;
        const ImGuiWindow* window = g.OpenPopupStack.back().Window;
        if (!window || !window->WasActive) return;
        popup = ImVec4(window->Pos.x, window->Pos.y, window->Size.x, window->Size.y);
        popup_padding = window->WindowPadding;
    }
};

class SplineRealInput : public ::testing::Test {
protected:
    static constexpr int popup_entries = 8;
    static constexpr int insert_at_mouse_entry = 1;
    static constexpr int export_entry = 4;

    void SetUp() override {
        ASSERT_TRUE(program_.start());
        dialogs_installed_.emplace(dialogs_);
        stage_ = new spline_stage;  // the registry owns it
        kvn_app_context::current().registry()->add_top_layer_widget_ptr(stage_);
        ASSERT_TRUE(wait_frames(3, std::chrono::seconds(30))) << "the program draws no frames";
        program_.focus_frame("kvn curve input test " + std::to_string(::getpid()));
    }
    void TearDown() override {
        kvn_app_context::current().pivot_selection().clear();
        dialogs_installed_.reset();
        program_.stop();
    }

    static void xdo(const std::string& arguments) { kvn_test::running_program::xdo(arguments); }
    bool wait_frames(int count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const int until = stage_->frames + count;
        return pump_until([&] { return stage_->frames >= until; }, limit);
    }
    // x, y: canvas pixels down from the top.
    void move_pointer_to_canvas(int x, int y) {
        const wxPoint screen = program_.canvas->ClientToScreen(wxPoint(x, y));
        xdo("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        wait_frames(3);
    }
    // A press and a release a few frames apart, so that ImGui sees both.
    void click(int button) {
        xdo("mousedown " + std::to_string(button));
        wait_frames(3);
        xdo("mouseup " + std::to_string(button));
        wait_frames(3);
    }
    // Right clicks the draw area at (x, y) of the unit square (y up) and
    // waits for the curve popup.
    ::testing::AssertionResult open_popup_at(double x, double y) {
        move_pointer_to_canvas(static_cast<int>(spline_stage::area_left + x * spline_stage::area_width),
                               static_cast<int>(spline_stage::area_top + (1.0 - y) * spline_stage::area_height));
        click(3);
        if (!pump_until([&] { return stage_->popup.has_value(); }, std::chrono::seconds(3)))
            return ::testing::AssertionFailure() << "the right click opened no popup";
        return ::testing::AssertionSuccess();
    }
    // Clicks the popup's entry (0 the first of its rows, which are all of
    // one height).
    void choose_entry(int entry) {
        const ImVec4 rect = *stage_->popup;
        const ImVec2 padding = stage_->popup_padding;
        const float row = (rect.w - 2.0f * padding.y) / static_cast<float>(popup_entries);
        move_pointer_to_canvas(static_cast<int>(rect.x + rect.z * 0.5f),
                               static_cast<int>(rect.y + padding.y + row * (static_cast<float>(entry) + 0.5f)));
        click(1);
    }
    // The pivot nearest to x, or none.
    const kvn_pivot* pivot_near(float x) const {
        for (const auto& pivot : stage_->curve->get_pivots())
            if (std::fabs(pivot->get_x() - x) < 0.03f) return pivot.target();
        return nullptr;
    }

    kvn_test::temp_home home_;
    kvn_test::running_program program_;
    kvn_test::fake_modal_dialogs dialogs_;
    std::optional<kvn_scoped_install<kvn_modal_dialogs>> dialogs_installed_;
    spline_stage* stage_ = nullptr;
};

TEST_F(SplineRealInput, InsertAtTheMousePutsAPivotWhereClickedAndExportWritesAFile) {
    const std::size_t before = stage_->curve->get_pivots().size();
    ASSERT_FALSE(pivot_near(0.4f)) << "the default curve has a pivot there already";
    ASSERT_TRUE(open_popup_at(0.4, 0.75));
    choose_entry(insert_at_mouse_entry);
    ASSERT_TRUE(pump_until([&] { return stage_->curve->get_pivots().size() == before + 1; }, std::chrono::seconds(3)))
        << "no pivot was inserted";
    const kvn_pivot* inserted = pivot_near(0.4f);
    ASSERT_TRUE(inserted) << "the new pivot is not where the click was";
    EXPECT_NEAR(inserted->get_x(), 0.4f, 0.01f);
    EXPECT_NEAR(inserted->get_y(), 0.75f, 0.01f);
    wait_frames(3);
    EXPECT_FALSE(stage_->popup.has_value()) << "the popup closes once the entry is chosen";

    const std::string path = (home_.root() / "shape.kvncurve").string();
    dialogs_.choose(wxString::FromUTF8(path));
    ASSERT_TRUE(open_popup_at(0.7, 0.2));
    choose_entry(export_entry);
    ASSERT_TRUE(pump_until([&] { return ::access(path.c_str(), F_OK) == 0; }, std::chrono::seconds(3)))
        << "Export curve wrote no file; file dialogs asked: " << dialogs_.requests().size();
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << "xmllint rejects " << path;
    kvn_splinecontrol imported;
    ASSERT_TRUE(imported.import_curve_from(wxString::FromUTF8(path)));
    EXPECT_EQ(imported.get_pivots().size(), before + 1);
}

}  // namespace
