// The Shaders tab of the clip's settings panel: the filter over the effect
// list (a check box, the filter text, which the configuration remembers
// for every clip, and a cross that empties it), the four effect slots (a
// selector button and the slot's combo) and the parameter widgets of the
// selected slot's effect.
//
// Every clip keeps its own filtered list, so drawing one clip's tab never
// changes what another clip's combo lists.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_renderer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_textbutton.h"

namespace {

// The filter text field's width at DPI scale 1.
constexpr float shaders_tab_filter_width = 80.0f;
const ImVec4 shaders_tab_selected_button{0.6f, 0.0f, 0.0f, 1.0f};
const ImVec4 shaders_tab_other_button{0.45f, 0.45f, 0.45f, 1.0f};
const ImVec4 shaders_tab_other_button_hovered{0.55f, 0.55f, 0.55f, 1.0f};

// An icon of the icon font (below U+10000) in UTF-8.
std::string shaders_tab_icon(char32_t glyph) {
    std::string text;
    text += static_cast<char>(0xE0 | ((glyph >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (glyph & 0x3F));
    return text;
}

// The ImGui labels of slot k's button ("k") and combo ("##k2026"), made
// once rather than formatted in every frame.
const wxString& shaders_tab_slot_label(std::size_t slot, bool combo) {
    static std::vector<std::array<wxString, 2>> labels;
    while (labels.size() <= slot) {
        const std::size_t k = labels.size();
        labels.push_back({wxString::Format("%zu", k), wxString::Format("##%zu2026", k)});
    }
    return labels[slot][combo ? 1 : 0];
}

// A number that changes whenever the full effect list changes: another
// list object, or the same list changed in place. The list is compared
// with a copy at most once per ImGui frame, however many clips draw their
// tab (a list changed during a frame shows from the next one).
std::uint64_t shaders_tab_list_version(const std::shared_ptr<wxArrayString>& list) {
    static std::weak_ptr<wxArrayString> seen_list;
    static const ImGuiContext* seen_context = nullptr;
    static int seen_frame = -1;
    static wxArrayString seen_names;
    static std::uint64_t version = 1;
    const bool same_list = !seen_list.expired() && seen_list.lock() == list;
    const bool same_frame = ImGui::GetCurrentContext() == seen_context && ImGui::GetFrameCount() == seen_frame;
    if (same_list && same_frame) return version;
    static const wxArrayString no_names;
    const wxArrayString& names = list ? *list : no_names;
    if (!same_list || names != seen_names) {
        seen_names = names;
        ++version;
    }
    seen_list = list;
    seen_context = ImGui::GetCurrentContext();
    seen_frame = ImGui::GetFrameCount();
    return version;
}

// The combo shows the name when its list has it (an unknown name leaves
// the combo as it was).
void shaders_tab_show(kvn_combo& combo, const wxString& name) {
    if (combo.get_text() != name) combo.set_selection_by_text(name);
}

// Draws an effect's parameter widget as an ImGui item under the label,
// sized automatically: buttons and sliders take the label, combos too;
// other kinds draw themselves under their own name.
void shaders_tab_draw_parameter(kvn_widget& widget, const wxString& label) {
    if (auto* button = dynamic_cast<kvn_button*>(&widget)) {
        button->draw_imgui(label, {-1.0, -1.0});
    } else if (auto* slider = dynamic_cast<kvn_slider*>(&widget)) {
        slider->draw_imgui(label, {-1.0, -1.0});
    } else if (auto* combo = dynamic_cast<kvn_combo*>(&widget)) {
        combo->draw_imgui("##" + label);
    } else {
        widget.draw_imgui();
    }
}

}  // namespace

void kvn_clip::draw_shaders_tab(const std::string& id_suffix) {
    if (fx_slot_combos.empty()) return;
    const bool filter_changed = draw_shader_filter();
    kvn_effect_renderer* renderer = services.effect_renderer();
    const std::shared_ptr<wxArrayString> all = renderer ? renderer->get_effect_names() : nullptr;
    const wxString selected_name = effect_name_at(selected_fx_slot);
    // Without a filter text the selected slot lists every effect: the full
    // list itself.
    const bool list_changed = !shader_filter.empty() && refresh_filtered_effects(all, selected_name);
    for (std::size_t slot = 0; slot < fx_slot_buttons.size() && slot < fx_slot_combos.size(); ++slot)
        draw_fx_slot(slot, filter_changed || list_changed, all);
    const wxString shown_name = effect_name_at(selected_fx_slot);
    draw_fx_parameters(id_suffix, shown_name);
}

bool kvn_clip::draw_shader_filter() {
    if (shader_filter.empty()) {
        shader_filter =
            wxString::FromUTF8(services.config().get(kvn_settings::windows_misc_clip_shaders_shader_filter));
    }
    unsigned char enabled = shader_filter_enabled ? 1 : 0;
    // Made once: the language is chosen at start-up.
    static const std::string filter_label((translate("Filter Shaders") + "##1940").utf8_str());
    bool changed = kvn_imgui_checkbox(filter_label.c_str(), enabled);
    shader_filter_enabled = enabled != 0;

    ImGui::SameLine(0.0f);
    ImGui::BeginDisabled(!shader_filter_enabled);
    ImGui::PushID(this);
    kvn_imgui_text_buffer buffer;
    to_utf8_buffer(buffer, shader_filter);
    ImGui::SetNextItemWidth(shaders_tab_filter_width * get_dpi_scale());
    if (ImGui::InputText("##fx_filter_textinput", buffer.data(), buffer.size(), 0)) {
        shader_filter = wxString::FromUTF8(buffer.data());
        changed = true;
    }
    if (ImGui::IsItemActivated()) changed = true;
    ImGui::SameLine();
    if (ImGui::Button(shaders_tab_icon(kvn_icon_glyph::cross).c_str())) {
        shader_filter.clear();
        changed = true;
    }
    if (changed) {
        services.config().set(kvn_settings::windows_misc_clip_shaders_shader_filter,
                              std::string(shader_filter.utf8_str()));
    }
    // Off: the text stays stored (and shown, read back on the next draw)
    // but filters nothing.
    if (!shader_filter_enabled) shader_filter.clear();
    ImGui::PopID();
    ImGui::EndDisabled();
    return changed;
}

bool kvn_clip::refresh_filtered_effects(const std::shared_ptr<wxArrayString>& list, const wxString& selected_name) {
    static const wxArrayString no_effects;
    const wxArrayString& all = list ? *list : no_effects;
    const std::uint64_t version = shaders_tab_list_version(list);
    if (shader_filter == filtered_for_text && selected_name == filtered_for_name && version == filtered_from_version)
        return false;
    filtered_for_text = shader_filter;
    filtered_for_name = selected_name;
    filtered_from_version = version;
    const wxString wanted = shader_filter.Lower();
    wxArrayString matching;
    // The slot's own effect stays choosable, so its combo keeps showing it.
    if (!wanted.empty() && !selected_name.Lower().Contains(wanted) && all.Index(selected_name, true) != wxNOT_FOUND)
        matching.Add(selected_name);
    for (const wxString& name : all)
        if (wanted.empty() || name.Lower().Contains(wanted)) matching.Add(name);
    if (matching == *filtered_effect_names) return false;
    *filtered_effect_names = matching;
    return true;
}

void kvn_clip::draw_fx_slot(std::size_t slot, bool filter_changed, const std::shared_ptr<wxArrayString>& all) {
    kvn_combo* combo = fx_slot_combos[slot].target();
    kvn_textbutton* button = fx_slot_buttons[slot].target();
    if (!combo || !button) return;
    const wxString name = effect_name_at(static_cast<std::int32_t>(slot));
    ImVec4 normal = shaders_tab_selected_button;
    ImVec4 hovered = shaders_tab_selected_button;
    if (static_cast<std::int32_t>(slot) == selected_fx_slot) {
        const std::shared_ptr<wxArrayString>& listed = shader_filter.empty() ? all : filtered_effect_names;
        if (filter_changed || combo->get_choices() != listed) {
            combo->set_choices(listed);
            combo->set_selection_by_text(name);
        }
        if (shader_filter.empty()) shaders_tab_show(*combo, name);
    } else {
        if (combo->get_choices() != all) combo->set_choices(all);
        shaders_tab_show(*combo, name);
        normal = shaders_tab_other_button;
        hovered = shaders_tab_other_button_hovered;
    }
    ImGui::PushStyleColor(ImGuiCol_Button, normal);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hovered);
    button->draw_imgui(shaders_tab_slot_label(slot, false), {-1.0, -1.0});
    ImGui::PopStyleColor(3);
    ImGui::SameLine();
    combo->draw_imgui(shaders_tab_slot_label(slot, true));
}

void kvn_clip::draw_fx_parameters(const std::string& id_suffix, const wxString& name) {
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer) return;
    const kvn_wptr<kvn_widget> owner(this);
    const int count = renderer->get_parameter_count(name);
    for (int k = 0; k < count; ++k) {
        const kvn_wptr<kvn_widget> widget = renderer->get_parameter_widgets(name, owner, k);
        if (!widget) {
            log_info_once("Effect \"" + name + "\" answers no widget for some of its parameters: they are not shown");
            continue;
        }
        shaders_tab_draw_parameter(*widget, wxString::FromUTF8(id_suffix + std::to_string(k)));
    }
}

const wxString& kvn_clip::effect_name_at(std::int32_t slot) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= effect_names.size()) return no_effect_name();
    return effect_names[static_cast<std::size_t>(slot)];
}
