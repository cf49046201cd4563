// kvn_skinnedbutton: a button that shows a piece of the skin picture (a
// skin element, kvn_skin_atlas.h) on its frame. With fade_on_hover the
// element shows only after a mouse move over the button and fades out over
// the following second. As an ImGui item it is an image button of the
// element, bright while the value is above 0.5, a click toggling the value.
// Kind kvn_widget_kind::button; stored as a plain "Button".
//
// GUI thread only; drawing needs the skin atlas of the application
// context (kvn_app_context::skin()).
#pragma once
#include <cstdint>
#include <utility>

#include <wx/string.h>

#include "widgets/kvn_button.h"

// A skin element: whole pixels of the skin picture, y = 0 its bottom row.
struct kvn_skin_element {
    std::int32_t x1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y1 = 0;
    std::int32_t y2 = 0;
};

// The elements that the program gives its skinned buttons and choices.
namespace kvn_skin_elements {
inline constexpr kvn_skin_element choice{308, 371, 0, 64};
inline constexpr kvn_skin_element layer_choice{370, 434, 0, 64};
inline constexpr kvn_skin_element zoom_slider_button{443, 512, 64, 119};
}  // namespace kvn_skin_elements

class kvn_skinnedbutton : public virtual kvn_button {
public:
    // An ImGui image button without a size of its own is this many pixels
    // square.
    static constexpr float default_imgui_size = 20.0f;
    // Milliseconds over which a faded element disappears after a move.
    static constexpr double fade_ms = 1000.0;

    kvn_skinnedbutton(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2, bool fade_on_hover);
    kvn_skinnedbutton(const kvn_skin_element& element, bool fade_on_hover);

    // The button's handling; with fade_on_hover a move without button
    // (kind -2) restarts the fade.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The frame, then the element over the bounding box in white at the
    // fade's alpha.
    void draw() override;
    using kvn_button::draw_imgui;
    // The image button of the element (size in pixels; 20 x 20 when either
    // is negative); the label is not shown. A click toggles the value
    // between 0 and 1. Returns the click.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;

    // On: the value is above 0.5 (image buttons show bright, choices their
    // element).
    bool is_on() const { return get_value() > 0.5f; }
    // The element's opacity now: 1 without fade_on_hover; with it 1 at a
    // move, falling to 0 one second later.
    float element_alpha() const;
    kvn_skin_element get_skin_element() const { return {skin_x1, skin_x2, skin_y1, skin_y2}; }
    double get_hover_time_ms() const { return hover_time; }

protected:
    // The fade's part of handle_mouseevent, after the button's handling.
    void restart_fade_on_move(const t_widget_mouse_event& event);
    // The element over the bounding box, a little in front of the frame.
    void draw_element();
    // Sets the value to 0 when on, else to 1 (through setValue).
    void toggle_value();

    std::int32_t skin_x1;
    std::int32_t skin_x2;
    std::int32_t skin_y1;
    std::int32_t skin_y2;
    // Engine time (ms) of the last mouse move over the button.
    double hover_time = 0.0;
    bool fade_on_hover;
};
