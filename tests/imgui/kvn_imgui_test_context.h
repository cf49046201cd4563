// An ImGui context for the ImGui layer's tests: no settings file, a fixed
// display and frame time, and (optionally) the program's fonts. The context
// is destroyed with the object.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

namespace kvn_test {

class imgui_context {
public:
    imgui_context(float width, float height) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(width, height);
        io.DeltaTime = 1.0f / 30.0f;
    }
    ~imgui_context() { ImGui::DestroyContext(context_); }
    imgui_context(const imgui_context&) = delete;
    imgui_context& operator=(const imgui_context&) = delete;

    // Builds the atlas with ImGui's own font when nothing was added.
    void build_fonts() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace kvn_test
