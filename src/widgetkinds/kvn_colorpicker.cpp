#include "widgetkinds/kvn_colorpicker.h"

#include <imgui.h>
#include <tinyxml.h>

#include <memory>
#include <optional>

#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/math/kvn_hsv_color.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_app_context.h"

namespace {

constexpr int picker_red = 0;
constexpr int picker_alpha = 3;
constexpr int picker_value = 6;
constexpr float picker_lowest_value = 0.001f;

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
    set_name("Colorpicker");
    kvn_slider_ext* previous = nullptr;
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
    hue_slider.set_range(0.0, 360.0);
    value_slider.set_range(picker_lowest_value, 1.0);
    value_slider.set_default_value(1.0f);
}

kvn_colorpicker::~kvn_colorpicker() = default;

kvn_slider_ext& kvn_colorpicker::slider(int index) { return *entries.at(static_cast<std::size_t>(index)).slider; }

void kvn_colorpicker::set_colour(float red, float green, float blue, float alpha) {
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
    hsv_to_rgb(hue_slider.get_scaled_value(), saturation_slider.get_value(), value_slider.get_scaled_value(), r, g, b);
    colour = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha_slider.get_value()};
    updating = was_updating;
}

std::array<float, 4> kvn_colorpicker::get_colour() const { return {colour[0], colour[1], colour[2], 1.0f}; }

void kvn_colorpicker::export_values(const std::string& prefix, std::map<std::string, float>& values) const {
    for (const slider_entry& entry : entries)
        values[prefix + "/" + wxString(entry.name).Lower().utf8_string()] = entry.slider->get_value();
}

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
    const wxColour initial(static_cast<unsigned char>(colour[0] * 255.0f),
                           static_cast<unsigned char>(colour[1] * 255.0f),
                           static_cast<unsigned char>(colour[2] * 255.0f), 255);
    const std::optional<wxColour> chosen = kvn_app_context::current().modal_dialogs().show_colour_dialog(
        get_main_frame(), initial, translate("New colour"));
    if (!chosen) return;
    set_colour(chosen->Red() / 255.0f, chosen->Green() / 255.0f, chosen->Blue() / 255.0f, 1.0f);
}

void kvn_colorpicker::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_button::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::double_click) new_colour();
}

void kvn_colorpicker::receive_notification(const t_widget_notification& notification) {
    if (updating) return;
    const int index = static_cast<int>(notification.id);
    const int kind_of = static_cast<int>(notification.kind);
    if (index == swatch_index && kind_of == kvn_mouse_kind::double_click) {
        new_colour();
        return;
    }
    const bool slider_moved = kind_of == -1 || kind_of == 1 || kind_of == 4;
    if (index >= picker_red && index <= picker_value && slider_moved) colour_from_sliders(index);
    if (kind_of == 1 && get_target())
        get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_colour_released});
}

bool kvn_colorpicker::draw_imgui() {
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
    if (get_target())
        get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_colour_released});
}

void kvn_colorpicker::store_xml(TiXmlNode* parent) {
    auto element = std::make_unique<TiXmlElement>("ColorPicker");
    TiXmlElement* stored = element.get();
    const double red = colour[0];
    const double green = colour[1];
    const double blue = colour[2];
    const double alpha = colour[3];
    xml_put_double(
        xml_put_double(xml_put_double(xml_put_double(stored, {"Red", &red}), {"Green", &green}), {"Blue", &blue}),
        {"Alpha", &alpha});
    kvn_button::store_xml(stored);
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
    if (const TiXmlElement* button = element->FirstChildElement("Button")) kvn_button::load_xml(button, load_mode);
    set_colour(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue), static_cast<float>(alpha));
    if (get_target())
        get_target()->receive_notification({static_cast<float>(get_target_index()), 0.0f, 0.0f, kind_colour_released});
}
