/*
 * Keeps one state per ImGui context in the context's own hook list: the shutdown hook both marks
 * and owns the state, so a later call finds it by its callback.
 */
#include "imgui/items/kvn_imgui_editor_state.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <stdexcept>

namespace {

// The context's shutdown hook carries the state and deletes it.
void delete_editor_state(ImGuiContext* /*context*/, ImGuiContextHook* hook) {
    delete static_cast<kvn_imgui_editor_state*>(hook->UserData);
    // With UserData cleared the hook no longer matches the search in of_current_context.
    hook->UserData = nullptr;
}

}  // namespace

kvn_imgui_editor_state& kvn_imgui_editor_state::of_current_context() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (!context) throw std::logic_error("number editors without an ImGui context");
    for (const ImGuiContextHook& hook : context->Hooks) {
        if (hook.Type == ImGuiContextHookType_Shutdown && hook.Callback == &delete_editor_state && hook.UserData)
            return *static_cast<kvn_imgui_editor_state*>(hook.UserData);
    }
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = &delete_editor_state;
    auto* state = new kvn_imgui_editor_state;
    hook.UserData = state;
    // ImGui stores its own copy of the hook, so a local one is enough.
    ImGui::AddContextHook(context, &hook);
    return *state;
}
