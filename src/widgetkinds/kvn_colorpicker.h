// kvn_colorpicker: the widget that edits one RGBA colour (kind 35). Its
// seven sliders are its children by their names "Red", "Green", "Blue",
// "Alpha", "Hue", "Saturation" and "Value" (target indexes 0 to 6), so a
// remote-control address reaches each of them; hue runs over 0..360
// degrees, value over 0.001..1, the others over 0..1. Moving a red, green
// or blue slider sets the colour from the three of them, moving another one
// from hue, saturation and value; every change keeps all seven in step.
// The GLSL effects make one per colour parameter and feed get_colour to
// their program. In ImGui panels it is a colour square and its title. Its
// XML element is "ColorPicker" with the attributes "Red", "Green", "Blue"
// and "Alpha" and the button's element inside.
//
// In OpenGL it has two forms, switched by its open/closed toggle: compact
// (4 high: the colour wheel on the left, the toggle and the title in the
// top row, the swatch in the colour and the value slider under them) and
// open (9 high: the swatch and all seven sliders). A press or drag on the
// wheel takes the colour under the pointer; it is read from the picker's
// own rendering, right after the wheel is drawn in the next frame, so the
// target hears 18 once the colour is taken (and 19 for the release after
// it).
//
// Needs a widget registry (the sliders are its children). GUI thread only;
// drawing and destruction with the program's GL context current.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <wx/string.h>

#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "widgetkinds/kvn_colour_wheel.h"
#include "widgetkinds/kvn_openpanelchoice.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_textbutton.h"

class kvn_colorpicker : public kvn_button {
public:
    static constexpr int kind = 35;
    static constexpr int slider_count = 7;
    // Sent to the target when a slider is released (or a colour loaded).
    static constexpr float kind_colour_released = 19.0f;
    // Sent to the target when a press or drag on the picker was handled.
    static constexpr float kind_colour_picked = 18.0f;
    // The target index of the swatch and the title.
    static constexpr int swatch_index = 7;

    kvn_colorpicker();
    ~kvn_colorpicker() override;
    kvn_colorpicker(const kvn_colorpicker&) = delete;
    kvn_colorpicker& operator=(const kvn_colorpicker&) = delete;

    int get_type_id() const override { return kind; }

    // The colour becomes (r, g, b, a) as it comes back from hue,
    // saturation and value (the value at least 0.001); the sliders follow.
    void set_colour(float red, float green, float blue, float alpha);
    // Red, green, blue and an alpha of 1, whatever the alpha slider holds.
    std::array<float, 4> get_colour() const;
    // values[prefix + "/" + the slider's name in lower case] = its
    // normalised value (0..1; the hue in degrees / 360), for each slider.
    void export_values(const std::string& prefix, std::map<std::string, float>& values) const;

    // The toolkit's colour chooser "New colour" over the main frame,
    // starting at the colour; a confirmed colour is set with alpha 1,
    // cancelling changes nothing.
    void new_colour();

    // A press or drag picks from the wheel (when over it), a release tells
    // the target 19, a double-click opens "New colour".
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The compact or the open form, as the toggle says.
    void draw() override;
    // Index 7 (the swatch or the title) double-clicked (kind 2) opens "New
    // colour"; a slider moved sets the colour from the sliders.
    void receive_notification(const t_widget_notification& notification) override;
    using kvn_button::draw_imgui;
    // A colour square and the name; true when the colour changed.
    bool draw_imgui() override;
    // A colour edited in the ImGui square: it goes through set_colour, so
    // the sliders and what they export follow, and the target hears 19.
    void apply_edited_colour(const std::array<float, 4>& edited);
    void store_xml(TiXmlNode* parent) override;
    // element is the "ColorPicker" element itself.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // The title's text and the widget's name.
    void set_name(const wxString& name) override;

    kvn_slider_ext& slider(int index);
    kvn_button& swatch() { return swatch_button; }
    kvn_textbutton& title() { return title_button; }
    kvn_openpanelchoice& open_toggle() { return open_choice; }
    bool is_open() const;

private:
    struct slider_entry {
        kvn_slider_ext* slider;
        const char* name;
    };

    void colour_from_sliders(int changed_index);
    void notify_target_kind(float kind_of) const;
    void draw_open();
    // The top row's open choice and title from the right edge, leaving the
    // matrix at the title's left (the caller holds the matrix scope).
    void draw_choice_and_title();
    void draw_compact();
    void draw_compact_value_slider();
    void draw_wheel(float radius);
    // Takes the colour of the pending pick from what was just drawn (when
    // the wheel was) and tells the target.
    void finish_pick(bool wheel_drawn);

    kvn_button swatch_button;
    // Places the wheel; never drawn itself.
    kvn_button wheel_frame;
    kvn_textbutton title_button;
    kvn_slider_ext red_slider;
    kvn_slider_ext blue_slider;
    kvn_slider_ext green_slider;
    kvn_slider_ext hue_slider;
    kvn_slider_ext saturation_slider;
    kvn_slider_ext value_slider;
    kvn_slider_ext alpha_slider;
    std::array<slider_entry, slider_count> entries;
    kvn_openpanelchoice open_choice;
    std::array<float, 4> colour{};
    kvn_pixel_pack_reader pixel_reader;
    // Made at the first drawing, when the GL context is current.
    std::unique_ptr<kvn_colour_wheel> wheel;
    // A press or drag (canvas pixels, y up) waiting for the next drawing.
    std::optional<std::pair<int, int>> pending_pick;
    bool release_after_pick = false;
    bool updating = false;
};
