// The per-frame layout pass: the panes laid out through the shell's host,
// the registry's frame update, what a held widget shows while it is
// dragged, the measured frame rate, and drops delivered a frame later.
#include <gtest/gtest.h>

#include <imgui.h>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "kvn_dispatch_test_support.h"
#include "kvn_imgui_test_frame.h"
#include "kvn_main_frame_scope.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/events/kvn_drop_schedule.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_frame_times.h"
#include "widgets/kvn_main_layout.h"
#include "widgets/kvn_main_layout_host.h"

using kvn_test::point_at;
using kvn_test::probe_widget;
using kvn_test::record_drawn;

namespace {

// Runs the real layout pass inside an ImGui frame against a fake host that records what it is
// asked to draw or add, so tests can compare rectangles, panel order and widget state afterwards.
// The fixture installs the host and the canvas size before any frame is drawn. Presses and drags
// on widgets go through point_at and dispatch_mouse_event, on rectangles entered with
// record_drawn, while the ImGui pointer moves only in the drop test. A drop stays pending until a
// registry frame update, or a direct call, delivers it.
struct fake_layout_host : kvn_main_layout_host {
    float& splitter_position() override { return split; }
    void draw_middle_splitter(const kvn_rect& rect, float& position) override {
        splitter_rects.push_back(rect);
        // Writes through the layout's own reference, so the split changes from 0.5 to 0.75 in the
        // middle of the pass. Whatever is laid out after the splitter has to use the new position.
        position = split_while_drawn;
    }
    // Answers from the recorded panels, so it turns false after the first one is added and a
    // second layout pass does not fill the group again.
    bool right_panels_empty() override { return panels.empty(); }
    void add_right_panel(kvn_right_panel panel, int group_index, float share, bool first) override {
        panels.push_back({panel, group_index, share, first});
    }
    void draw_right_panels(const kvn_rect& rect) override { tab_rects.push_back(rect); }
    kvn_wptr<kvn_widget> status_field() override { return status; }
    kvn_wptr<kvn_widget> editor() override { return editor_widget; }
    void set_status_text(const wxString& text) override { status_texts.push_back(text); }
    bool is_ctrl_down() override { return ctrl; }

    struct panel_entry {
        kvn_right_panel panel;
        int group_index;
        float share;
        bool first;
    };
    float split = 0.5f;
    float split_while_drawn = 0.75f;  // the user drags the splitter
    std::vector<kvn_rect> splitter_rects;
    std::vector<kvn_rect> tab_rects;
    std::vector<panel_entry> panels;
    kvn_wptr<kvn_widget> status;
    kvn_wptr<kvn_widget> editor_widget;
    std::vector<wxString> status_texts;
    bool ctrl = false;
};

constexpr int canvas_w = 340;  // 20 pixels per layout unit
constexpr int canvas_h = 200;  // 10 layout units

class MainLayout : public kvn_test::with_main_frame<kvn_test::registry_test> {
protected:
    void SetUp() override {
        with_main_frame::SetUp();
        if (IsSkipped()) return;
        kvn_shell::set_canvas_size(canvas_w, canvas_h);
        host_installed.emplace(host);
        reset_frame_times();
        reset_screen_rects();
        imgui = std::make_unique<kvn_test::imgui_test_context>(float(canvas_w), float(canvas_h));
    }
    void TearDown() override {
        // SetUp creates imgui last, so a null pointer here means that it returned early and there
        // is no host or canvas size to undo.
        if (imgui) {
            imgui.reset();
            host_installed.reset();
            kvn_shell::set_canvas_size(0, 0);
        }
        // The base goes last because it removes the main frame and the registry, which were set up
        // before everything above.
        with_main_frame::TearDown();
    }
    void layout_frame() {
        imgui->frame(0, 0, false, [this] { draw_main_layout(*config); });
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;  // the frame rate setting
    fake_layout_host host;
    // Declared after host, so it is destroyed before the object it installed.
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
};

TEST_F(MainLayout, LaysOutTheSplitterThePanelTabsTheStatusFieldAndTheEditor) {
    probe_widget status(kvn_widget_kind::status_field);
    probe_widget editor;
    host.status = status.self();
    host.editor_widget = editor.self();
    probe_widget updating;
    registry->add_updating_widget(updating.self());

    layout_frame();
    ASSERT_EQ(host.splitter_rects.size(), 1u);
    EXPECT_TRUE(host.splitter_rects[0].equals(kvn_rect(0, 0, 340, 200)));
    ASSERT_EQ(host.panels.size(), 4u);
    const kvn_right_panel order[] = {kvn_right_panel::master_output, kvn_right_panel::layer_manager,
                                     kvn_right_panel::file_browser, kvn_right_panel::track_manager};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.panels[i].panel, order[i]);
        EXPECT_EQ(host.panels[i].group_index, -1);
        EXPECT_FLOAT_EQ(host.panels[i].share, 0.5f);
        EXPECT_EQ(host.panels[i].first, i == 0);
    }
    // The splitter moved to 0.75 while drawn: the tabs take the last quarter.
    ASSERT_EQ(host.tab_rects.size(), 1u);
    EXPECT_TRUE(host.tab_rects[0].equals(kvn_rect(255, 0, 340, 200)));
    // Widget boxes are in layout units, while the splitter and tab rectangles are in pixels. A
    // height of 30 pixels at DPI scale 1 gives d = 1.5, so the editor starts at 3 and ends at 200
    // / 20 = 10. The right edge is 255 / 20 = 12.75.
    const float d = 30.0f * get_dpi_scale() / 20.0f;
    EXPECT_FLOAT_EQ(status.get_bbox().x2, 12.75f);
    EXPECT_FLOAT_EQ(status.get_bbox().y2, d);
    EXPECT_TRUE(editor.get_bbox().equals(kvn_rect(0, 2 * d, 12.75f, 10)));
    EXPECT_EQ(updating.updates, 1) << "the registry's frame update ran";

    layout_frame();
    EXPECT_EQ(host.panels.size(), 4u) << "the group is filled once";
}

TEST_F(MainLayout, AButtonDragOfMoreThanFivePixelsShowsThePreviewAndKeepsThePressValue) {
    struct dragged_button : kvn_button {
        void draw_drag_preview() override { ++previews; }
        int previews = 0;
    } button;
    button.set_draggable(true);
    // Set before the press, because the press value is what a drag brings back; the 0.9 set after
    // it must be lost once the drag counts.
    button.setValue(0.2f);
    // Gives the pointer a rectangle to hit, since the button itself is not drawn in this test.
    record_drawn(button, kvn_rect(0, 0, 100, 100), 0.5);
    point_at(10, 10);
    dispatch_mouse_event(0, kvn_mouse_kind::press);
    button.setValue(0.9f);  // the press changed it

    struct move_case {
        int x, y;
        int previews;
        float value;
    };
    // Distances are measured from the press at (10, 10). (13, 14) and (10, 15) are exactly 5
    // pixels away and do not count; (14, 14) is about 5.66 away and (4, 10) is 6. The preview
    // counts add up over the cases, one for each layout frame past the limit.
    for (const move_case c : {move_case{13, 14, 0, 0.9f}, move_case{10, 15, 0, 0.9f}, move_case{14, 14, 1, 0.2f},
                              move_case{4, 10, 2, 0.2f}}) {
        SCOPED_TRACE(testing::Message() << "to " << c.x << "," << c.y);
        point_at(c.x, c.y);
        dispatch_mouse_event(0, kvn_mouse_kind::drag);
        layout_frame();
        EXPECT_EQ(button.previews, c.previews);
        EXPECT_FLOAT_EQ(button.get_value(), c.value);
    }
    point_at(4, 10);
    dispatch_mouse_event(0, kvn_mouse_kind::release);
    layout_frame();
    EXPECT_EQ(button.previews, 2) << "no preview once released";
}

TEST_F(MainLayout, AHeldSliderDrawsAWireToThePointerWhileControlIsHeld) {
    probe_widget slider(kvn_widget_kind::slider);
    record_drawn(slider, kvn_rect(0, 0, 100, 100), 0.5);
    point_at(50, 50);
    dispatch_mouse_event(0, kvn_mouse_kind::press);
    int without = 0;
    int with = 0;
    // Both passes share one ImGui frame, so their vertices collect in the same foreground list.
    // With 0 after the first pass, whatever is there after the second was drawn because control is
    // down.
    imgui->frame(0, 0, false, [&] {
        draw_main_layout(*config);
        without = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
        host.ctrl = true;
        draw_main_layout(*config);
        with = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
    });
    EXPECT_EQ(without, 0);
    EXPECT_GT(with, 0);
}

TEST_F(MainLayout, TheFrameRateIsMeasuredOverTheLastTwoSecondsOfFrames) {
    // 61 frames 2000 ms apart end to end.
    for (int i = 0; i <= 60; ++i) record_frame_time(1000.0 + i * 2000.0 / 60.0, 1000);
    // 61 frames enclose 60 gaps, and 60 gaps in 2 seconds make 30 per second.
    EXPECT_NEAR(get_measured_framerate(), 30.0f, 1e-3f);
    reset_frame_times();
    EXPECT_FLOAT_EQ(get_measured_framerate(), 0.0f);
    // A rate needs two frames and a time span above zero; otherwise the answer is 0 instead of a
    // division by zero.
    record_frame_time(5.0, 10);
    EXPECT_FLOAT_EQ(get_measured_framerate(), 0.0f) << "one frame";
    record_frame_time(5.0, 10);
    EXPECT_FLOAT_EQ(get_measured_framerate(), 0.0f) << "no time between the frames";

    // The layout pass keeps 2 x framerate (30) frames.
    reset_frame_times();
    // 100 passes are more than the 60 that are kept, so the oldest 40 must drop out. The 60 left
    // span 59 gaps of 1/30 second, which still gives 30; dividing the frame count by that span
    // would give about 30.5.
    for (int i = 0; i < 100; ++i) {
        kvn_shell::set_engine_time(i * 1000.0 / 30.0);
        layout_frame();
    }
    EXPECT_EQ(frame_time_count(), 60u);
    EXPECT_NEAR(get_measured_framerate(), 30.0f, 1e-3f);
}

// A widget that records what it was dropped onto.
struct drop_probe : probe_widget {
    // Called on the dragged widget, with the widget under the pointer as onto. The raw pointer is
    // stored for comparison only.
    bool dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t value) override {
        drops.push_back({onto.target(), value});
        return true;
    }
    std::vector<std::pair<kvn_widget*, std::uint32_t>> drops;
};

TEST_F(MainLayout, AnImGuiDropWithDeferredDeliveryReachesTheDroppedWidgetInTheNextFrame) {
    drop_probe source;
    drop_probe target;
    probe_widget updating;  // the first widget to update delivers the drop
    registry->add_updating_widget(updating.self());
    bool dropped = false;
    // The same items are submitted in every frame, because ImGui follows a press and drag across
    // frames by item id. Each imgui_drag_drop call comes straight after its button, since ImGui
    // attaches drag and drop to the last item.
    const auto items = [&] {
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        ImGui::Button("source", ImVec2(40, 40));
        source.imgui_drag_drop(nullptr, 0, true);
        ImGui::SetCursorScreenPos(ImVec2(100, 10));
        ImGui::Button("target", ImVec2(40, 40));
        // The call stands left of the || so that it runs in every frame, even once dropped is
        // true. The 17 is the value that source receives on delivery.
        dropped = target.imgui_drag_drop(nullptr, 17, true) || dropped;
    };
    // A first frame with the button up lets ImGui know the window and see the next frame as a new
    // press. The source covers x 10 to 50 and the target 100 to 140, so x = 60 is over neither and
    // x = 120 is over the target.
    imgui->frame(30, 30, false, items);
    imgui->frame(30, 30, true, items);    // press on the source
    imgui->frame(60, 30, true, items);    // drag starts
    imgui->frame(120, 30, true, items);   // over the target
    imgui->frame(120, 30, false, items);  // released: dropped
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(source.drops.empty()) << "not while ImGui items are drawn";
    EXPECT_TRUE(is_drop_pending());

    registry->frame_update();
    ASSERT_EQ(source.drops.size(), 1u);
    EXPECT_EQ(source.drops[0].first, &target);
    EXPECT_EQ(source.drops[0].second, 17u);
    EXPECT_FALSE(is_drop_pending());
    registry->frame_update();
    EXPECT_EQ(source.drops.size(), 1u) << "delivered once";
}

TEST_F(MainLayout, ADroppedWidgetGoneBeforeTheDeliveryIsNotCalled) {
    auto source = std::make_unique<drop_probe>();
    drop_probe target;
    schedule_drop(target.self(), source->self(), true, 3);
    // The pending drop must not keep the source alive or call it after this. Delivery still clears
    // the pending state, so the drop is not tried again in later frames.
    source.reset();
    deliver_pending_drop();
    EXPECT_FALSE(is_drop_pending());
}

}  // namespace
