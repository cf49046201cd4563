// The number editors' shared state belongs to the ImGui context: each
// context starts with its own, and it goes with the context.
#include <gtest/gtest.h>

#include <stdexcept>

#include <imgui.h>

#include "imgui/items/kvn_imgui_editor_state.h"

namespace {

TEST(ImGuiEditorState, EachContextHasItsOwnFromAFreshStart) {
    ImGuiContext* const first = ImGui::CreateContext();
    ImGuiContext* const second = ImGui::CreateContext();
    ImGui::SetCurrentContext(first);
    kvn_imgui_editor_state& first_state = kvn_imgui_editor_state::of_current_context();
    first_state.ctrl_hint_count = 3;
    first_state.timecode_text_entry = true;
    EXPECT_EQ(&kvn_imgui_editor_state::of_current_context(), &first_state) << "asked again: the same state";

    ImGui::SetCurrentContext(second);
    const kvn_imgui_editor_state& second_state = kvn_imgui_editor_state::of_current_context();
    EXPECT_NE(&second_state, &first_state);
    EXPECT_EQ(second_state.ctrl_hint_count, 0);
    EXPECT_FALSE(second_state.text_entry_started);
    EXPECT_FALSE(second_state.timecode_text_entry);

    ImGui::DestroyContext(second);
    ImGui::DestroyContext(first);
    EXPECT_THROW(kvn_imgui_editor_state::of_current_context(), std::logic_error);
}

}  // namespace
