// A headless ImGui for the keystone panel tests: ImGui's own font, a key
// map, one window "panel" at the origin that each frame draws the test's
// items into, and scripted input as the toolkit backend would give it:
// items found by their ImGui identity (the id path of tree nodes down to
// the item) under the pointer, clicks, typed text, Enter, drags.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "imgui/kvn_imgui_test_context.h"

namespace kvn_test {

class keystone_panel_imgui {
public:
    static constexpr float width = 700.0f;
    static constexpr float height = 1000.0f;

    keystone_panel_imgui() : context_(width, height) {
        context_.build_fonts();
        ImGuiIO& io = ImGui::GetIO();
        for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
        io.MousePos = ImVec2(-100.0f, -100.0f);
    }

    // The drawing of every frame.
    std::function<void()> body;

    // One frame with the pointer at pos and the left button as given;
    // answers the texts ImGui logged while drawing (labels up to "##").
    std::string frame(ImVec2 pos, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, height));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::LogToBuffer(0);  // logging opens no tree node
        if (body) body();
        std::string logged = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return logged;
    }
    // A frame with the pointer where it is and the button up.
    std::string frame() { return frame(ImGui::GetIO().MousePos, false); }

    // The identity of an item: its label hashed under the labels of the
    // tree nodes (and ids) it is drawn in, from the window down.
    static ImGuiID id_of(std::initializer_list<std::string> path) {
        ImGuiID seed = ImHashStr("panel");
        for (const std::string& label : path) seed = ImHashStr(label.c_str(), 0, seed);
        return seed;
    }

    // Opens (or closes) the header or tree node with that identity from the
    // next frame on.
    void set_open(ImGuiID id, bool open) {
        if (ImGui::FindWindowByName("panel") == nullptr) frame();
        ImGui::FindWindowByName("panel")->StateStorage.SetInt(id, open ? 1 : 0);
    }

    // A point over the item (the pointer hovers it), found by moving the
    // pointer over the window; empty when no frame shows it.
    std::optional<ImVec2> locate(ImGuiID id) {
        for (float x : {12.0f, 30.0f, 60.0f, 100.0f, 140.0f, 180.0f, 230.0f, 280.0f, 340.0f}) {
            for (float y = 2.0f; y < height; y += 4.0f) {
                frame(ImVec2(x, y), false);
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        }
        return std::nullopt;
    }

    // Press and release over the item; false when it is not found.
    bool click(ImGuiID id) {
        const std::optional<ImVec2> at = locate(id);
        if (!at) return false;
        frame(*at, true);
        frame(*at, false);
        return true;
    }
    // Press and release at a point.
    void click_at(ImVec2 at) {
        frame(at, false);
        frame(at, true);
        frame(at, false);
    }

    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
    }
    void tap(ImGuiKey key) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[io.KeyMap[key]] = true;
        frame();
        io.KeysDown[io.KeyMap[key]] = false;
        frame();
    }
    // Ctrl+A: the active field selects all of its text.
    void select_all() {
        ImGui::GetIO().KeyCtrl = true;
        tap(ImGuiKey_A);
        ImGui::GetIO().KeyCtrl = false;
    }
    // Click into a field (which selects all of it), type text, then Enter
    // when asked.
    bool enter_text(ImGuiID id, const char* text, bool enter) {
        if (!click(id)) return false;
        type(text);
        if (enter) tap(ImGuiKey_Enter);
        return true;
    }
    // A left drag from one point to another, over several frames.
    void drag(ImVec2 from, ImVec2 to) {
        frame(from, false);
        frame(from, true);
        frame(ImVec2(from.x, from.y + 10.0f), true);
        frame(to, true);
        frame(to, true);
        frame(to, false);
        frame(to, false);
    }

private:
    imgui_context context_;
};

}  // namespace kvn_test
