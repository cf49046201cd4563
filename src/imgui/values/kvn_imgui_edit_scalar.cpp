/*
 * Runs number editors for dragging and sliding through one function, kvn_imgui_edit_scalar, which
 * the typed functions at the end call. In each frame it lays out and registers the item, then
 * decides on activation. After that either text entry takes over the frame, or the background, the
 * behaviour and the value text follow in that order. Activation and digit stepping share the
 * text_entry_started flag: the first sets it, the second clears it once the caret is placed.
 */
#include "imgui/values/kvn_imgui_edit_scalar.h"

#include <imgui_internal.h>

#include <array>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/items/kvn_imgui_editor_state.h"
#include "imgui/items/kvn_imgui_item_activation.h"
#include "imgui/values/kvn_imgui_digit_step.h"
#include "imgui/values/kvn_imgui_scalar_format.h"
#include "imgui/values/kvn_imgui_slider_input.h"

namespace {

// ImGui's factor of the drag threshold for a click that becomes text entry.
constexpr float edit_scalar_click_threshold_factor = 0.5f;

// What the helpers need to know about one editor in one frame. The frame and the hover state are
// filled in after creation, and hover is known only after the item has been registered.
struct edit_scalar_item {
    ImGuiWindow* window;
    ImGuiID id;
    const char* label;
    ImRect frame;
    ImVec2 label_size;
    bool input_allowed;
    bool hovered;
};

// Enters text entry on Tab, Ctrl+click, a navigation input request and, in
// drag mode, a double click or a click released without moving (ImGui's
// ConfigDragClickToInputText); otherwise a click or navigation activation
// makes the item active. Returns whether the item is in text entry.
bool edit_scalar_activate(const edit_scalar_item& item, int mode) {
    ImGuiContext& g = *GImGui;
    // An entry already running continues without a new activation, so text_entry_started is not
    // set again and the caret stays where the user put it.
    if (item.input_allowed && ImGui::TempInputIsActive(item.id)) return true;
    const bool drag = mode == kvn_imgui_edit_drag;
    // The tabbing flag belongs to the last registered item, so this must run after ItemAdd and
    // before another item is added.
    const bool tabbed = item.input_allowed && (g.LastItemData.StatusFlags & ImGuiItemStatusFlags_FocusedByTabbing) != 0;
    const bool clicked = item.hovered && g.IO.MouseClicked[0];
    const bool double_clicked = drag && item.hovered && g.IO.MouseDoubleClicked[0];
    bool entering = false;
    if (tabbed || clicked || double_clicked || g.NavActivateId == item.id || g.NavActivateInputId == item.id) {
        ImGui::SetActiveID(item.id, item.window);
        ImGui::SetFocusID(item.id, item.window);
        ImGui::FocusWindow(item.window);
        // Claims the left and right directions while the item is active, so they do not move the
        // navigation focus to a neighbour.
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right);
        // A plain click only makes the item active; the same click with Ctrl also opens the text
        // entry.
        entering = item.input_allowed &&
                   (tabbed || (clicked && g.IO.KeyCtrl) || double_clicked || g.NavActivateInputId == item.id);
    }
    // The halved threshold is compared with the farthest the mouse went since the press: with a
    // threshold of 6 pixels, a release counts as a click if it stayed within 3.
    if (drag && !entering && item.input_allowed && g.IO.ConfigDragClickToInputText && g.ActiveId == item.id &&
        item.hovered && g.IO.MouseReleased[0] &&
        !ImGui::IsMouseDragPastThreshold(0, g.IO.MouseDragThreshold * edit_scalar_click_threshold_factor)) {
        // No click or key starts the entry in this frame, so it is recorded as a navigation input
        // request for this item.
        g.NavActivateId = g.NavActivateInputId = item.id;
        g.NavActivateFlags = ImGuiActivateFlags_PreferInput;
        entering = true;
    }
    if (entering) kvn_imgui_editor_state::of_current_context().text_entry_started = true;
    return entering;
}

// ImGui's scalar text entry followed by the digit stepping.
bool edit_scalar_text_entry(const edit_scalar_item& item, ImGuiDataType data_type, void* value, const void* minimum,
                            const void* maximum, const char* format, ImGuiSliderFlags flags) {
    // Typed values are limited only with AlwaysClamp and, when both bounds are given, only if
    // minimum < maximum. Bounds 0 and 0 thus mean no limit, and a typed 50 stands.
    const bool clamp = (flags & ImGuiSliderFlags_AlwaysClamp) != 0 &&
                       (!minimum || !maximum || ImGui::DataTypeCompare(data_type, minimum, maximum) < 0);
    bool changed = ImGui::TempInputScalar(item.frame, item.id, item.label, data_type, value, format,
                                          clamp ? minimum : nullptr, clamp ? maximum : nullptr);
    bool& entry_started = kvn_imgui_editor_state::of_current_context().text_entry_started;
    // Has to follow TempInputScalar, which sets up the text state that the step reads and edits.
    // It is called even if typing already changed the value, so the caret memory stays current.
    if (kvn_imgui_digit_step(data_type, &entry_started, value, minimum, maximum, format, item.id)) changed = true;
    return changed;
}

void edit_scalar_draw_frame(const edit_scalar_item& item) {
    const ImGuiContext& g = *GImGui;
    const ImU32 colour = kvn_imgui_frame_colour(item.id, item.hovered);
    ImGui::RenderNavHighlight(item.frame, item.id);
    ImGui::RenderFrame(item.frame.Min, item.frame.Max, colour, true, g.Style.FrameRounding);
}

// The slider behaviour with the change filter, the wheel step and the grab.
bool edit_scalar_slide(const edit_scalar_item& item, ImGuiDataType data_type, void* value, const void* minimum,
                       const void* maximum, const char* format, ImGuiSliderFlags flags) {
    const ImGuiContext& g = *GImGui;
    ImRect grab;
    bool changed = ImGui::SliderBehavior(item.frame, item.id, data_type, value, minimum, maximum, format, flags, &grab);
    // Filters only the report; what the slider wrote into the value stays. The wheel step comes
    // afterwards, so its change is reported regardless of the filter.
    changed = changed && kvn_imgui_slider_change_counts();
    if (kvn_imgui_wheel_step(item.hovered, data_type, value, minimum, maximum, kvn_imgui_slider_wheel_steps))
        changed = true;
    // The grab is empty when the frame is too narrow for one.
    if (grab.Max.x > grab.Min.x) {
        item.window->DrawList->AddRectFilled(
            grab.Min, grab.Max,
            ImGui::GetColorU32(g.ActiveId == item.id ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab),
            g.Style.GrabRounding);
    }
    return changed;
}

void edit_scalar_draw_value(const edit_scalar_item& item, ImGuiDataType data_type, const void* value,
                            const char* format) {
    const ImGuiContext& g = *GImGui;
    char text[64];
    const int length = kvn_imgui_format_value(text, IM_ARRAYSIZE(text), data_type, value, format);
    // Puts braces round the value in ImGui's text log, which marks it as an editable field there.
    if (g.LogEnabled) ImGui::LogSetNextTextDecoration("{", "}");
    ImGui::RenderTextClipped(item.frame.Min, item.frame.Max, text, text + length, nullptr, ImVec2(0.5f, 0.5f));
    // The width excludes text after ##, so a label made only of such an id takes no room and is
    // not drawn.
    if (item.label_size.x > 0.0f) {
        ImGui::RenderText(
            ImVec2(item.frame.Max.x + g.Style.ItemInnerSpacing.x, item.frame.Min.y + g.Style.FramePadding.y),
            item.label);
    }
}

}  // namespace

bool kvn_imgui_edit_scalar(const char* label, ImGuiDataType data_type, int mode, void* value, float speed,
                           const void* minimum, const void* maximum, const char* format, ImGuiSliderFlags flags) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const kvn_c_numeric_scope numbers;
    const ImGuiStyle& style = GImGui->Style;

    // The order of the values must match the fields of edit_scalar_item.
    edit_scalar_item item{window,
                          window->GetID(label),
                          label,
                          {},
                          ImGui::CalcTextSize(label, nullptr, true),
                          (flags & ImGuiSliderFlags_NoInput) == 0,
                          false};
    const float width = ImGui::CalcItemWidth();
    const ImVec2 origin = window->DC.CursorPos;
    // One text line plus the padding above and below: 13 + 2 * 3 = 19 pixels. A hidden label still
    // measures one line high, so the frame does not collapse.
    item.frame =
        ImRect(origin.x, origin.y, origin.x + width, origin.y + item.label_size.y + style.FramePadding.y * 2.0f);
    // A frame of 100, a spacing of 4 and a label of 40 make the item 144 wide; without a visible
    // label it is just the frame.
    const float label_room = item.label_size.x > 0.0f ? style.ItemInnerSpacing.x + item.label_size.x : 0.0f;
    const ImRect total(item.frame.Min, ImVec2(item.frame.Max.x + label_room, item.frame.Max.y));
    ImGui::ItemSize(total, style.FramePadding.y);
    // The whole width counts for clipping, but navigation uses the frame alone. Inputable lets Tab
    // stop here, so NoInput editors are passed over.
    if (!ImGui::ItemAdd(total, item.id, &item.frame, item.input_allowed ? ImGuiItemFlags_Inputable : 0)) return false;

    // Declared at function level because the format returned below may point into it and is used
    // until the end.
    std::array<char, 64> format_buffer{};
    format = kvn_imgui_scalar_format(data_type, format, format_buffer);
    item.hovered = ImGui::ItemHoverable(item.frame, item.id);
    // Text entry draws its own frame and text, so the drawing below is skipped while it runs.
    if (edit_scalar_activate(item, mode))
        return edit_scalar_text_entry(item, data_type, value, minimum, maximum, format, flags);

    edit_scalar_draw_frame(item);
    const bool changed = mode == kvn_imgui_edit_drag
                             ? ImGui::DragBehavior(item.id, data_type, value, speed, minimum, maximum, format, flags)
                             : edit_scalar_slide(item, data_type, value, minimum, maximum, format, flags);
    if (changed) ImGui::MarkItemEdited(item.id);
    // Drawn after the behaviour, so the text shows the value as changed in this frame.
    edit_scalar_draw_value(item, data_type, value, format);
    if (mode == kvn_imgui_edit_slider) kvn_imgui_ctrl_hint(item.id);
    return changed;
}

bool kvn_imgui_drag_float(const char* label, float* value, float speed, float minimum, float maximum,
                          const char* format, ImGuiSliderFlags flags) {
    // The bounds are passed by address; the parameters live until the call returns, which is as
    // long as they are needed.
    return kvn_imgui_edit_scalar(label, ImGuiDataType_Float, kvn_imgui_edit_drag, value, speed, &minimum, &maximum,
                                 format, flags);
}

bool kvn_imgui_drag_int(const char* label, int* value, float speed, int minimum, int maximum, const char* format,
                        ImGuiSliderFlags flags) {
    // The value and both bounds must be int here, since ImGuiDataType_S32 decides how the untyped
    // pointers are read.
    return kvn_imgui_edit_scalar(label, ImGuiDataType_S32, kvn_imgui_edit_drag, value, speed, &minimum, &maximum,
                                 format, flags);
}

bool kvn_imgui_slider_float(const char* label, float* value, float minimum, float maximum, const char* format,
                            ImGuiSliderFlags flags) {
    // The speed is 0 because only the drag branch reads it.
    return kvn_imgui_edit_scalar(label, ImGuiDataType_Float, kvn_imgui_edit_slider, value, 0.0f, &minimum, &maximum,
                                 format, flags);
}

bool kvn_imgui_slider_int(const char* label, int* value, int minimum, int maximum, const char* format,
                          ImGuiSliderFlags flags) {
    return kvn_imgui_edit_scalar(label, ImGuiDataType_S32, kvn_imgui_edit_slider, value, 0.0f, &minimum, &maximum,
                                 format, flags);
}
