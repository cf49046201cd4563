/*
 * Keeps one colour and seven sliders in step, and lets mouse, slider, dialog, ImGui and XML input
 * change the colour through set_colour. A slider's move arrives in receive_notification and goes
 * on to colour_from_sliders; while set_colour writes the sliders itself, the updating flag
 * silences what they send back. A press on the wheel cannot be answered at once, since the colour
 * is read from rendered pixels: handle_mouseevent notes the place, and the next draw renders the
 * wheel and lets finish_pick read it. set_colour tells the target nothing, so callers that want it
 * told send a kind afterwards.
 */
#include "widgetkinds/kvn_colorpicker.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_buffer_scopes.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_hsv_color.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_app_context.h"

namespace {

// Bounds of the slider indexes: 0 to 3 are red, green, blue and alpha, 4 to 6 hue, saturation and
// value. The order of entries has to match, as colour_from_sliders tells the two groups apart by
// these numbers.
constexpr int picker_red = 0;
constexpr int picker_alpha = 3;
constexpr int picker_value = 6;
// At value 0 every hue and saturation gives the same black, so neither could be worked out again
// from the colour.
constexpr float picker_lowest_value = 0.001f;
constexpr float picker_gap = 0.1f;
constexpr float picker_open_height = 9.0f;
constexpr float picker_compact_height = 4.0f;
const kvn_color picker_grey{0.45f, 0.45f, 0.45f, 1.0f};
// The wheel's square is the picker's height square at its left end, this
// many pixels in on every side.
constexpr float wheel_square_inset = 5.0f;
// The wheel lies this many pixels inside the square's left and bottom.
constexpr double wheel_edge = 2.0;
// A picked red this close to the panel's grey is the panel, not the wheel.
constexpr float panel_red_tolerance = 1.0f / 256.0f;

}  // namespace

kvn_colorpicker::kvn_colorpicker()
    : entries{{{&red_slider, "Red"},
               {&green_slider, "Green"},
               {&blue_slider, "Blue"},
               {&alpha_slider, "Alpha"},
               {&hue_slider, "Hue"},
               {&saturation_slider, "Saturation"},
               {&value_slider, "Value"}}} {
    set_x2(13.0f);
    set_y2(5.0f);
    set_name(translate("Colorpicker"));
    // Swatch and title share one index, so a double-click on either takes the same way through
    // receive_notification.
    swatch_button.set_target(self(), swatch_index);
    title_button.set_target(self(), swatch_index);
    kvn_slider_ext* previous = nullptr;
    // The loop index becomes the slider's target index. Each slider is linked to the one before
    // it, so the links follow the order of entries and the first has no predecessor.
    for (int index = 0; index < slider_count; ++index) {
        kvn_slider_ext& entry = *entries[static_cast<std::size_t>(index)].slider;
        const wxString name = entries[static_cast<std::size_t>(index)].name;
        entry.set_caption(name);
        entry.set_name(name);
        entry.set_target(self(), index);
        entry.set_x2(12.5f);
        if (previous) entry.link_spinctrl(kvn_wptr<kvn_slider_ext>(previous));
        add_child(name, &entry);
        previous = &entry;
    }
    // From here on get_value and get_scaled_value differ for the hue and the value: a hue of 90
    // degrees is 0.25 as get_value and 90 as get_scaled_value.
    hue_slider.set_range(0.0, 360.0);
    value_slider.set_range(picker_lowest_value, 1.0);
    value_slider.set_default_value(1.0f);
}

kvn_colorpicker::~kvn_colorpicker() = default;

// An index outside 0 to 6 throws std::out_of_range; a negative one turns into a huge size and
// throws as well.
kvn_slider_ext& kvn_colorpicker::slider(int index) { return *entries.at(static_cast<std::size_t>(index)).slider; }

void kvn_colorpicker::set_colour(float red, float green, float blue, float alpha) {
    // The old state is kept and put back, so a call made while the flag is already set does not
    // clear it for the outer one.
    const bool was_updating = updating;
    updating = true;
    red_slider.setValue(red);
    green_slider.setValue(green);
    blue_slider.setValue(blue);
    alpha_slider.setValue(alpha);
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
    rgb_to_hsv(red, green, blue, hue, saturation, value);
    hue_slider.set_scaled_value(hue, true);
    saturation_slider.set_scaled_value(saturation, true);
    value_slider.set_scaled_value(value, true);
    // What remains is the colour as hue, saturation and value give it back.
    double r = red;
    double g = green;
    double b = blue;
    // Black has value 0, which the value slider holds as 0.001, so the colour kept becomes about
    // 0.001 in each channel while the red, green and blue sliders were given 0.
    hsv_to_rgb(hue_slider.get_scaled_value(), saturation_slider.get_value(), value_slider.get_scaled_value(), r, g, b);
    colour = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha_slider.get_value()};
    updating = was_updating;
}

std::array<float, 4> kvn_colorpicker::get_colour() const { return {colour[0], colour[1], colour[2], 1.0f}; }

// With the prefix "tint" and the hue at 180 degrees this writes "tint/hue" = 0.5. A value already
// under the same key is overwritten.
void kvn_colorpicker::export_values(const std::string& prefix, std::map<std::string, float>& values) const {
    for (const slider_entry& entry : entries)
        values[prefix + "/" + wxString(entry.name).Lower().utf8_string()] = entry.slider->get_value();
}

// The group that was moved is the source and set_colour brings the other one into step. Alpha goes
// with red, green and blue, since hue, saturation and value say nothing about it.
void kvn_colorpicker::colour_from_sliders(int changed_index) {
    if (changed_index >= picker_red && changed_index <= picker_alpha) {
        set_colour(red_slider.get_value(), green_slider.get_value(), blue_slider.get_value(), alpha_slider.get_value());
        return;
    }
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    hsv_to_rgb(hue_slider.get_scaled_value(), saturation_slider.get_value(), value_slider.get_scaled_value(), r, g, b);
    set_colour(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha_slider.get_value());
}

void kvn_colorpicker::new_colour() {
    // The channels are cut off, not rounded: 0.5 x 255 = 127.5 opens the dialog at 127.
    const wxColour initial(static_cast<unsigned char>(colour[0] * 255.0f),
                           static_cast<unsigned char>(colour[1] * 255.0f),
                           static_cast<unsigned char>(colour[2] * 255.0f), 255);
    const std::optional<wxColour> chosen = kvn_app_context::current().modal_dialogs().show_colour_dialog(
        get_main_frame(), initial, translate("New colour"));
    if (!chosen) return;
    set_colour(chosen->Red() / 255.0f, chosen->Green() / 255.0f, chosen->Blue() / 255.0f, 1.0f);
}

void kvn_colorpicker::set_name(const wxString& name) {
    title_button.set_text(name);
    kvn_widget::set_name(name);
}

bool kvn_colorpicker::is_open() const { return open_choice.get_value() > 0.5f; }

// The id sent is the index this picker was given in its target, so one target can tell several
// pickers apart. Without a target nothing is sent.
void kvn_colorpicker::notify_target_kind(float kind_of) const {
    if (get_target()) get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_of});
}

void kvn_colorpicker::handle_mouseevent(const t_widget_mouse_event& event) {
    // The widget's own handling only: the picker reports its own kinds.
    kvn_widget::handle_mouseevent(event);
    switch (event.kind) {
        // Only the last place before the next drawing counts: further drags within the same frame
        // overwrite it.
        case kvn_mouse_kind::drag:
        case kvn_mouse_kind::press: pending_pick = std::make_pair(event.x, event.y); break;
        case kvn_mouse_kind::release:
            // A release before the pick was taken is told after it.
            if (pending_pick)
                release_after_pick = true;
            else
                notify_target_kind(kind_colour_released);
            break;
        case kvn_mouse_kind::double_click: new_colour(); break;
        default: break;
    }
}

void kvn_colorpicker::draw() {
    set_color(picker_grey);
    kvn_widget::draw();
    // Both scopes last until the end of draw, so the parts are drawn while the frame's offset is
    // still in force.
    const gl_depth_offset_scope frame_layer(gl_depth_offset_scope::layer_step);
    draw_frame();
    const gl_depth_offset_scope parts_layer(gl_depth_offset_scope::layer_step);
    if (is_open()) {
        draw_open();
        // There is no wheel in this form, so a waiting pick takes no colour, but the target still
        // hears 18 and a release held back. The compact form calls finish_pick itself, as it knows
        // whether the wheel was drawn.
        finish_pick(false);
    } else {
        draw_compact();
    }
}

void kvn_colorpicker::draw_open() {
    set_y2(picker_open_height);
    title_button.set_x2(get_width() * 0.5f);
    {
        const gl_matrix_scope top_row;
        draw_choice_and_title();
        translate_matrix(-swatch_button.get_width() - picker_gap, 0.0f, 0.0f);
        // The four gaps in the width below are those at both ends and between the three parts.
        // With the picker 13 wide and the title 6.5, the swatch gets 6.1 less the toggle's width.
        set_color(kvn_color{colour[0], colour[1], colour[2], 1.0f});
        // The swatch fills the row from the left edge to the title.
        swatch_button.set_x2(get_width() - open_choice.get_width() - title_button.get_width() - 4.0f * picker_gap);
        swatch_button.draw();
    }
    const gl_matrix_scope sliders;
    translate_matrix(0.0f, get_height() - picker_gap, 0.0f);
    translate_matrix(picker_gap, -open_choice.get_height() - picker_gap, 0.0f);
    for (const slider_entry& entry : entries) {
        // A slider extends upwards from the matrix origin, so the matrix first moves down by its
        // height. The moves add up from row to row, which is why the order of entries is also the
        // order on screen.
        translate_matrix(0.0f, -entry.slider->get_height() - picker_gap, 0.0f);
        // The compact form draws this slider at another width; here it is matched to its neighbour
        // so that the rows line up.
        if (entry.slider == &value_slider) value_slider.set_x2(saturation_slider.get_width());
        set_color(picker_grey);
        entry.slider->draw();
    }
}

void kvn_colorpicker::draw_choice_and_title() {
    // The moves are relative: this one leads from the picker's lower left corner to the toggle,
    // the next one from there to the title.
    translate_matrix(get_width() - open_choice.get_width() - picker_gap,
                     get_height() - open_choice.get_height() - picker_gap, 0.0f);
    open_choice.draw();
    translate_matrix(-title_button.get_width() - picker_gap, 0.0f, 0.0f);
    set_color(picker_grey);
    title_button.draw();
}

void kvn_colorpicker::draw_compact() {
    set_y2(picker_compact_height);
    const kvn_rect& screen = get_screen_rect();
    const float screen_width = std::fabs(screen.x2 - screen.x1);
    const float screen_height = std::fabs(screen.y2 - screen.y1);
    // A picker 100 pixels high gives a radius of 45. At 10 pixels or less the radius is not
    // positive: no wheel is drawn and no colour is picked.
    const float radius = screen_height * 0.5f - wheel_square_inset;
    // The title leaves a square of the picker's height and 15 pixels for
    // the wheel.
    if (screen_width > 0.0f)
        title_button.set_x2((get_width() - open_choice.get_width() - 2.0f * picker_gap) *
                            (screen_width - screen_height - 15.0f) / screen_width);
    {
        const gl_matrix_scope top_row;
        draw_choice_and_title();
    }
    {
        const gl_matrix_scope swatch_row;
        translate_matrix(get_width() - swatch_button.get_width() - picker_gap,
                         get_height() - 2.0f * open_choice.get_height() - 2.0f * picker_gap, 0.0f);
        set_color(kvn_color{colour[0], colour[1], colour[2], 1.0f});
        // As wide as the toggle, the gap and the title together, so that the swatch ends flush
        // with the row above.
        swatch_button.set_x2(open_choice.get_width() + picker_gap + title_button.get_width());
        swatch_button.draw();
    }
    // The order matters: the slider takes its place and width from the swatch sized above, and
    // finish_pick has to follow the wheel, whose pixels it reads.
    draw_compact_value_slider();
    draw_wheel(radius);
    finish_pick(radius > 0.0f);
}

void kvn_colorpicker::draw_compact_value_slider() {
    const gl_matrix_scope value_row;
    translate_matrix(get_width() - swatch_button.get_width() - picker_gap,
                     get_height() - 3.0f * open_choice.get_height() - 3.0f * picker_gap, 0.0f);
    set_color(picker_grey);
    // The bare slider as wide as the swatch, without caption and field.
    const float previous = value_slider.get_bbox().x2;
    // The qualified calls run the plain slider's code instead of what kvn_slider_ext overrides.
    // The old width is put back afterwards, so this drawing leaves no trace in the open form.
    value_slider.kvn_slider::set_x2(swatch_button.get_width());
    value_slider.kvn_slider::draw();
    value_slider.kvn_slider::set_x2(previous);
}

void kvn_colorpicker::draw_wheel(float radius) {
    if (radius <= 0.0f) return;
    if (!wheel) wheel = std::make_unique<kvn_colour_wheel>();
    const gl_matrix_scope wheel_place;
    translate_matrix(picker_gap, picker_gap, 0.0f);
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    // The unit disc becomes a circle of radius pixels whose left and bottom
    // edges lie 2 pixels inside.
    wheel_frame.translate_in_pixels({radius + wheel_edge, radius + wheel_edge});
    // With a radius of 45 the centre lies 47 pixels right of and above the corner, and the disc
    // reaches from 2 to 92.
    wheel_frame.apply_pixel_scale({radius, radius});
    wheel->draw();
    // Drawing with a colour array leaves GL's current colour undefined:
    // what comes next is drawn in the colour last set.
    const kvn_color current = get_current_color();
    glColor4f(current.r, current.g, current.b, current.a);
}

void kvn_colorpicker::finish_pick(bool wheel_drawn) {
    if (!pending_pick) return;
    const auto [x, y] = *pending_pick;
    // Cleared before the target is told, so a new pick noted during that call waits for the next
    // drawing instead of being lost.
    pending_pick.reset();
    kvn_rect square = get_screen_rect();
    const float left = std::min(square.x1, square.x2);
    const float bottom = std::min(square.y1, square.y2);
    const float side = std::fabs(square.y2 - square.y1);
    // A picker 300 x 100 pixels with its corner at (100, 200) gives the square 100..200 by
    // 200..300, and 105..195 by 205..295 after the inset.
    square = kvn_rect(left, bottom, left + side, bottom + side);
    square.inset(wheel_square_inset);
    if (wheel_drawn && square.contains(x, y)) {
        // The width test sets the reader up once, at the first pick. GL_BGRA stores blue first, so
        // red is byte 2 below.
        if (pixel_reader.get_width() != 1) pixel_reader.resize(1, 1, GL_BGRA);
        // What was just drawn: the buffer the picker draws into.
        GLint drawn_into = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &drawn_into);
        // Stays empty when no pixel could be read. The panel's 0.45 lies between the red bytes 114
        // and 115; both fall within the tolerance and leave the colour as it is.
        std::optional<std::array<float, 3>> picked;
        {
            const gl_read_buffer_scope read(static_cast<GLenum>(drawn_into));
            if (const unsigned char* pixel = pixel_reader.read(x, y))
                picked = std::array<float, 3>{pixel[2] / 255.0f, pixel[1] / 255.0f, pixel[0] / 255.0f};
            // The bytes were copied into picked above, since the pointer must not be used once the
            // buffer is unmapped.
            pixel_reader.unmap();
        }
        // The grey panel around the wheel is not a colour to take.
        if (picked && std::fabs((*picked)[0] - picker_grey.r) >= panel_red_tolerance)
            set_colour((*picked)[0], (*picked)[1], (*picked)[2], 1.0f);
    }
    // Sent even when the press missed the wheel, and after set_colour, so that the target finds
    // the new colour.
    notify_target_kind(kind_colour_picked);
    if (release_after_pick) {
        release_after_pick = false;
        notify_target_kind(kind_colour_released);
    }
}

void kvn_colorpicker::receive_notification(const t_widget_notification& notification) {
    // These are the sliders answering set_colour; acting on them would start it again with only
    // some sliders written.
    if (updating) return;
    const int index = static_cast<int>(notification.id);
    const int kind_of = static_cast<int>(notification.kind);
    if (index == swatch_index && kind_of == kvn_mouse_kind::double_click) {
        new_colour();
        return;
    }
    // Kinds -1, 1 and 4 count as a move of the slider; others leave the colour alone.
    const bool slider_moved = kind_of == -1 || kind_of == 1 || kind_of == 4;
    if (index >= picker_red && index <= picker_value && slider_moved) colour_from_sliders(index);
    // Kind 1 goes on to the target as 19, after the colour was set, so the target reads the
    // finished one.
    if (kind_of == 1 && get_target())
        get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_colour_released});
}

bool kvn_colorpicker::draw_imgui() {
    // ImGui edits a copy; the colour itself changes through set_colour alone, or the sliders would
    // fall behind.
    std::array<float, 4> edited = colour;
    const bool changed =
        ImGui::ColorEdit4("colorpicker##label", edited.data(),
                          ImGuiColorEditFlags_NoOptions | ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel |
                              ImGuiColorEditFlags_NoDragDrop | ImGuiColorEditFlags_AlphaPreview);
    ImGui::SameLine(0.0f, -1.0f);
    ImGui::TextUnformatted(get_name().utf8_string().c_str());
    if (changed) apply_edited_colour(edited);
    return changed;
}

void kvn_colorpicker::apply_edited_colour(const std::array<float, 4>& edited) {
    set_colour(edited[0], edited[1], edited[2], edited[3]);
    notify_target_kind(kind_colour_released);
}

void kvn_colorpicker::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("ColorPicker");
    TiXmlElement* stored = element.get();
    // Read from colour directly, because get_colour would store an alpha of 1. The innermost call
    // below runs first, so the attributes appear as Red, Green, Blue, Alpha.
    const double red = colour[0];
    const double green = colour[1];
    const double blue = colour[2];
    const double alpha = colour[3];
    xml_put_double(
        xml_put_double(xml_put_double(xml_put_double(stored, {"Red", &red}), {"Green", &green}), {"Blue", &blue}),
        {"Alpha", &alpha});
    kvn_button::store_xml(stored);
    // LinkEndChild makes the parent the owner, hence the release.
    parent->LinkEndChild(element.release());
}

void kvn_colorpicker::load_xml(const TiXmlElement* element, std::int32_t load_mode) {
    if (!element) return;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    // The reader only reads; it takes the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(element);
    xml_get_double(
        xml_get_double(xml_get_double(xml_get_double(readable, {"Red", &red}), {"Green", &green}), {"Blue", &blue}),
        {"Alpha", &alpha});
    // An element without a button part still loads its colour and leaves the button's settings
    // untouched.
    if (const TiXmlElement* button = element->FirstChildElement("Button")) kvn_button::load_xml(button, load_mode);
    set_colour(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(alpha));
    if (get_target())
        get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_colour_released});
}
