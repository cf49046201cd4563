// The display filters of one Preload tab: the walk, the XML and the panel.
#include "preload/kvn_preloadsdisplayfilter_list.h"

#include <imgui.h>
#include <tinyxml.h>

#include <string>

#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "preload/kvn_preload_trigger_cells.h"
#include "preload/kvn_preloadsdisplayfilter.h"

namespace {

// Builds the three-byte form of UTF-8, which fits code points from U+0800 to U+FFFF. U+F0B0, for
// example, becomes the bytes EF 82 B0.
std::string filter_list_glyph(char32_t glyph) {
    std::string text;
    text += static_cast<char>(0xE0 | ((glyph >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (glyph & 0x3F));
    return text;
}

}  // namespace

kvn_preloadsdisplayfilter_list::kvn_preloadsdisplayfilter_list() = default;
kvn_preloadsdisplayfilter_list::~kvn_preloadsdisplayfilter_list() = default;

bool kvn_preloadsdisplayfilter_list::passes(const kvn_wptr<kvn_preloadspacebase>& place) const {
    for (const std::shared_ptr<kvn_preloadsdisplayfilter>& filter : filters)
        if (!filter->matches(place)) return false;
    return true;
}

std::shared_ptr<kvn_preloadsdisplayfilter> kvn_preloadsdisplayfilter_list::add_filter() {
    // The filter holds a reference to this list, so a caller that keeps the returned pointer must
    // not use the filter after the list is gone.
    filters.push_back(std::make_shared<kvn_preloadsdisplayfilter>(*this));
    return filters.back();
}

void kvn_preloadsdisplayfilter_list::apply_pending_removal() {
    // The resting value no_removal is negative and stops here, as does an index past the end, so
    // erase gets an existing position.
    if (pending_removal < 0 || pending_removal >= static_cast<int>(filters.size())) return;
    filters.erase(filters.begin() + pending_removal);
    pending_removal = no_removal;
}

void kvn_preloadsdisplayfilter_list::clear() { filters.clear(); }

void kvn_preloadsdisplayfilter_list::collect_trigger_numbers(kvn_preload_trigger_cells& cells) {
    // Resets just the marks set by the last collection, so the cost follows the numbers found and
    // not the size of trigger_marks, which never shrinks.
    for (const std::int32_t number : trigger_numbers) trigger_marks[static_cast<std::size_t>(number)] = 0;
    trigger_numbers.clear();
    bool needed = false;
    for (const std::shared_ptr<kvn_preloadsdisplayfilter>& filter : filters)
        needed |= filter->is_active() && filter->get_filter_by() == kvn_preloadsdisplayfilter::by_in_playlist;
    // Without such a filter the cells are not read, and is_in_playlist answers false for every
    // number because the marks were reset above.
    if (!needed) return;
    const std::int32_t count = cells.clip_trigger_cell_count();
    for (std::int32_t cell = 0; cell < count; ++cell) {
        const std::int32_t number = cells.preload_number(cell);
        if (number < 1 || number > max_place_number) continue;
        const auto at = static_cast<std::size_t>(number);
        // The number itself is the index, so number 12 needs 13 entries and entry 0 stays unused.
        if (trigger_marks.size() <= at) trigger_marks.resize(at + 1, 0);
        // Several cells may name the same place; its number is recorded once.
        if (trigger_marks[at] != 0) continue;
        trigger_marks[at] = 1;
        trigger_numbers.push_back(number);
    }
}

void kvn_preloadsdisplayfilter_list::store_xml(TiXmlElement& element) const {
    for (const std::shared_ptr<kvn_preloadsdisplayfilter>& filter : filters) filter->store_xml(element);
}

void kvn_preloadsdisplayfilter_list::load_xml(const TiXmlElement& element) {
    for (const TiXmlElement* child = element.FirstChildElement("filter"); child; child = child->NextSiblingElement())
        add_filter()->load_xml(*child);
}

bool kvn_preloadsdisplayfilter_list::draw_panel() {
    // Comes before the empty test, so the panel disappears in the same drawing that removes the
    // last filter.
    apply_pending_removal();
    if (filters.empty()) return false;
    ImGui::SetNextItemOpen(true, ImGuiCond_FirstUseEver);
    const std::string label =
        filter_list_glyph(kvn_icon_glyph::filter) + " " + translate("##preload_display_filters").utf8_string() + "73";
    // A collapsed node pushes nothing in ImGui, so this path must not reach TreePop.
    if (!ImGui::TreeNode(label.c_str())) return false;
    bool changed = false;
    // Rows are drawn from a copy: a row's own removal waits for the next
    // drawing anyway, and the list never changes under the walk.
    const std::vector<std::shared_ptr<kvn_preloadsdisplayfilter>> shown = filters;
    // The compound assignment calls draw_row for every row even after one reported a change; a
    // short-circuiting "or" would leave the later rows undrawn.
    for (std::size_t i = 0; i < shown.size(); ++i) changed |= shown[i]->draw_row(static_cast<int>(i));
    ImGui::TreePop();
    return changed;
}
