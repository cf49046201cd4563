// The layer's "Layer" element: the clip's id, the slot, the chain flag, the
// scale and repeat modes and the pixel placement as attributes; the six
// sliders and the layer mode as children; the layer's widget part last.
// The clip's own "Clip" element goes right before it.
//
// Numbers that are missing, hold no number or read as NaN or infinity read
// as 0 (the slot as -33); a missing or damaged control child leaves that
// control as it is.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_stored_controls.h"
#include "clips/kvn_stored_media_name.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/files/kvn_loading_file_version.h"
#include "foundation/math/kvn_next_power_of_two.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_values.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_value_fade.h"

namespace {

constexpr int layer_xml_no_slot = -33;
constexpr double layer_xml_fade_ms = 1000.0;
// Files up to these versions stored power-of-two translations, and older
// control widths.
constexpr int layer_xml_pot_translation_version = 2600;
constexpr int layer_xml_old_layout_version = 3000;

const wxString& layer_xml_refusal() {
    static const wxString text = "LS002: Cannot load kvn_layer element. Possibly corrupted file.";
    return text;
}

// Clamping comes before the cast because converting a double outside the int range is undefined.
// Fractions are cut off, so 2.9 reads as 2; the fallback stands in for a missing or unusable
// number.
int layer_xml_int(const TiXmlElement& element, const char* name, int fallback) {
    const auto number = finite_xml_number(element, name);
    if (!number) return fallback;
    return static_cast<int>(std::clamp(*number, -2147483648.0, 2147483647.0));
}

void put_layer_int(TiXmlElement* element, const char* name, int number) { xml_put_int(element, {name, &number}); }

// The roles of the six sliders, in the order the element holds them.
struct layer_slider_role {
    const char* role;
    kvn_slider_ext kvn_layer::*slider;
};
// Storing, loading and fading all walk this one table. The role strings are element names in saved
// files, so renaming one makes the slider stored under the old name unreadable.
constexpr layer_slider_role layer_slider_roles[] = {
    {"slider_opacity", &kvn_layer::Opacity},           {"slider_scale", &kvn_layer::Scale},
    {"slider_scaleratio", &kvn_layer::ScaleXY},        {"slider_rotation", &kvn_layer::Rotation},
    {"slider_translationX", &kvn_layer::TranslationX}, {"slider_translationY", &kvn_layer::TranslationY}};

// P(n) / n as a float: the share of a power-of-two texture the picture
// filled; 1 for an unknown size.
float layer_pot_share(int size) {
    // The guard also prevents a division by zero. A width of 1920 gives 2048 / 1920, about 1.067.
    if (size <= 0) return 1.0f;
    return static_cast<float>(next_power_of_two(static_cast<std::uint32_t>(size))) / static_cast<float>(size);
}

}  // namespace

// A layer without a clip writes nothing at all, not even an empty element.
void kvn_layer::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_layer::store_xml: no parent node");
    kvn_clip* clip = clip_ref.target();
    if (!clip) return;
    clip->store_xml(parent);
    // The element stays owned here until it is complete, so an exception on the way frees it and
    // leaves no half-written "Layer" in the parent.
    auto layer_element = std::make_unique<TiXmlElement>("Layer");
    TiXmlElement* element = layer_element.get();
    char clip_id[16];
    // The id is padded with zeros to six digits, 42 becoming "000042"; longer ids are written in
    // full, and the buffer holds any int.
    std::snprintf(clip_id, sizeof clip_id, "%.6d", static_cast<int>(clip->get_id()));
    element->SetAttribute("clipid", clip_id);
    put_layer_int(element, "positioninstack", position_in_stack);
    put_layer_int(element, "transformsetmember", is_chained() ? 1 : 0);
    put_layer_int(element, "enumerate_scalemode", AspectMode.get_selection());
    put_layer_int(element, "enumerate_repeatmode", Tiling.get_selection());
    put_layer_int(element, "media_posx", PX.get_int_value());
    put_layer_int(element, "media_posy", PY.get_int_value());
    put_layer_int(element, "media_sizex", SX.get_int_value());
    put_layer_int(element, "media_sizey", SY.get_int_value());
    for (const layer_slider_role& entry : layer_slider_roles)
        store_control_xml(*element, entry.role, this->*entry.slider);
    store_control_xml(*element, "listbox_mode", Mode);
    kvn_widget::store_xml(element);
    // LinkEndChild takes over ownership of the element, hence the release.
    parent->LinkEndChild(layer_element.release());
}

// The order of steps matters: the clip comes before the placement, the sliders before the
// conversion of old translations, and the relinking last, when the chain flag and all values are
// in place.
void kvn_layer::load_xml(const TiXmlElement* element, std::int32_t mode_of_load) {
    if (!element) throw std::invalid_argument("kvn_layer::load_xml: no element");
    if (const TiXmlElement* inner = element->FirstChildElement("InnerWidget"))
        kvn_widget::load_xml(inner, mode_of_load);
    load_mode = mode_of_load;
    // Taking a new clip resets the pixel placement, so this must happen before the stored
    // placement is read or it would overwrite it.
    take_clip_from_xml(*element, mode_of_load);
    position_in_stack = layer_xml_int(*element, "positioninstack", layer_xml_no_slot);
    Chain.setValue(static_cast<float>(layer_xml_int(*element, "transformsetmember", 0)));
    AspectMode.set_selection(layer_xml_int(*element, "enumerate_scalemode", 0));
    Tiling.set_selection(layer_xml_int(*element, "enumerate_repeatmode", 0));
    // Names and controls are paired by position, so this array has to follow the order of
    // placement_list.
    const char* placement_names[] = {"media_posx", "media_posy", "media_sizex", "media_sizey"};
    for (std::size_t i = 0; i < placement_list.size(); ++i)
        placement_list[i]->set_value(layer_xml_int(*element, placement_names[i], 0));
    // Two zero sizes, as when the attributes are missing, count as no placement and bring back the
    // default one. A single zero is kept.
    if (SX.get_int_value() == 0 && SY.get_int_value() == 0) reset_pixel_placement();
    for (const layer_slider_role& entry : layer_slider_roles)
        load_control_xml(*element, entry.role, "Slider", this->*entry.slider, mode_of_load, layer_xml_refusal());
    // A version below 1 gets neither adjustment. Version 2600 gets both, 2601 to 3000 only the
    // layout, and later ones none.
    const int version = loading_file_version();
    // The conversion works on the slider values just loaded, so it cannot run before the loop
    // above.
    if (version >= 1 && version <= layer_xml_pot_translation_version) convert_old_translations();
    load_control_xml(*element, "listbox_mode", "Choice2", Mode, mode_of_load, layer_xml_refusal());
    sync_pivots();
    if (version >= 1 && version <= layer_xml_old_layout_version) {
        KVN_INFO("V002 Version Warning, Preload file saved with version <3000 and opened with version >3000");
        apply_layout();
    }
    // A layer that has no track yet skips the relinking.
    if (kvn_layer_track* track = track_ref.target()) track->relink_transform_sets();
}

// The layer keeps the clip it has when the id is missing, there is no registry, or the id and load
// mode lead to no widget or to one that is not a clip.
void kvn_layer::take_clip_from_xml(const TiXmlElement& element, std::int32_t mode_of_load) {
    const auto stored_id = finite_xml_number(element, "clipid");
    kvn_widgetregistry* registry = layer_services.registry();
    if (!stored_id || !registry) return;
    const kvn_wptr<kvn_widget> found = registry->find_by_id_pair(static_cast<std::int32_t>(*stored_id), mode_of_load);
    auto* clip = dynamic_cast<kvn_clip*>(found.target());
    if (!clip) return;
    // Only a different clip releases the old one and resets the placement; loading the same clip
    // again leaves the ranges alone.
    if (clip_ref.target() != clip) {
        if (kvn_clip* old = clip_ref.target()) old->set_in_layer(self(), false);
        clip_ref = kvn_wptr<kvn_clip>(clip);
        // The placement's ranges follow the new clip's media.
        reset_pixel_placement();
    }
    clip->set_in_layer(self(), true);
}

// Turns each slider value from 0..1 into -1..1, stretches it by the power-of-two share of the
// render size and sets it as a scaled value. At a width of 1920, 0.75 becomes 0.5 and then about
// 0.533; the middle, 0.5, gives 0 at any size. It relies on the render size at the time of
// loading.
void kvn_layer::convert_old_translations() {
    KVN_INFO(
        "V001 Version Warning, Preload file saved with version <2600 and opened with version >2600, ensure "
        "output size is correct");
    const auto [rw, rh] = layer_services.render_size();
    const double shown_x = layer_pot_share(rw) * (2.0 * TranslationX.get_value() - 1.0);
    const double shown_y = layer_pot_share(rh) * (2.0 * TranslationY.get_value() - 1.0);
    TranslationX.set_scaled_value(shown_x, true);
    TranslationY.set_scaled_value(shown_y, true);
}

// Answers false without a clip, without a "movie" attribute or when the stored name gives no path.
bool kvn_layer::clip_matches_xml(const TiXmlElement& clip_element) const {
    const kvn_clip* clip = clip_ref.target();
    if (!clip) return false;
    // The stored name is compared as the clip's load would open it.
    const char* movie = clip_element.Attribute("movie");
    const std::optional<wxString> path =
        movie ? stored_media_path(wxString::FromUTF8(movie), clip->get_services()) : std::nullopt;
    if (!path) return false;
    // The clip compares itself with an element that holds nothing but the resolved path, so the
    // other attributes of clip_element play no part in the match.
    TiXmlElement named("Clip");
    named.SetAttribute("movie", path->utf8_string().c_str());
    return clip->matches_media_xml(named);
}

// Fades only the six sliders; the modes, the chain flag and the pixel placement stay as they are.
void kvn_layer::fade_sliders_from_xml(const TiXmlElement& element) {
    for (const layer_slider_role& entry : layer_slider_roles)
        fade_slider_to_xml(this->*entry.slider, entry.role, element);
    sync_pivots();
}

void kvn_layer::fade_slider_to_xml(kvn_slider_ext& slider, const char* role, const TiXmlElement& element) {
    // Only the stored value counts: a missing or unreadable one starts no
    // fade (the slider stays where it is).
    const TiXmlElement* holder = element.FirstChildElement(role);
    // The value sits two levels down, in a "Slider" element inside the one named after the role.
    const TiXmlElement* stored = holder ? holder->FirstChildElement("Slider") : nullptr;
    const std::optional<double> value = stored ? finite_xml_number(*stored, "value") : std::nullopt;
    if (!value) return;
    // The value is first rounded to float, the precision slider values have, and then held within
    // 0 to 1, so a stored 1.5 fades to 1.
    const double target = std::clamp(static_cast<double>(static_cast<float>(*value)), 0.0, 1.0);
    // The fade begins at the slider's present value, so the picture does not jump, and takes one
    // second of engine time.
    slider.get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), slider.get_value(), target,
                                  layer_xml_fade_ms, target, kvn_fade_kind::linear_to_rate);
}

// The list is built from the first layer that asks and then serves every layer, which works only
// as long as all layers have the same child names. Callers get their own copy.
std::vector<wxString> kvn_layer::stored_child_names() const {
    static std::optional<std::vector<wxString>> names;
    if (!names) {
        std::vector<wxString> all = get_child_names();
        std::erase_if(all, [](const wxString& name) {
            return name == "Reset" || name == "Chain" || name == "Pivot_r" || name == "Pivot_l";
        });
        names = std::move(all);
    }
    return *names;
}

// The holder element is named after the child, and load_child_xml finds the child again by that
// name. An unknown name throws before anything is added to the parent.
void kvn_layer::store_child_xml(const wxString& child_name, TiXmlElement& parent) {
    const kvn_wptr<kvn_widget> child = get_child(child_name);
    if (!child) throw std::runtime_error("Null pointer");
    auto holder = std::make_unique<TiXmlElement>(child_name.utf8_string());
    child->store_xml(holder.get());
    parent.LinkEndChild(holder.release());
}

// Only names from stored_child_names are looked up, so an element called "Reset" or "Chain" is
// refused even though such a child exists. An element without content is refused too; both cases
// are logged and change nothing.
void kvn_layer::load_child_xml(const TiXmlElement& element, std::int32_t mode_of_load) {
    const wxString child_name = wxString::FromUTF8(element.Value());
    const std::vector<wxString> names = stored_child_names();
    const kvn_wptr<kvn_widget> child = std::find(names.begin(), names.end(), child_name) != names.end()
                                           ? get_child(child_name)
                                           : kvn_wptr<kvn_widget>();
    if (!child || !element.FirstChildElement()) {
        KVN_ERROR(layer_xml_refusal());
        return;
    }
    load_control_from_holder(element, nullptr, *child, mode_of_load, layer_xml_refusal());
}
