// The toolkit backend's installation and input: the key map, the key table
// bounds, the wheel, the mouse position ImGui gets (or not), buttons and
// modifiers, and key taps and clicks shorter than a frame.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cfloat>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/frame.h>

#include "foundation/config/kvn_settings.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "kvn_imgui_backend_test_fixture.h"

namespace {

using ImGuiBackend = kvn_test::imgui_backend_test;

bool mouse_absent() {
    const ImVec2 pos = ImGui::GetIO().MousePos;
    return pos.x == -FLT_MAX && pos.y == -FLT_MAX;
}

TEST_F(ImGuiBackend, InstallsKeyMapFlagsNameAndClipboard) {
    struct mapping {
        ImGuiKey key;
        int code;
    };
    const mapping expected[] = {
        {ImGuiKey_Tab, 9},         {ImGuiKey_LeftArrow, 314}, {ImGuiKey_RightArrow, 316}, {ImGuiKey_UpArrow, 315},
        {ImGuiKey_DownArrow, 317}, {ImGuiKey_PageUp, 366},    {ImGuiKey_PageDown, 367},   {ImGuiKey_Home, 313},
        {ImGuiKey_End, 312},       {ImGuiKey_Delete, 127},    {ImGuiKey_Backspace, 8},    {ImGuiKey_Enter, 13},
        {ImGuiKey_Escape, 27},     {ImGuiKey_A, 65},          {ImGuiKey_C, 67},           {ImGuiKey_V, 86},
        {ImGuiKey_X, 88},          {ImGuiKey_Y, 89},          {ImGuiKey_Z, 90},
    };
    const ImGuiIO& io = ImGui::GetIO();
    for (const auto& [key, code] : expected) EXPECT_EQ(io.KeyMap[key], code) << "ImGui key " << key;
    for (ImGuiKey unmapped : {ImGuiKey_Insert, ImGuiKey_Space, ImGuiKey_KeyPadEnter})
        EXPECT_EQ(io.KeyMap[unmapped], -1) << "ImGui key " << unmapped;

    EXPECT_STREQ(io.BackendPlatformName, "imgui_impl_wxwidgets_vvv");
    EXPECT_NE(io.BackendPlatformUserData, nullptr);
    EXPECT_EQ(io.BackendFlags & ~ImGuiBackendFlags_RendererHasVtxOffset,
              ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_HasSetMousePos);
    EXPECT_EQ(io.GetClipboardTextFn, &imgui_wx_get_clipboard_text);
    EXPECT_EQ(io.SetClipboardTextFn, &imgui_wx_set_clipboard_text);

    imgui_wx_backend_shutdown();
    EXPECT_EQ(io.BackendPlatformName, nullptr);
    EXPECT_EQ(io.BackendPlatformUserData, nullptr);
    // Without the backend the frame steps and the wheel do nothing.
    imgui_add_mouse_wheel(**config_, 0.0f, 1.0f);
    imgui_wx_backend_update_input(true);
    imgui_wx_backend_update_time();
    imgui_wx_backend_shutdown();
    install_backend();  // back for the fixture's tear-down
}

TEST_F(ImGuiBackend, InstallingTwiceIsRefused) {
    EXPECT_THROW(imgui_wx_backend_init(canvas_), std::logic_error);
    EXPECT_STREQ(ImGui::GetIO().BackendPlatformName, "imgui_impl_wxwidgets_vvv");
}

TEST_F(ImGuiBackend, RecordsOnlyKeysInsideImGuisTableAtTheNextFrame) {
    ImGuiIO& io = ImGui::GetIO();
    imgui_record_key(367, true);  // page down
    EXPECT_FALSE(io.KeysDown[367]) << "ImGui reads its keys once a frame";
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(io.KeysDown[367]);
    imgui_record_key(0, true);
    imgui_record_key(511, true);
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(io.KeysDown[0]);
    EXPECT_TRUE(io.KeysDown[511]);
    imgui_record_key(367, false);
    imgui_wx_backend_update_input(false);
    EXPECT_FALSE(io.KeysDown[367]);

    // Toolkit codes beyond ImGui's 512 entries (up to 651) and negative ones
    // change nothing in ImGui's key state.
    const std::vector<bool> before(std::begin(io.KeysDown), std::end(io.KeysDown));
    for (int code = 512; code <= 651; ++code) imgui_record_key(code, true);
    imgui_record_key(-1, true);
    imgui_record_key(100000, true);
    imgui_wx_backend_update_input(false);
    EXPECT_EQ(std::vector<bool>(std::begin(io.KeysDown), std::end(io.KeysDown)), before);

    // Without a context nothing happens.
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    imgui_record_key(13, true);
    imgui_record_mouse_button(0, true);
    ImGui::SetCurrentContext(context);
    imgui_wx_backend_update_input(false);
    EXPECT_FALSE(io.KeysDown[13]);
    EXPECT_FALSE(io.MouseDown[0]);
}

// The events of a few frames a second, as the software renderer gives:
// presses and releases shorter than a frame.
class ImGuiShortInput : public kvn_test::imgui_backend_test {
protected:
    static constexpr double frame_ms = 200.0;

    template <class Draw>
    void frames(int count, Draw draw) {
        for (int i = 0; i < count; ++i) {
            now_ms += frame_ms;
            kvn_shell::set_engine_time(now_ms);
            frame(true, draw);
        }
    }
    // Presses and releases the key within one frame.
    static void tap(int key_code, int times = 1) {
        for (int i = 0; i < times; ++i) {
            imgui_record_key(key_code, true);
            imgui_record_key(key_code, false);
        }
    }
    static void type(const std::string& text) {
        for (char c : text) imgui_feed_char(static_cast<unsigned char>(c));
    }

    double now_ms = 1000.0;
};

TEST_F(ImGuiShortInput, BackspaceTapsShorterThanAFrameEachDeleteACharacter) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s", "abcd");
    bool focus = true;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("typing", nullptr, ImGuiWindowFlags_NoSavedSettings);
        if (focus) ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##text", buffer.data(), buffer.size());
        ImGui::End();
    };
    point_at(400, 400);  // away from the window
    frames(3, draw);
    ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the field has the keyboard";
    tap(WXK_END);  // the focus selected the whole text
    frames(2, draw);

    tap(WXK_BACK, 3);
    frames(8, draw);
    EXPECT_STREQ(buffer.data(), "a");

    // Characters and a Backspace typed within one frame act in their order.
    type("xy");
    tap(WXK_BACK);
    type("z");
    frames(8, draw);
    EXPECT_STREQ(buffer.data(), "axz");
}

TEST_F(ImGuiShortInput, AClickShorterThanAFrameClicksAButtonOnceAndTwoClicksTwice) {
    int clicks = 0;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 100));
        ImGui::Begin("clicking", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        ImGui::SetCursorPos(ImVec2(10, 10));
        if (ImGui::Button("press me", ImVec2(100, 40))) ++clicks;
        ImGui::End();
    };
    point_at(50, 30);
    frames(2, draw);
    // The global state never sees the button held.
    imgui_record_mouse_button(0, true);
    imgui_record_mouse_button(0, false);
    frames(4, draw);
    EXPECT_EQ(clicks, 1);

    for (int i = 0; i < 2; ++i) {
        imgui_record_mouse_button(0, true);
        imgui_record_mouse_button(0, false);
    }
    frames(6, draw);
    EXPECT_EQ(clicks, 3);
}

// A click where ImGui has not seen the pointer yet (it moved within the
// frame, or came back with the keyboard focus) reaches ImGui a frame late:
// ImGui first hovers what lies under the pointer there. Once only: a pointer
// that keeps moving still gets its click in the next frame.
TEST_F(ImGuiBackend, AButtonWaitsAFrameWhereImGuiHasNotSeenThePointerYet) {
    const ImGuiIO& io = ImGui::GetIO();
    point_at(10, 10);
    imgui_wx_backend_update_input(true);
    point_at(200, 100);
    imgui_record_mouse_button(0, true);
    imgui_record_mouse_button(0, false);
    imgui_wx_backend_update_input(true);
    EXPECT_EQ(io.MousePos.x, 200.0f);
    EXPECT_FALSE(io.MouseDown[0]) << "held back while ImGui sees the new place";
    point_at(205, 100);
    imgui_wx_backend_update_input(true);
    EXPECT_TRUE(io.MouseDown[0]) << "moved again, yet held back only once";
    imgui_wx_backend_update_input(true);
    EXPECT_FALSE(io.MouseDown[0]);

    // The canvas had not the focus: ImGui had no pointer at all.
    imgui_wx_backend_update_input(false);
    ASSERT_TRUE(mouse_absent());
    input_.left_down = true;  // pressed and still held at the frame
    imgui_wx_backend_update_input(true);
    EXPECT_FALSE(io.MouseDown[0]);
    imgui_wx_backend_update_input(true);
    EXPECT_TRUE(io.MouseDown[0]);

    // Where ImGui saw the pointer already, a click goes at once.
    input_ = {};
    point_at(205, 100);
    imgui_wx_backend_update_input(true);
    imgui_record_mouse_button(0, true);
    imgui_wx_backend_update_input(true);
    EXPECT_TRUE(io.MouseDown[0]);
    imgui_record_mouse_button(0, false);
    imgui_wx_backend_update_input(true);
}

// A Ctrl+click made and left before a slow frame takes it: the frame sees
// the pointer and Control as the click had them, not where the pointer
// went since.
TEST_F(ImGuiShortInput, AClickTakenLateActsWhereAndAsItWasMade) {
    int plain_clicks_a = 0, control_clicks_a = 0, clicks_b = 0;
    const auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("two buttons", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoTitleBar);
        ImGui::SetCursorPos(ImVec2(10, 10));
        if (ImGui::Button("a", ImVec2(100, 40))) ++(ImGui::GetIO().KeyCtrl ? control_clicks_a : plain_clicks_a);
        ImGui::SetCursorPos(ImVec2(10, 110));
        if (ImGui::Button("b", ImVec2(100, 40))) ++clicks_b;
        ImGui::End();
    };
    point_at(50, 30);
    frames(2, draw);
    const wxPoint on_a = canvas_->ClientToScreen(wxPoint(50, 30));
    t_imgui_toolkit_input at;
    at.pointer_x = on_a.x;
    at.pointer_y = on_a.y;
    at.control_down = true;
    imgui_record_mouse_button(0, true, at);
    imgui_record_mouse_button(0, false, at);
    point_at(50, 130);  // over b, Control let go, before the frames
    frames(4, draw);
    EXPECT_EQ(control_clicks_a, 1);
    EXPECT_EQ(plain_clicks_a, 0);
    EXPECT_EQ(clicks_b, 0);
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl) << "later frames see the global state";
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 130.0f);
}

// Each press and release takes a frame of its own, so the two presses of a
// double click lie two frames (400 ms) apart for ImGui, beyond its 300 ms:
// the toolkit's word, from the display's own times, decides.
TEST_F(ImGuiShortInput, AToolkitDoubleClickIsImGuisDoubleClickHoweverSlowTheFrames) {
    int double_clicks = 0;
    const auto draw = [&] {
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) ++double_clicks;
    };
    point_at(50, 30);
    frames(2, draw);
    imgui_record_mouse_button(0, true);
    imgui_record_mouse_button(0, false);
    imgui_record_mouse_double_click(0);
    imgui_record_mouse_button(0, false);
    frames(6, draw);
    EXPECT_EQ(double_clicks, 1);

    // The toolkit may send the second press as a press before its double
    // click: still one double click, and no click more.
    imgui_record_mouse_button(0, true);
    imgui_record_mouse_button(0, false);
    imgui_record_mouse_button(0, true);
    imgui_record_mouse_double_click(0);
    imgui_record_mouse_button(0, false);
    int clicks_before = 0;
    const auto count_clicks = [&] {
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) ++clicks_before;
        draw();
    };
    frames(6, count_clicks);
    EXPECT_EQ(double_clicks, 2);
    EXPECT_EQ(clicks_before, 2) << "the double click's second press is one click";

    // Two clicks the toolkit did not pair stay two clicks.
    for (int i = 0; i < 2; ++i) {
        imgui_record_mouse_button(0, true);
        imgui_record_mouse_button(0, false);
    }
    frames(6, draw);
    EXPECT_EQ(double_clicks, 2);
}

TEST_F(ImGuiBackend, WheelStepsOfOneFrameAddUpAndFollowTheReverseSetting) {
    struct wheel_case {
        bool reversed;
        std::vector<float> steps;
        float expected;
    };
    const wheel_case cases[] = {
        {false, {1.0f, 1.0f}, 2.0f}, {false, {-1.0f, -1.0f}, -2.0f}, {false, {1.0f, -1.0f, 1.0f}, 1.0f},
        {true, {1.0f, 1.0f}, -2.0f}, {true, {-1.0f}, 1.0f},          {false, {}, 0.0f},
    };
    for (const wheel_case& c : cases) {
        (*config_)->set(kvn_settings::windows_misc_reverse_mousewheel, c.reversed);
        for (float step : c.steps) imgui_add_mouse_wheel(**config_, 0.0f, step);
        imgui_add_mouse_wheel(**config_, 5.0f, 0.0f);  // horizontal: ignored
        imgui_wx_backend_update_input(false);
        EXPECT_EQ(ImGui::GetIO().MouseWheel, c.expected)
            << "reversed " << c.reversed << ", " << c.steps.size() << " steps";
        // Consumed by the frame that read it.
        imgui_wx_backend_update_input(false);
        EXPECT_EQ(ImGui::GetIO().MouseWheel, 0.0f);
    }
}

TEST_F(ImGuiBackend, ButtonsModifiersAndEnterComeFromTheGlobalState) {
    input_.left_down = true;
    input_.middle_down = true;
    input_.control_down = true;
    input_.alt_down = true;
    input_.enter_down = true;
    imgui_wx_backend_update_input(false);
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_FALSE(io.MouseDown[1]);
    EXPECT_TRUE(io.MouseDown[2]);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyAlt);
    EXPECT_FALSE(io.KeyShift);
    EXPECT_TRUE(io.KeysDown[13]);

    // Enter held although its key event went elsewhere, then released.
    imgui_record_key(13, false);
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(io.KeysDown[13]);
    input_ = {};
    input_.right_down = true;
    input_.shift_down = true;
    imgui_wx_backend_update_input(false);
    EXPECT_FALSE(io.MouseDown[0]);
    EXPECT_TRUE(io.MouseDown[1]);
    EXPECT_FALSE(io.MouseDown[2]);
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_FALSE(io.KeyAlt);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeysDown[13]);
}

TEST_F(ImGuiBackend, MouseIsThereOnlyWhileTheCanvasSaysItIsOverImGui) {
    point_at(123, 45);
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(mouse_absent()) << "over the program's own widgets";

    imgui_wx_backend_update_input(true);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 123.0f);
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 45.0f);

    point_at(-20, 700);  // outside the canvas: still relative to its origin
    imgui_wx_backend_update_input(true);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, -20.0f);
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 700.0f);
}

TEST_F(ImGuiBackend, FileDragKeepsTheMouseOnlyWithAButtonDownBefore) {
    point_at(10, 20);
    kvn_shell::set_file_drag_over(true);
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(mouse_absent()) << "no button was down in the previous frame";

    input_.left_down = true;
    imgui_wx_backend_update_input(false);  // the button goes down now
    EXPECT_TRUE(mouse_absent());
    imgui_wx_backend_update_input(false);  // and was down before
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 10.0f);
    EXPECT_EQ(ImGui::GetIO().MousePos.y, 20.0f);

    kvn_shell::set_file_drag_over(false);
    imgui_wx_backend_update_input(false);
    EXPECT_TRUE(mouse_absent());
}

TEST_F(ImGuiBackend, RichTextEditorWindowTakesTheMouseAway) {
    point_at(10, 20);
    {
        // Deleted at once, so no later test finds it among the top-level
        // windows.
        std::unique_ptr<wxFrame> editor(new wxFrame(nullptr, wxID_ANY, "Rich Text Editor"));
        imgui_wx_backend_update_input(true);
        EXPECT_TRUE(mouse_absent());
    }
    imgui_wx_backend_update_input(true);
    EXPECT_FALSE(mouse_absent());
}

// While ImGui hovers one of its windows, an unmoved pointer keeps the mouse
// without the canvas's word; a moving one keeps it for a short countdown.
TEST_F(ImGuiBackend, HoveredWindowKeepsTheMouseForAShortGrace) {
    const auto draw_window = [] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(200, 200));
        ImGui::Begin("grace", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::End();
    };
    point_at(50, 50);
    frame(true, draw_window);
    frame(true, draw_window);
    ASSERT_TRUE(ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow));

    frame(false, draw_window);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 50.0f) << "unmoved pointer";
    frame(false, draw_window);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 50.0f) << "still unmoved";

    point_at(60, 60);
    frame(false, draw_window);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 60.0f) << "moved: the countdown goes from 2 to 1";
    point_at(70, 70);
    frame(false, draw_window);
    EXPECT_TRUE(mouse_absent()) << "moved again: the countdown has run out";
    frame(false, draw_window);
    EXPECT_TRUE(mouse_absent()) << "nothing hovered any more";
    frame(true, draw_window);
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 70.0f) << "the canvas's word still counts";
}

}  // namespace
