/*
 * Keeps the clip's chosen effects as a list of names and mirrors them in a row of slot combos. The
 * combos are built on demand by create_panel_widgets, which most lookups call first, so names can
 * be set or copied before any widget exists. A combo change rebuilds the names from the combos,
 * while copying or clearing writes the names first and then the combos. Parameter and colour
 * widgets belong to the renderer, which is asked by effect name and clip; without a renderer the
 * lookups return an empty pointer.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_renderer.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_textbutton.h"

namespace {

// Negative, so get_effect_at turns it away through its ordinary range check.
constexpr std::int32_t clip_no_effect_index = -33;
// Last of the four finalizer controls that start at red_index; on_finalizer_control receives them
// as 0 to 3.
constexpr std::int32_t clip_blur_index = kvn_clip::red_index + 3;

// The renderer's list of effects the user may choose (null: none).
kvn_combo::choice_list clip_effect_choices(kvn_clip_services& services) {
    kvn_effect_renderer* renderer = services.effect_renderer();
    return renderer ? renderer->get_effect_names() : nullptr;
}

}  // namespace

const wxString& kvn_clip::finalizer_effect_name() {
    static const wxString name = "sys_visual_finalizer";
    return name;
}

const wxString& kvn_clip::no_effect_name() {
    static const wxString name = "0-No-Effect";
    return name;
}

void kvn_clip::clear_effects() {
    selected_fx_slot = 0;
    // The list keeps one placeholder entry instead of becoming empty, just as on_fx_slot_changed
    // always stores the first slot.
    effect_names.assign(1, no_effect_name());
    for (const kvn_wptr<kvn_combo>& combo : fx_slot_combos)
        if (combo) combo->set_selection_by_text(no_effect_name());
}

void kvn_clip::sync_effect_combos() {
    const kvn_combo::choice_list choices = clip_effect_choices(services);
    // Bounded by both lists, since there are no combos before the panel is built and there may be
    // fewer names than slots.
    for (std::size_t i = 0; i < effect_names.size() && i < fx_slot_combos.size(); ++i) {
        kvn_combo* combo = fx_slot_combos[i].target();
        if (!combo) continue;
        const int position = choices ? choices->Index(effect_names[i], true) : wxNOT_FOUND;
        // An unknown name selects nothing: the combo keeps what it showed.
        if (position != wxNOT_FOUND) combo->set_selection(position);
    }
}

void kvn_clip::copy_effects_from(const kvn_clip& other) {
    // The names are copied even when this clip has no combos yet; create_panel_widgets shows them
    // later through sync_effect_combos.
    effect_names = other.effect_names;
    for (std::size_t i = 0; i < effect_names.size() && i < fx_slot_combos.size(); ++i)
        if (kvn_combo* combo = fx_slot_combos[i].target()) combo->set_selection_by_text(effect_names[i]);
}

// Returns true when the notification is used up here. The panel's kind -2 builds the widgets but
// still returns false, while a slot index returns true for every kind, although only kind 1
// changes the effects.
bool kvn_clip::on_effect_notification(std::int32_t index, int kind, float value) {
    if (index == kvn_clip::panel_index && kind == -2) {
        create_panel_widgets();
        return false;
    }
    if (index >= first_fx_slot_index && index < first_fx_slot_index + fx_slot_count) {
        if (kind == 1) on_fx_slot_changed(index - first_fx_slot_index);
        return true;
    }
    if (kind != 4) return false;
    if (index == effectbank_index) {
        on_effectbank(value);
        return true;
    }
    if (index >= red_index && index <= clip_blur_index) {
        on_finalizer_control(index - red_index, value);
        return true;
    }
    return false;
}

void kvn_clip::on_fx_slot_changed(std::int32_t slot) {
    selected_fx_slot = slot;
    effect_names.clear();
    for (std::size_t i = 0; i < fx_slot_combos.size(); ++i) {
        kvn_combo* combo = fx_slot_combos[i].target();
        if (!combo) throw std::runtime_error("Null pointer");
        const wxString text = combo->get_text();
        // Empty slots after the first are left out, so the names close up: combos A, 0-No-Effect,
        // B give the list A, B.
        if (i == 0 || text != no_effect_name()) effect_names.push_back(text);
    }
}

void kvn_clip::on_effectbank(float value) {
    const auto slots = static_cast<float>(fx_slot_combos.size());
    // Limits the bank to 0 up to the number of slots. NaN becomes 0, and without combos every
    // value does, which leads to clear_effects.
    const float bank = value > slots ? slots : std::max(0.0f, value);
    if (std::fabs(bank) <= FLT_EPSILON)
        clear_effects();
    else
        selected_fx_slot = static_cast<std::int32_t>(bank - 1.0f);
}

void kvn_clip::on_finalizer_control(std::int32_t control, float value) {
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer) return;
    const kvn_wptr<kvn_widget> widget =
        renderer->get_parameter_widgets(finalizer_effect_name(), kvn_wptr<kvn_widget>(this), control);
    if (!widget) return;
    widget->setValue(value);
    // Reached only once a widget has taken the value, so a missing renderer or widget leaves the
    // flag as it was.
    finalizer_active = true;
}

// Turns a selector into a slot index: "active" means the selected slot and a number counts from 1,
// so "2" gives 1. "0", other text and numbers beyond the names or combos give
// clip_no_effect_index.
std::int32_t kvn_clip::resolve_effect_index(const wxString& selector) {
    create_panel_widgets();
    long number = 0;
    std::int32_t index = clip_no_effect_index;
    if (selector == "active")
        index = selected_fx_slot;
    else if (selector.ToLong(&number))
        index = static_cast<std::int32_t>(number) - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= effect_names.size() ||
        static_cast<std::size_t>(index) >= fx_slot_combos.size())
        return clip_no_effect_index;
    return index;
}

kvn_wptr<kvn_combo> kvn_clip::get_effect_by_selector(const wxString& selector) {
    return get_effect_at(resolve_effect_index(selector));
}

kvn_wptr<kvn_combo> kvn_clip::get_effect_at(std::int32_t index) {
    create_panel_widgets();
    if (index < 0 || static_cast<std::size_t>(index) >= fx_slot_combos.size()) return {};
    return fx_slot_combos[static_cast<std::size_t>(index)];
}

kvn_wptr<kvn_combo> kvn_clip::get_selected_effect() { return get_effect_at(selected_fx_slot); }

kvn_wptr<kvn_widget> kvn_clip::get_effect_parameter(const wxString& selector, std::int32_t n) {
    // Resolving comes first because it also builds the panel widgets.
    const std::int32_t index = resolve_effect_index(selector);
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (index == clip_no_effect_index || !renderer) return {};
    return renderer->get_parameter_widgets(effect_names[static_cast<std::size_t>(index)], kvn_wptr<kvn_widget>(this),
                                           n);
}

std::int32_t kvn_clip::get_effect_slot_count() {
    create_panel_widgets();
    return static_cast<std::int32_t>(fx_slot_combos.size());
}

std::int32_t kvn_clip::get_selected_effect_slot() {
    // The count builds the widgets when needed; a selection beyond them is reported as -1.
    return selected_fx_slot >= 0 && selected_fx_slot < get_effect_slot_count() ? selected_fx_slot : -1;
}

bool kvn_clip::slot_holds_effect(std::int32_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < effect_names.size() &&
           effect_names[static_cast<std::size_t>(slot)] != no_effect_name();
}

kvn_wptr<kvn_widget> kvn_clip::get_effect(std::int32_t slot) {
    // get_effect_slot_count builds the combos before the bound is tested, so the index below fits
    // the list as it then stands.
    if (!slot_holds_effect(slot) || slot >= get_effect_slot_count()) return {};
    return kvn_wptr<kvn_widget>(fx_slot_combos[static_cast<std::size_t>(slot)].target());
}

kvn_wptr<kvn_widget> kvn_clip::get_effect_param_widget(std::int32_t slot, std::int32_t index) {
    create_panel_widgets();
    kvn_effect_renderer* renderer = services.effect_renderer();
    // An empty slot has no parameters, so the renderer is not asked about the placeholder name.
    if (!renderer || !slot_holds_effect(slot)) return {};
    return renderer->get_parameter_widgets(effect_names[static_cast<std::size_t>(slot)], kvn_wptr<kvn_widget>(this),
                                           index);
}

kvn_wptr<kvn_widget> kvn_clip::get_effect_color_widget(std::int32_t slot, std::int32_t index) {
    create_panel_widgets();
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer || !slot_holds_effect(slot)) return {};
    return renderer->get_colour_widget(effect_names[static_cast<std::size_t>(slot)], kvn_wptr<kvn_widget>(this), index);
}

void kvn_clip::create_panel_widgets() {
    // Slot widgets are registry widgets: a clip made outside a registry has
    // none.
    if (panel_widgets_created || strong_count() <= 0) return;
    // Set before the building starts, so a call that arrives during it returns at once instead of
    // adding a second set. On the early return above it stays false, and a later call can try
    // again.
    panel_widgets_created = true;
    create_media_panel_widgets();
    const kvn_combo::choice_list choices = clip_effect_choices(services);
    for (std::int32_t i = first_fx_slot_index; i < first_fx_slot_index + fx_slot_count; ++i) {
        auto* combo = new kvn_combo;
        fx_slot_combos.emplace_back(combo);
        combo->set_choices(choices);
        combo->set_visible_rows(choices ? static_cast<std::int32_t>(choices->GetCount()) : 0);
        // The combo and the button of a slot share one index, from which on_effect_notification
        // works out the slot.
        combo->set_target(self(), i);
        combo->set_name("FX");
        combo->set_parent(self());
        auto* button = new kvn_textbutton;
        fx_slot_buttons.emplace_back(button);
        button->set_target(self(), i);
        // Labels count from 1: the first slot's index minus (first_fx_slot_index - 1) is 1.
        button->set_text(wxString::Format("%d", i - (first_fx_slot_index - 1)));
    }
    // Runs last, when the combos have their choices, to show names stored before the panel
    // existed.
    sync_effect_combos();
}

void kvn_clip::destroy_panel_widgets() {
    destroy_media_panel_widgets();
    if (!panel_widgets_created) return;
    // The widgets must be destroyed before the lists are cleared, as clearing drops the pointers
    // to them. panel_widgets_created stays true, so create_panel_widgets does not build them again
    // and the slot count is 0 from then on.
    for (kvn_wptr<kvn_combo>& combo : fx_slot_combos) combo.destroy_target();
    for (kvn_wptr<kvn_textbutton>& button : fx_slot_buttons) button.destroy_target();
    fx_slot_combos.clear();
    fx_slot_buttons.clear();
}
