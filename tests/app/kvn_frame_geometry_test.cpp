// The main frame's geometry: the specified or remembered rectangle it takes,
// the rectangle it reports when it is not shown, and what a close stores.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <wx/app.h>

#include "app/kvnFrame.h"
#include "foundation/config/kvn_config.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"

namespace {

// One drain of the queue isn't enough, because the window system answers size and show requests
// later. Twenty rounds with a 5 ms sleep give those late events at least 100 ms to arrive and be
// handled.
void pump() {
    for (int i = 0; i < 20; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class KvnFrameGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui());
        // The frame is created at 400x300, so a 1200x720 result can only have come from these
        // settings.
        config_->set_int("/windows/mainV7/", "posX", 30);
        config_->set_int("/windows/mainV7/", "posY", 40);
        config_->set_int("/windows/mainV7/", "sizeX", 1200);
        config_->set_int("/windows/mainV7/", "sizeY", 720);
        frame_ = new kvnFrame(*config_, kvn_app_context::current().modal_dialogs(), nullptr, "geometry",
                              wxDefaultPosition, wxSize(400, 300));
        frame_->attach_layout_memory(layout_memory_);
    }
    void TearDown() override {
        // Destroy() only schedules a top-level window for deletion, so the pump lets it go while
        // config_ and layout_memory_ still exist. frame_ stays null when SetUp stops early.
        if (frame_) frame_->Destroy();
        pump();
    }

    kvn_test::temp_home home_;
    kvn_test::scratch_config config_;
    kvn_layout_memory layout_memory_;
    kvnFrame* frame_ = nullptr;
};

TEST_F(KvnFrameGeometry, SpecifiedGeometrySizesTheClientArea) {
    config_->set_bool("/windows/mainV7/", "rememberorspecify", false);
    frame_->Show();
    pump();
    frame_->restore_geometry();
    pump();
    // The specified size is compared with the client area, so window decorations come on top of
    // it.
    EXPECT_EQ(frame_->GetClientSize(), wxSize(1200, 720));
    EXPECT_EQ(kvn_get_remembered_frame_rect(*config_), wxRect(30, 40, 1200, 720));
}

TEST_F(KvnFrameGeometry, HiddenFrameReportsTheSpecifiedGeometry) {
    // Neither Show() nor restore_geometry() has run here, so the rectangle comes from the settings
    // and not from the 400x300 window.
    EXPECT_EQ(frame_->get_window_rect(), wxRect(30, 40, 1200, 720));
    frame_->Show();
    pump();
    EXPECT_EQ(frame_->get_window_rect().GetSize(), frame_->GetClientSize());
}

TEST_F(KvnFrameGeometry, CloseBeforeTheCanvasStoresLayoutAndGeometryAndKeepsTheFrame) {
    frame_->Show();
    pump();
    // 0.25 is exact in both float and double and differs from the 0.7 fallback read below, so a
    // missing store fails the test.
    layout_memory_.root_divider_position = 0.25f;
    layout_memory_.last_focused_window_name = "Layers";
    frame_->close_without_asking();
    pump();
    EXPECT_TRUE(frame_->IsShown()) << "without a canvas the frame stays open";
    EXPECT_DOUBLE_EQ(config_->get_double("/windows/misc/", "root_divider_position", 0.7), 0.25);
    EXPECT_EQ(config_->get_string("/windows/misc/", "last_focused_window_name", ""), "Layers");
    // A close stores the outer size with decorations, not the client size.
    const wxRect outer = frame_->GetRect();
    EXPECT_EQ(config_->get_int("/windows/mainV7/", "lastsizeX", -1), outer.width);
    EXPECT_EQ(config_->get_int("/windows/mainV7/", "lastsizeY", -1), outer.height);
}

}  // namespace
