/*
 * Runs one vertical slider item in stages: begin fixes the id, frame and hover state, behave turns
 * input into a value, and the drawing methods read what begin stored. They therefore need a begin
 * that returned true in the same frame. The label pointer is kept without a copy, so its text must
 * live until the label is drawn.
 */
#include "imgui/items/kvn_imgui_vertical_item.h"

#include "imgui/items/kvn_imgui_item_activation.h"
#include "imgui/values/kvn_imgui_scalar_format.h"

bool kvn_imgui_vertical_item::begin(const char* label, const ImVec2& size) {
    window_ = ImGui::GetCurrentWindow();
    if (window_->SkipItems) return false;
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    id_ = window_->GetID(label);
    label_ = label;
    // The last argument leaves out text from "##" on, so a label such as "##gain" measures 0 wide
    // and reserves no room.
    label_size_ = ImGui::CalcTextSize(label, nullptr, true);
    const ImVec2 origin = window_->DC.CursorPos;
    frame_ = ImRect(origin.x, origin.y, origin.x + size.x, origin.y + size.y);
    const float label_room = label_size_.x > 0.0f ? style.ItemInnerSpacing.x + label_size_.x : 0.0f;
    // Layout moves past frame and label, while ItemAdd gets the frame alone, so the label takes no
    // hover. A 20 wide frame with inner spacing 4 and a 30 wide label reserves 54.
    ImGui::ItemSize(ImRect(frame_.Min, ImVec2(frame_.Max.x + label_room, frame_.Max.y)), style.FramePadding.y);
    if (!ImGui::ItemAdd(frame_, id_)) return false;

    hovered_ = ImGui::ItemHoverable(frame_, id_);
    if (kvn_imgui_activation_requested(id_, hovered_)) kvn_imgui_activate_item(id_, window_);
    return true;
}

ImU32 kvn_imgui_vertical_item::frame_colour() const { return kvn_imgui_frame_colour(id_, hovered_); }

ImU32 kvn_imgui_vertical_item::grab_colour() const {
    return ImGui::GetColorU32(GImGui->ActiveId == id_ ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab);
}

void kvn_imgui_vertical_item::draw_frame() const {
    ImGui::RenderNavHighlight(frame_, id_);
    ImGui::RenderFrame(frame_.Min, frame_.Max, frame_colour(), true, GImGui->Style.FrameRounding);
}

bool kvn_imgui_vertical_item::behave(float* value, float minimum, float maximum, const char* format,
                                     ImGuiSliderFlags flags, float grab_min_size, ImRect* grab) const {
    // A reference to the style shared by all items, so the grab size changed here has to be put
    // back before returning.
    ImGuiStyle& style = GImGui->Style;
    const float kept_grab_min_size = style.GrabMinSize;
    if (grab_min_size > 0.0f) style.GrabMinSize = grab_min_size;
    // ImGui asserts on bits of the invalid mask, so they are stripped; the vertical bit is set
    // whatever the caller passed.
    flags = (flags & ~ImGuiSliderFlags_InvalidMask_) | ImGuiSliderFlags_Vertical;
    const bool changed =
        ImGui::SliderBehavior(frame_, id_, ImGuiDataType_Float, value, &minimum, &maximum, format, flags, grab);
    style.GrabMinSize = kept_grab_min_size;
    return changed;
}

void kvn_imgui_vertical_item::draw_value_and_label(const float* value, const char* format) const {
    const ImGuiStyle& style = GImGui->Style;
    char text[64];
    const int length = kvn_imgui_format_value(text, IM_ARRAYSIZE(text), ImGuiDataType_Float, value, format);
    // A 12 wide text in a 20 wide frame starts 4 in; a text wider than the frame starts at its
    // left edge and is clipped at the right.
    ImGui::RenderTextClipped(ImVec2(frame_.Min.x, frame_.Min.y + style.FramePadding.y), frame_.Max, text, text + length,
                             nullptr, ImVec2(0.5f, 0.0f));
    if (label_size_.x > 0.0f) {
        ImGui::RenderText(ImVec2(frame_.Max.x + style.ItemInnerSpacing.x, frame_.Min.y + style.FramePadding.y), label_);
    }
}
