// The route handle next to a widget: its hit square, the handle drawn
// only for widgets with routes, the "Show Wire"/"Hide Wire" menu and the
// drag that starts a route while Shift is held.
#include <gtest/gtest.h>

#include <imgui.h>

#include <array>
#include <memory>
#include <vector>

#include <wx/frame.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "kvn_fake_route.h"
#include "kvn_imgui_test_frame.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_wire_handle_drawer.h"

using kvn_test::probe_widget;

namespace {

struct fake_drawer : kvn_wire_handle_drawer {
    // install() hands back the drawer that was active before, and the destructor puts it back, so
    // fakes must end in the reverse order of their creation.
    fake_drawer() : previous(kvn_app_context::current().install(this)) {}
    ~fake_drawer() override { kvn_app_context::current().install(previous); }
    kvn_wire_handle_drawer* previous;
    void draw_wire_handle(float x, float y, const std::array<float, 4>& colour, int* state) override {
        // The state is stored as a float so that a whole call can be compared as one array.
        calls.push_back({x, y, static_cast<float>(*state)});
        last_colour = colour;
    }
    std::vector<std::array<float, 3>> calls;
    std::array<float, 4> last_colour{};
};

struct drag_probe : probe_widget {
    // Only records the request. The preview is reduced to whether a function was given, and false
    // is returned.
    bool imgui_drag_drop(std::function<void()> preview, std::uint32_t value, bool deferred) override {
        drags.push_back({static_cast<bool>(preview), static_cast<int>(value), deferred});
        return false;
    }
    struct drag {
        bool has_preview;
        int value;
        bool deferred;
    };
    std::vector<drag> drags;
};

class WireHandle : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        registry_test::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "wire handle");
        kvn_shell::set_main_windows(frame, nullptr);
        kvn_shell::set_canvas_size(400, 300);
        imgui = std::make_unique<kvn_test::imgui_test_context>(400.0f, 300.0f);
    }
    void TearDown() override {
        // When the display check in SetUp fails, nothing after it has run and frame is still null.
        // An empty imgui is the sign of that, and the cleanup below must be skipped.
        if (!imgui) return;
        imgui.reset();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        frame->Destroy();
        registry_test::TearDown();
    }
    template <class Draw>
    void frame_with(Draw draw) {
        imgui->frame(0.0f, 0.0f, false, draw);
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<kvn_test::imgui_test_context> imgui;
    fake_drawer drawer;
    kvn_test::fake_route_maker maker;
};

TEST_F(WireHandle, HitSquareHandleAndShiftDrag) {
    drag_probe lone, source, target;
    source.store_w(target.self());
    // Half the side of the hit square, which grows with the DPI scale. The canvas is 300 high, so
    // y = 50 measured from the top becomes 250 measured from the bottom.
    const float c = 4.0f * get_dpi_scale();
    frame_with([&] {
        lone.draw_wire_handle(100, 50);
        source.draw_wire_handle(100, 50);
        target.draw_wire_handle(200, 60);
    });
    // The square around the point, in canvas pixels with y up (y1 above y2).
    EXPECT_TRUE(lone.get_screen_rect().equals(kvn_rect(100 - c, 250 + c, 100 + c, 250 - c)));
    ASSERT_EQ(drawer.calls.size(), 2u) << "no handle without routes";
    // The state tells the two ends of a route apart: 3 for the widget the route leaves, 2 for the
    // one it enters.
    EXPECT_EQ(drawer.calls[0], (std::array<float, 3>{100, 50, 3}));
    EXPECT_EQ(drawer.calls[1], (std::array<float, 3>{200, 60, 2}));
    EXPECT_EQ(drawer.last_colour, (std::array<float, 4>{1.0f, 1.0f, 0.4f, 1.0f}));
    EXPECT_TRUE(lone.drags.empty());

    // Set between the frames: the same call without Shift has just left the drag list empty, so
    // the one entry below comes from the key.
    ImGui::GetIO().KeyShift = true;
    frame_with([&] { lone.draw_wire_handle(100, 50); });
    ASSERT_EQ(lone.drags.size(), 1u);
    EXPECT_FALSE(lone.drags[0].has_preview);
    EXPECT_EQ(lone.drags[0].value, 0);
    EXPECT_TRUE(lone.drags[0].deferred);
}

}  // namespace
