// A headless ImGui for the number editors: ImGui's own font, fixed frame
// time, key map, and one window at the origin that each frame draws the
// test's items into. Input goes straight into ImGui's IO (mouse position,
// button, wheel, Ctrl, Shift, keys), as the toolkit backend would put it.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "imgui/items/kvn_imgui_editor_state.h"
#include "imgui/kvn_imgui_test_context.h"

namespace kvn_test {

class editor_harness {
public:
    static constexpr float frame_seconds = 1.0f / 30.0f;

    editor_harness() : context_(640, 480) {
        context_.build_fonts();
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = frame_seconds;
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        io.MousePos = ImVec2(600, 460);
    }

    // One frame; body draws the items. The last item's rectangle is kept.
    void frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 480));
        ImGui::Begin("editors", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        body();
        item_ = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::End();
        ImGui::Render();
    }
    void frames(int count, const std::function<void()>& body) {
        for (int i = 0; i < count; ++i) frame(body);
    }

    // The last item's rectangle, and a point in it: fx, fy from its corner.
    const ImRect& item() const { return item_; }
    ImVec2 at(float fx, float fy) const {
        return ImVec2(item_.Min.x + fx * item_.GetWidth(), item_.Min.y + fy * item_.GetHeight());
    }

    ImGuiIO& io() { return ImGui::GetIO(); }
    void move_to(ImVec2 position) { io().MousePos = position; }
    void button(bool down) { io().MouseDown[0] = down; }
    void ctrl(bool down) { io().KeyCtrl = down; }
    void shift(bool down) { io().KeyShift = down; }
    void key(ImGuiKey key, bool down) { io().KeysDown[io().KeyMap[key]] = down; }

    // A key pressed for one frame and released in the next.
    void tap(ImGuiKey which, const std::function<void()>& body) {
        key(which, true);
        frame(body);
        key(which, false);
        frame(body);
    }
    // One frame of wheel movement (ImGui clears the wheel after the frame).
    void wheel(float amount, const std::function<void()>& body) {
        io().MouseWheel = amount;
        frame(body);
    }
    // A press and release of the left button at the position.
    void click(ImVec2 position, const std::function<void()>& body) {
        move_to(position);
        button(true);
        frame(body);
        button(false);
        frame(body);
    }

    // Whether a tooltip window was shown in the last frame.
    static bool tooltip_shown() {
        for (ImGuiWindow* window : GImGui->Windows) {
            if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active) return true;
        }
        return false;
    }

private:
    imgui_context context_;
    ImRect item_;
};

}  // namespace kvn_test
