// An ImGui context for widget tests that draw ImGui items (no renderer: the
// draw data is built and dropped), with the pointer and left button set per
// frame.
#pragma once
#include <imgui.h>

namespace kvn_test {

class imgui_test_context {
public:
    imgui_test_context(float width, float height) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 30.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~imgui_test_context() { ImGui::DestroyContext(context_); }
    imgui_test_context(const imgui_test_context&) = delete;
    imgui_test_context& operator=(const imgui_test_context&) = delete;

    // NewFrame with the pointer at (x, y) (ImGui pixels, y down), one full
    // window over the display, draw() inside it, then Render. The right
    // button stays as the test set it.
    template <class Draw>
    void frame(float x, float y, bool left_down, Draw draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = left_down;
        draw_frame(draw);
    }

    // The same with the right button set too.
    template <class Draw>
    void frame_with_buttons(ImVec2 pointer, bool left_down, bool right_down, Draw draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[0] = left_down;
        io.MouseDown[1] = right_down;
        draw_frame(draw);
    }

private:
    template <class Draw>
    void draw_frame(Draw& draw) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
    }

    ImGuiContext* context_ = nullptr;
};

}  // namespace kvn_test
