/*
 * Keeps a tab's places and works out what clicks, removal requests and saved XML do to them. The
 * selection and its anchor live in the canvas, so the click code reads and changes them there,
 * using positions in places and the tab's filters to work out a range. Removal takes two steps: a
 * request copies the selection into a pending set, and a later call acts on that set and records
 * the undo step. The comparison functions at the end order places for sorting and throw on a null
 * one.
 */
#include "preload/kvn_preloadtab.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include <wx/tokenzr.h>

#include "foundation/config/kvn_config.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"

namespace {

// /windows/misc/preload have_preview_layer_during_edit: the preview option.
constexpr const char* tab_settings_path = "/windows/misc/preload";
constexpr const char* tab_preview_key = "have_preview_layer_during_edit";

const kvn_preloadspacebase& tab_place(const kvn_wptr<kvn_preloadspacebase>& place) {
    if (!place) throw std::runtime_error("Null pointer");
    return *place.target();
}

// The sort key of a list column (the column's user id).
double tab_sort_key(const kvn_preloadspacebase& place, int column) {
    // The case numbers are the user ids draw_list gives the table's columns. Size is an area,
    // computed in double so that large dimensions can't overflow an int: 1920 by 1080 gives
    // 2073600.
    switch (column) {
        case 0: return place.get_index();
        case 3: return place.get_length();
        case 4: {
            const auto [width, height] = place.get_media_size();
            return static_cast<double>(width) * static_cast<double>(height);
        }
        case 5: return place.get_media_kind();
        default: return 0.0;
    }
}

// The name column compares text by character codes, a shorter prefix first.
int tab_compare_names(const kvn_preloadspacebase& a, const kvn_preloadspacebase& b) {
    return a.get_name_text().compare(b.get_name_text());
}

}  // namespace

kvn_preloadtab::kvn_preloadtab(kvn_config& config, wxString title_text, bool is_custom, float zoom_value)
    : config_(config), title(std::move(title_text)), custom(is_custom), zoom(zoom_value) {
    preview = config_.get_bool(tab_settings_path, tab_preview_key, true);
}

// Tabs share one settings key, so the tab destroyed last decides the stored value.
kvn_preloadtab::~kvn_preloadtab() { config_.set_bool(tab_settings_path, tab_preview_key, preview); }

void kvn_preloadtab::store_xml(TiXmlElement& parent) const {
    auto element = std::make_unique<TiXmlElement>("tab");
    element->SetAttribute("title", title.utf8_string().c_str());
    wxString indexes;
    // Places 3 and 7 give "3,7,". Null references are left out, and the numbers follow the current
    // order of places, so a sorted list is saved as sorted.
    for (const kvn_wptr<kvn_preloadspacebase>& place : places)
        if (place) indexes << place->get_index() << ",";
    if (!indexes.empty()) element->SetAttribute("indexes", indexes.utf8_string().c_str());
    filters.store_xml(*element);
    // LinkEndChild takes ownership, hence the release; until then the unique_ptr frees the element
    // if a step throws.
    parent.LinkEndChild(element.release());
}

void kvn_preloadtab::load_xml(const TiXmlElement& element, kvn_preloadscanvas& canvas) {
    if (const char* indexes = element.Attribute("indexes")) {
        // wxTOKEN_STRTOK skips empty tokens, so the closing comma yields none.
        wxStringTokenizer tokens(wxString::FromUTF8(indexes), ",", wxTOKEN_STRTOK);
        while (tokens.HasMoreTokens()) {
            long number = -1;
            // A token " 7" counts as 7, while "7x" fails because ToLong wants the whole token to
            // be a number.
            if (!tokens.GetNextToken().Trim().Trim(false).ToLong(&number)) continue;
            // Places are looked up, never made: the bank does not grow.
            if (number < 0 || number >= canvas.place_count()) continue;
            canvas.add_to_tab(*this, canvas.find_place(static_cast<std::int32_t>(number)));
        }
    }
    filters.load_xml(element);
    canvas.clear_selection();
}

int kvn_preloadtab::position_of(const kvn_wptr<kvn_preloadspacebase>& place) const {
    const auto found = std::find(places.begin(), places.end(), place);
    return found == places.end() ? not_listed : static_cast<int>(found - places.begin());
}

void kvn_preloadtab::click_place(kvn_preloadscanvas& canvas, const kvn_wptr<kvn_preloadspacebase>& place, bool ctrl,
                                 bool shift) {
    if (!place) return;
    if (ctrl) {
        canvas.toggle_selection(place);
        // A place just switched on becomes the start of the next Shift range; switching one off
        // leaves no anchor.
        canvas.set_anchor(canvas.is_in_selection(place) ? place : kvn_wptr<kvn_preloadspacebase>());
        return;
    }
    const kvn_wptr<kvn_preloadspacebase> anchor = canvas.get_anchor();
    const int from = shift && anchor ? position_of(anchor) : not_listed;
    const int to = position_of(place);
    if (shift && from != not_listed && to != not_listed) {
        canvas.clear_selection();
        // With the anchor at position 5 and a click at 2, positions 2 to 5 are selected. The
        // selection was just emptied, so a toggle switches a place on. Places hidden by the
        // filters are passed over.
        for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
            const kvn_wptr<kvn_preloadspacebase>& listed = places[static_cast<std::size_t>(i)];
            if (listed && filters.passes(listed)) canvas.toggle_selection(listed);
        }
        return;
    }
    // No anchor on this tab (none, or one the tab does not list): the place
    // starts a new range.
    canvas.clear_selection();
    canvas.toggle_selection(place);
    canvas.set_anchor(place);
}

void kvn_preloadtab::request_remove_selected(const kvn_preloadscanvas& canvas) {
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas.selected_places()) pending_removals.insert(place);
}

void kvn_preloadtab::apply_pending_removals(kvn_preloadscanvas& canvas) {
    if (pending_removals.empty()) return;
    if (custom) {
        std::erase_if(places, [this](const auto& place) { return pending_removals.contains(place); });
    } else {
        // The main tab keeps its references: the places stay listed and lose their content.
        for (const kvn_wptr<kvn_preloadspacebase>& place : pending_removals) {
            if (!place) continue;
            kvn_preloadclip& preload = place->get_preload();
            preload.set_media(nullptr);
            preload.clear();
        }
        canvas.invalidate_names();
    }
    pending_removals.clear();
    canvas.push_undo_step();
}

int kvn_preloadtab::zoom_tenths(float value) {
    // Converting NaN or infinity to int is undefined, so such values take the least zoom.
    if (!std::isfinite(value)) return zoom_least_tenths;
    // The small addend keeps a product just under a whole number from being cut to the tenth
    // below. A zoom of 1.0 gives 10, and 0.25 gives 2, which is raised to 3.
    return std::clamp(static_cast<int>(value * 10.0f + 1e-4f), zoom_least_tenths, zoom_most_tenths);
}

float kvn_preloadtab::zoom_from_tenths(int tenths) {
    return static_cast<float>(std::clamp(tenths, zoom_least_tenths, zoom_most_tenths)) / 10.0f;
}

bool kvn_preloadtab::compare_by_index(const kvn_wptr<kvn_preloadspacebase>& a,
                                      const kvn_wptr<kvn_preloadspacebase>& b) {
    return tab_place(a).get_index() < tab_place(b).get_index();
}

bool kvn_preloadtab::compare_by_sort_specs(const ImGuiTableSortSpecs& specs, const kvn_wptr<kvn_preloadspacebase>& a,
                                           const kvn_wptr<kvn_preloadspacebase>& b) {
    const kvn_preloadspacebase& first = tab_place(a);
    const kvn_preloadspacebase& second = tab_place(b);
    bool index_sorts = false;
    for (int i = 0; i < specs.SpecsCount; ++i) index_sorts = index_sorts || specs.Specs[i].ColumnUserID == 0;
    // Places with media come first whatever the sort direction, because this test runs before the
    // columns are compared.
    if (!index_sorts && first.has_media() != second.has_media()) return first.has_media();
    for (int i = 0; i < specs.SpecsCount; ++i) {
        const ImGuiTableColumnSortSpecs& spec = specs.Specs[i];
        const auto column = static_cast<int>(spec.ColumnUserID);
        double difference = 0.0;
        if (column == 1) {
            difference = tab_compare_names(first, second);
        } else {
            difference = std::trunc(tab_sort_key(first, column) - tab_sort_key(second, column));
        }
        if (difference == 0.0 || std::isnan(difference)) continue;
        // Ascending puts the larger key first. For indexes 2 and 5 the difference is -3, so
        // Descending places 2 ahead of 5.
        return spec.SortDirection == ImGuiSortDirection_Ascending ? difference > 0.0 : difference < 0.0;
    }
    return false;
}
