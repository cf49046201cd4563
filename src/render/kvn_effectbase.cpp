/*
 * Keeps, for each widget that renders the effect, the parameter widgets and pooled textures that
 * belong to it, keyed by the widget's address. Drawing, storing, loading and collecting values
 * reach the parameter widgets by index through get_owner_widget, which has
 * ensure_parameter_widgets make them from the parsed parameters on first request. An address can
 * be used again after a widget dies, so owner_refs holds a reference beside each address and
 * forget_earlier_owner throws out what a dead owner left. Detaching an owner returns its textures
 * only, while dropping its parameters deletes its widgets as well.
 */
#include "render/kvn_effectbase.h"

#include <tinyxml.h>

#include <utility>

#include "clips/layers/kvn_layermanager.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_widget.h"

namespace {

// The width of a parameter slider in drawing units.
constexpr float effect_slider_width = 13.0f;
// The distance between neighbouring parameter widgets when drawn.
constexpr float effect_widget_step = 1.1f;

// Deletes the widgets last first and empties the list.
void destroy_effect_widgets(std::vector<kvn_wptr<kvn_widget>>& widgets) {
    while (!widgets.empty()) {
        widgets.back().destroy_target();
        widgets.pop_back();
    }
}

}  // namespace

kvn_effectbase::kvn_effectbase(wxString name, wxString texture_folder, kvn_effect_environment* effect_environment)
    : effect_name(std::move(name)), effect_texture_folder(std::move(texture_folder)), environment(effect_environment) {}

kvn_effectbase::~kvn_effectbase() { release_all_owners(); }

void kvn_effectbase::release_all_owners() {
    // With no pool registered the texture names are just forgotten, since there is nothing to
    // return them to.
    const bool have_pool = registered_texture_pool() != nullptr;
    for (t_kvn_effect_texture& record : textures) {
        if (have_pool)
            for (auto& [owner, slots] : record.owner_textures)
                for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) release_pooled_texture(*slot);
        record.owner_textures.clear();
    }
    // owner_widgets holds each widget once; the colour and slider lists refer to the same ones, so
    // only this list is used for deleting.
    for (auto& [owner, widgets] : owner_widgets) destroy_effect_widgets(widgets);
    owner_widgets.clear();
    owner_colour_widgets.clear();
    owner_slider_widgets.clear();
    owner_refs.clear();
}

// The texture names kept per owner vanish with their records and are not returned to the pool
// here, so release_all_owners has to run first if owners still hold textures. Parameter widgets
// already made are not touched.
void kvn_effectbase::clear_records() {
    textures.clear();
    parameters.clear();
    builtins.clear();
    draw_buffers.clear();
    frame_textures.clear();
    uses_patches = false;
    has_frame_offset_texture = false;
}

void kvn_effectbase::unbind() {
    reset_texture_units(kvn_layermanager::layer_count());
    use(false);
}

// ---- owners --------------------------------------------------------------

void kvn_effectbase::forget_earlier_owner(const kvn_wptr<kvn_widget>& owner) {
    const owner_key key = owner.get();
    // try_emplace leaves an existing entry alone, so found->second is the reference stored
    // earlier; while that one is still alive nothing needs doing.
    const auto [found, inserted] = owner_refs.try_emplace(key, owner);
    if (inserted || found->second) return;
    // What is kept under this address belonged to an owner that died
    // without dropping it: its widgets and buffers are not handed on.
    drop_owner_parameters(owner);
    // drop_owner_parameters erased the entry for this address too, so it is entered again, now
    // with the present owner.
    owner_refs.emplace(key, owner);
}

void kvn_effectbase::ensure_parameter_widgets(const kvn_wptr<kvn_widget>& owner) {
    forget_earlier_owner(owner);
    const owner_key key = owner.get();
    if (owner_widgets.count(key) != 0) return;
    // The lists are made even for an effect without parameters: the entry in owner_widgets marks
    // the owner as done, and the check above then returns early.
    owner_widgets[key];
    owner_slider_widgets[key];
    owner_colour_widgets[key];
    // Carried from slider to slider; a colour picker in between does not break the chain, so with
    // slider, colour, slider the third is linked to the first.
    kvn_wptr<kvn_widget> previous_slider;
    for (const t_kvn_effect_parameter& parameter : parameters) {
        if (parameter.widget_kind == t_kvn_effect_parameter::slider_kind)
            create_slider(owner, parameter, previous_slider);
        else if (parameter.widget_kind == t_kvn_effect_parameter::colour_picker_kind)
            create_colour_picker(owner, parameter);
    }
}

void kvn_effectbase::create_slider(const kvn_wptr<kvn_widget>& owner, const t_kvn_effect_parameter& parameter,
                                   kvn_wptr<kvn_widget>& previous_slider) {
    auto* slider = new kvn_slider_ext();
    slider->set_caption(parameter.label);
    slider->set_name(parameter.label);
    slider->set_x2(effect_slider_width);
    // values[2] is a position from 0 to 1, not a number within the slider's range; it serves as
    // both the current and the default value.
    slider->setValue(static_cast<float>(parameter.values[2]));
    slider->set_default_value(static_cast<float>(parameter.values[2]));
    slider->set_range(parameter.values[0], parameter.values[1]);
    slider->set_parent(owner);
    const kvn_wptr<kvn_widget> reference = slider->self();
    owner_widgets[owner.get()].push_back(reference);
    owner_slider_widgets[owner.get()].push_back(reference);
    // The first slider has no predecessor and gets an empty reference.
    const kvn_wptr<kvn_slider_ext> previous(dynamic_cast<kvn_slider_ext*>(previous_slider.target()));
    slider->link_spinctrl(previous);
    previous_slider = reference;
}

void kvn_effectbase::create_colour_picker(const kvn_wptr<kvn_widget>& owner, const t_kvn_effect_parameter& parameter) {
    auto* picker = new kvn_colorpicker();
    picker->set_colour(static_cast<float>(parameter.values[0]), static_cast<float>(parameter.values[1]),
                       static_cast<float>(parameter.values[2]), static_cast<float>(parameter.values[3]));
    picker->set_name(parameter.label);
    picker->set_parent(owner);
    const kvn_wptr<kvn_widget> reference = picker->self();
    owner_widgets[owner.get()].push_back(reference);
    owner_colour_widgets[owner.get()].push_back(reference);
}

kvn_wptr<kvn_widget> kvn_effectbase::get_owner_widget(const kvn_wptr<kvn_widget>& owner,
                                                      const std::map<owner_key, widget_list>& widgets, int index) {
    // Has to run before the lookup, because widgets refers to one of the maps this call fills. An
    // index outside the list gives an empty reference, which callers test for.
    ensure_parameter_widgets(owner);
    const auto found = widgets.find(owner.get());
    if (found == widgets.end() || index < 0 || index >= static_cast<int>(found->second.size())) return {};
    return found->second[static_cast<std::size_t>(index)];
}

kvn_wptr<kvn_widget> kvn_effectbase::get_parameter_widget(const kvn_wptr<kvn_widget>& owner, int index) {
    return get_owner_widget(owner, owner_widgets, index);
}

kvn_wptr<kvn_widget> kvn_effectbase::get_colour_widget(const kvn_wptr<kvn_widget>& owner, int index) {
    return get_owner_widget(owner, owner_colour_widgets, index);
}

// The index counts sliders only: with slider, colour, slider, index 1 here is the widget that
// get_parameter_widget finds at index 2.
kvn_wptr<kvn_widget> kvn_effectbase::get_slider_widget(const kvn_wptr<kvn_widget>& owner, int index) {
    return get_owner_widget(owner, owner_slider_widgets, index);
}

void kvn_effectbase::release_owner_textures(owner_key owner) {
    for (t_kvn_effect_texture& record : textures) {
        const auto found = record.owner_textures.find(owner);
        if (found == record.owner_textures.end()) continue;
        std::vector<unsigned>& slots = found->second;
        for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) release_pooled_texture(*slot);
        record.owner_textures.erase(found);
    }
}

// The parameter widgets and their settings stay; only the textures go back to the pool.
void kvn_effectbase::detach_owner(const kvn_wptr<kvn_widget>& owner) { release_owner_textures(owner.target()); }

void kvn_effectbase::drop_owner_parameters(const kvn_wptr<kvn_widget>& owner) {
    const owner_key key = owner.target();
    release_owner_textures(key);
    if (const auto found = owner_widgets.find(key); found != owner_widgets.end()) {
        destroy_effect_widgets(found->second);
        // With this entry gone, ensure_parameter_widgets builds new widgets at the next request,
        // set to the parameters' initial values.
        owner_widgets.erase(found);
    }
    owner_colour_widgets.erase(key);
    owner_slider_widgets.erase(key);
    owner_refs.erase(key);
}

// ---- drawing, storing and collecting ---------------------------------------

void kvn_effectbase::draw_parameter_widgets(const kvn_wptr<kvn_widget>& owner) {
    matrix_mode_modelview();
    push_matrix();
    for (int index = 0; index < static_cast<int>(parameters.size()); ++index) {
        if (const kvn_wptr<kvn_widget> widget = get_parameter_widget(owner, index)) widget->draw();
        translate_matrix(effect_widget_step, 0.0f, 0.0f);
    }
    // Selected again because a widget's draw may have left another matrix mode, and the pop has to
    // act on the stack that was pushed.
    matrix_mode_modelview();
    pop_matrix();
}

void kvn_effectbase::store_parameters_xml(const kvn_wptr<kvn_widget>& owner, TiXmlElement& element) {
    for (int index = 0; index < static_cast<int>(parameters.size()); ++index)
        if (const kvn_wptr<kvn_widget> widget = get_parameter_widget(owner, index)) widget->store_xml(&element);
}

void kvn_effectbase::load_parameter_xml(const kvn_wptr<kvn_widget>& owner, int index, const TiXmlElement& element,
                                        std::int32_t load_mode) {
    if (const kvn_wptr<kvn_widget> widget = get_parameter_widget(owner, index)) widget->load_xml(&element, load_mode);
}

void kvn_effectbase::collect_parameter_values(const std::string& prefix, std::map<std::string, float>& values,
                                              const kvn_wptr<kvn_widget>& owner) {
    for (int index = 0; index < static_cast<int>(parameters.size()); ++index) {
        const kvn_wptr<kvn_widget> widget = get_parameter_widget(owner, index);
        if (!widget) continue;
        // Numbers start at 1: prefix "fx" and index 0 give "fx/param/1". A slider stores one value
        // under the key, while a colour picker is handed the key to export its own.
        const std::string key = prefix + "/param/" + std::to_string(static_cast<unsigned>(index) + 1);
        if (auto* picker = dynamic_cast<kvn_colorpicker*>(widget.get()))
            picker->export_values(key, values);
        else
            values[key] = widget->get_value();
    }
}
