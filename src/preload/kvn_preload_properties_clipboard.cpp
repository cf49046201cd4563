// The properties clipboard: its flags, its copies and its partial list.
#include "preload/kvn_preload_properties_clipboard.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "preload/kvn_preload_property_snapshot.h"
#include "preload/kvn_preloadclip.h"

namespace {

// Encodes the glyph as three UTF-8 bytes from its top 4, middle 6 and low 6 bits: U+F205 gives EF
// 88 85. This form fits only code points from U+0800 to U+FFFF.
std::string clipboard_glyph(char32_t glyph) {
    std::string text;
    text += static_cast<char>(0xE0 | ((glyph >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (glyph & 0x3F));
    return text;
}

// Also true for a group without entries, whose box therefore shows ticked.
bool clipboard_group_all(const kvn_preload_property_groups::group& group) {
    return std::all_of(group.entries.begin(), group.entries.end(), [](const auto& e) { return e.selected; });
}

void clipboard_group_set(kvn_preload_property_groups::group& group, bool selected) {
    for (kvn_preload_property_groups::entry& e : group.entries) e.selected = selected;
}

}  // namespace

kvn_preload_properties_clipboard::kvn_preload_properties_clipboard() = default;

void kvn_preload_properties_clipboard::fill_groups(kvn_preloadclip& preload) {
    // collect appends, so a second run would double the groups; the test also preserves the ticks
    // made so far.
    if (property_groups.empty()) kvn_preload_property_snapshot::collect(preload, property_groups);
}

void kvn_preload_properties_clipboard::select_all(bool selected) { property_groups.select_all(selected); }

void kvn_preload_properties_clipboard::refresh_selection_flags() {
    // Both start true and each entry disproves one of them, so one ticked and one unticked entry
    // leave both false, the state can_paste_partial looks for.
    all_selected = true;
    none_selected = true;
    for (const kvn_preload_property_groups::group& group : property_groups.groups) {
        for (const kvn_preload_property_groups::entry& e : group.entries) {
            if (e.selected)
                none_selected = false;
            else
                all_selected = false;
        }
    }
}

void kvn_preload_properties_clipboard::copy_all(kvn_preloadclip& preload) {
    fill_groups(preload);
    select_all(true);
    copy_selected(preload);
}

void kvn_preload_properties_clipboard::copy_selected(kvn_preloadclip& preload) {
    fill_groups(preload);
    // Taken at the moment of the copy, so ticks changed later do not alter which paste is offered
    // until the flags are refreshed again.
    refresh_selection_flags();
    // store appends its elements, so an earlier copy has to go first; otherwise load would find
    // the old groups before the new ones.
    clipboard_element.Clear();
    kvn_preload_property_snapshot::store(preload, clipboard_element, property_groups);
}

void kvn_preload_properties_clipboard::paste_into(kvn_preloadclip& preload, std::int32_t time) const {
    kvn_preload_property_snapshot::load(preload, clipboard_element, time);
}

void kvn_preload_properties_clipboard::toggle_groups() {
    for (kvn_preload_property_groups::group& group : property_groups.groups)
        clipboard_group_set(group, !clipboard_group_all(group));
}

bool kvn_preload_properties_clipboard::draw_copy_partial_list() {
    bool copy = false;
    const std::string copy_label = translate("Copy Partial").utf8_string();
    for (std::size_t i = 0; i < property_groups.groups.size(); ++i) {
        kvn_preload_property_groups::group& group = property_groups.groups[i];
        // The index keeps the widget ids of the groups apart even if two translated names are
        // equal.
        ImGui::PushID(static_cast<int>(i));
        const std::string name = group.name.utf8_string();
        // A local copy for the checkbox: a partly ticked group shows unticked, and only a click
        // writes the new state to its entries.
        bool all = clipboard_group_all(group);
        if (ImGui::Checkbox(("##" + name).c_str(), &all)) clipboard_group_set(group, all);
        ImGui::SameLine();
        if (ImGui::BeginMenu(name.c_str())) {
            for (kvn_preload_property_groups::entry& e : group.entries)
                ImGui::Checkbox(e.name.utf8_string().c_str(), &e.selected);
            // The icon follows the first entry alone, while a click inverts each entry by itself:
            // on, off, on becomes off, on, off.
            const bool first = !group.entries.empty() && group.entries.front().selected;
            if (ImGui::Selectable(
                    clipboard_glyph(first ? kvn_icon_glyph::toggle_on : kvn_icon_glyph::toggle_off).c_str(), false,
                    ImGuiSelectableFlags_DontClosePopups))
                for (kvn_preload_property_groups::entry& e : group.entries) e.selected = !e.selected;
            ImGui::Separator();
            // Only reported through the result; the caller has to make the copy.
            if (ImGui::Selectable(copy_label.c_str())) copy = true;
            ImGui::EndMenu();
        }
        ImGui::PopID();
    }
    const bool first = !property_groups.groups.empty() && !property_groups.groups.front().entries.empty() &&
                       property_groups.groups.front().entries.front().selected;
    if (ImGui::Selectable(clipboard_glyph(first ? kvn_icon_glyph::toggle_on : kvn_icon_glyph::toggle_off).c_str(),
                          false, ImGuiSelectableFlags_DontClosePopups))
        toggle_groups();
    return copy;
}
