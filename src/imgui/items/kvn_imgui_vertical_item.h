// The steps the value sliders (kvn_imgui_value_sliders.h) share: the item
// with its reserved label room, activation, frame colour and the vertical
// slider behaviour.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

class kvn_imgui_vertical_item {
public:
    // Registers an item of the given size at the cursor (plus the label's
    // room). False when the window skips items or the item is clipped:
    // then draw nothing and return no change.
    bool begin(const char* label, const ImVec2& size);

    // FrameBgActive while active, FrameBgHovered while hovered, else FrameBg.
    ImU32 frame_colour() const;
    // The navigation highlight and the frame with border and FrameRounding.
    void draw_frame() const;
    // ImGui's slider behaviour in vertical orientation; grab_min_size > 0
    // replaces the style's GrabMinSize while it runs. The caller decides
    // which changes count and marks those through mark_edited.
    bool behave(float* value, float minimum, float maximum, const char* format, ImGuiSliderFlags flags,
                float grab_min_size, ImRect* grab) const;
    void mark_edited() const { ImGui::MarkItemEdited(id_); }
    // The value centred at the top and the label right of the frame.
    void draw_value_and_label(const float* value, const char* format) const;
    // SliderGrabActive while active, else SliderGrab.
    ImU32 grab_colour() const;

    ImGuiWindow* window() const { return window_; }
    ImGuiID id() const { return id_; }
    const ImRect& frame() const { return frame_; }
    bool hovered() const { return hovered_; }

private:
    ImGuiWindow* window_ = nullptr;
    ImGuiID id_ = 0;
    const char* label_ = nullptr;
    ImRect frame_;
    ImVec2 label_size_;
    bool hovered_ = false;
};
