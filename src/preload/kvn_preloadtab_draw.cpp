// A Preload tab drawn: its toolbar (view mode, preview option, zoom), the
// icons view with the plus tile and the selection band, and the sortable
// list view.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadsdisplayfilter.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"
#include "preload/kvn_preloadtabscontainer.h"

namespace {

// The selection band, shared by every tab (one is drawn at a time).
struct tab_band_state {
    // Left, top, right and bottom in screen coordinates, kept from one drawing to the next. All
    // zero while no band is dragged.
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool active = false;
    // x is a screen coordinate, but y includes the scroll offset, so the start stays with the
    // content as the view scrolls.
    ImVec2 start{0.0f, 0.0f};
};
tab_band_state tab_band;

// The toolbar's right-aligned zoom slider and Filter button, measured in the
// previous frame (the button: below 0 before the first drawing).
float tab_zoom_width = 0.0f;
float tab_filter_width = -1.0f;

// SortMulti lets several columns sort at once, which is why compare_by_sort_specs walks a list of
// specifications. The frozen header row and first column in draw_list depend on ScrollX and
// ScrollY.
constexpr ImGuiTableFlags tab_list_flags =
    ImGuiTableFlags_Resizable | ImGuiTableFlags_Reorderable | ImGuiTableFlags_Hideable | ImGuiTableFlags_Sortable |
    ImGuiTableFlags_SortMulti | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_BordersOuterH |
    ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_BordersOuterV | ImGuiTableFlags_NoBordersInBody |
    ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_ScrollX | ImGuiTableFlags_ScrollY;

// Returns an owned UTF-8 string, the encoding ImGui reads. Where c_str() is called on the result
// directly, the pointer holds until the end of that statement.
std::string tab_text(const char* text) { return translate(text).utf8_string(); }

// A click's modifiers as ImGui has them this frame.
void tab_click(kvn_preloadtab& tab, kvn_preloadscanvas& canvas, const kvn_wptr<kvn_preloadspacebase>& place) {
    const ImGuiIO& io = ImGui::GetIO();
    tab.click_place(canvas, place, io.KeyCtrl, io.KeyShift);
}

}  // namespace

void kvn_preloadtab::draw(kvn_preloadscanvas& canvas) {
    // Comes before anything walks places, so a removal requested during a drawing can't erase
    // entries under a running loop.
    apply_pending_removals(canvas);
    // The In playlist filters ask the playlist once per drawing.
    filters.collect_trigger_numbers(canvas.get_trigger_cells());
    draw_toolbar(canvas);
    if (filters.draw_panel()) {
        // Typing into a filter field records no step.
        if (!ImGui::GetIO().WantTextInput) canvas.tabs().push_undo_step();
        // Cleared while typing too, since the changed filter may now hide selected places.
        canvas.clear_selection();
    }
    // The result is ignored because ImGui wants an EndChild for each BeginChild, even when the
    // child is clipped.
    ImGui::BeginChild("child_preloads_container", ImVec2(0.0f, 0.0f), false);
    // Files dropped between the places reach the canvas.
    if (canvas.strong_count() > 0) imgui_bind_current_window(canvas);
    if (view_mode == view_list)
        draw_list(canvas);
    else
        draw_icons(canvas);
    ImGui::EndChild();
}

void kvn_preloadtab::draw_toolbar(kvn_preloadscanvas& canvas) {
    const float dpi = get_dpi_scale();
    const float available = ImGui::GetContentRegionAvail().x;
    // A quarter of the room after a margin: 1040 wide at scale 1 gives 250. The floor of 1 matters
    // because ImGui reads zero and negative item widths as special requests.
    ImGui::PushItemWidth(std::max((available - 40.0f * dpi) / 4.0f, 1.0f));
    const std::string modes[] = {tab_text("Icons"), tab_text("List")};
    if (ImGui::BeginCombo("##IconsOrListView", modes[view_mode == view_list ? 1 : 0].c_str())) {
        // The mode doubles as an index into modes, so view_icons and view_list must stay 0 and 1
        // in that order.
        for (int mode = view_icons; mode <= view_list; ++mode)
            if (ImGui::Selectable(modes[mode].c_str(), mode == view_mode)) set_view_mode(mode);
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::Checkbox((tab_text("Preview") + "##98").c_str(), &preview);
    // Passed on at each drawing, so a place that has just become current gets the option without a
    // click on the checkbox.
    if (const kvn_wptr<kvn_preloadspacebase> current = canvas.get_current()) current->set_preview_layer(preview);
    ImGui::SameLine();
    kvn_imgui_help_marker(tab_text("Show active preload in a preview layer").c_str());
    // The list view has no slider, so no room is kept for one and the Filter button moves right.
    if (view_mode == view_list) tab_zoom_width = 0.0f;
    // Before its first measure the Filter button counts as the whole width.
    if (tab_filter_width < 0.0f) tab_filter_width = available;
    // With 1000 available, a 60 wide button, a 250 wide slider and scale 1, the group starts at
    // 650. A narrow panel falls back to the cursor's own position.
    ImGui::SameLine(std::max(available - tab_filter_width - 40.0f * dpi - tab_zoom_width, ImGui::GetCursorPosX()));
    if (view_mode == view_icons) {
        int tenths = zoom_tenths(zoom);
        // The slider takes a printf format, so 7 tenths give "70%%", shown as 70%. Writing the
        // number into the format hides the raw value 7.
        const std::string shown = std::to_string(tenths * 10) + "%%";
        // The zoom is written back when the slider moves, so merely drawing it doesn't round or
        // clamp a stored zoom.
        if (ImGui::SliderInt("##Zoom", &tenths, zoom_least_tenths, zoom_most_tenths, shown.c_str()))
            zoom = zoom_from_tenths(tenths);
        tab_zoom_width = ImGui::GetItemRectSize().x + ImGui::GetStyle().ItemSpacing.x;
        ImGui::SameLine();
    }
    if (ImGui::Button((tab_text("Filter") + "##129").c_str())) {
        filters.add_filter();
        canvas.tabs().push_undo_step();
        canvas.clear_selection();
    }
    // GetItemRectSize describes the last item, so no other item may be drawn between the button
    // and this line.
    tab_filter_width = ImGui::GetItemRectSize().x;
    ImGui::PopItemWidth();
}

void kvn_preloadtab::draw_icons(kvn_preloadscanvas& canvas) {
    if (custom) canvas.draw_create_preload_popup(*this);
    ImGui::SetCursorPos(ImVec2(0.0f, 5.0f * get_dpi_scale()));
    const float edge = std::max(icon_edge(), 1.0f);
    // Sorting a copy leaves the order chosen in the list view intact in places.
    std::vector<kvn_wptr<kvn_preloadspacebase>> shown = places;
    std::sort(shown.begin(), shown.end(), compare_by_index);
    // The band is drawn after the icons, so this rectangle comes from the previous drawing.
    const float band[4] = {tab_band.rect[0], tab_band.rect[1], tab_band.rect[2], tab_band.rect[3]};
    for (const kvn_wptr<kvn_preloadspacebase>& place : shown) {
        if (!filters.passes(place)) continue;
        if (place->is_open()) canvas.set_current(place);
        if (place->draw_icon(edge, canvas, *this)) tab_click(*this, canvas, place);
        // Under the band the place shows its prediction from its next drawing.
        if (tab_band.active) place->band_test(canvas, band);
    }
    draw_plus_tile(canvas);
    // ImGui gives the mouse to the first submitted of overlapping items. The band's button covers
    // the whole view, so it comes last and leaves clicks on the icons and the tile to them.
    draw_selection_band(canvas);
}

void kvn_preloadtab::draw_plus_tile(kvn_preloadscanvas& canvas) {
    // At least 1, because ImGui takes a child size of 0 as all the remaining room.
    const float edge = std::max(icon_edge(), 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 2.0f * get_dpi_scale());
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.2f, 0.2f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.45f, 0.45f, 0.45f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.25f, 0.25f, 0.25f, 1.0f));
    ImGui::BeginChild("+", ImVec2(edge, edge), true,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoCollapse);
    // A tile scrolled out of view skips its button, but its child is still begun and ended so that
    // it keeps its space in the layout.
    if (ImGui::IsRectVisible(ImVec2(edge, edge))) {
        ImGui::SetWindowFontScale(4.0f * zoom);
        // draw_icons has already gone through its copy of places, so a place added here shows from
        // the next drawing.
        if (ImGui::Button("+", ImVec2(edge, edge))) canvas.add_empty_place_to_tab(*this);
        ImGui::SetWindowFontScale(1.0f);
    }
    ImGui::EndChild();
    // The counts must match the four colors and three style variables pushed above, or the styles
    // leak into later items.
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);
}

void kvn_preloadtab::draw_selection_band(kvn_preloadscanvas& canvas) {
    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float top = window->Pos.y;
    const float bottom = window->Pos.y + window->Size.y;
    // The distance the content has moved up: a view top at 100 and a content origin at -20 give
    // 120.
    const float scroll = top - ImGui::GetCursorScreenPos().y;
    const ImVec2 room = ImGui::GetContentRegionAvail();
    // Reaches from the content's origin to the bottom of the view: 120 scrolled plus 500 of room
    // gives 620.
    const ImVec2 area(room.x, scroll + room.y);
    // InvisibleButton asserts on a size of zero.
    if (area.x <= 0.0f || area.y <= 0.0f) return;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##preloads_canvas", area);
    const bool pressed = ImGui::IsItemActivated();
    tab_band.active = ImGui::IsItemActive();
    canvas.accept_widget_drop(this);
    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
    // Child windows are drawn over their parent, so a band in the parent's own draw list would lie
    // under the plus tile. This child has no background and takes no mouse input, which leaves the
    // drag with the button.
    ImGui::BeginChild("selection_dummy_window", area, false,
                      ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoBackground |
                          ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 mouse = ImGui::GetMousePos();
    // A press at y 300 with 50 scrolled stores 350. Once 120 is scrolled, the start is drawn at
    // 230, still on the same content.
    if (pressed) tab_band.start = ImVec2(mouse.x, mouse.y + scroll);
    if (tab_band.active) {
        const float start_y = tab_band.start.y - scroll;
        const ImVec2 from(std::max(origin.x, std::min(tab_band.start.x, mouse.x)),
                          std::max(origin.y, std::min(start_y, mouse.y)));
        // The bottom isn't clamped, unlike the other sides, so a drag below the view can be
        // noticed by the scrolling step.
        const ImVec2 to(std::min(origin.x + area.x, std::max(tab_band.start.x, mouse.x)), std::max(start_y, mouse.y));
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(from, to, IM_COL32(0, 123, 195, 30));
        draw->AddRect(from, to, IM_COL32(80, 200, 220, 100), 0.0f, 0, 1.0f);
        tab_band.rect[0] = from.x;
        tab_band.rect[1] = from.y;
        tab_band.rect[2] = to.x;
        tab_band.rect[3] = to.y;
    } else {
        // A rectangle without height also switches the scrolling below off.
        std::fill(std::begin(tab_band.rect), std::end(tab_band.rect), 0.0f);
    }
    ImGui::EndChild();
    // Scrolls with a band dragged past the view's edge.
    const float band_top = tab_band.rect[1];
    const float band_bottom = tab_band.rect[3];
    if (band_bottom - band_top > 0.0f) {
        const float delta = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left).y;
        // After EndChild the current window is the scrolling container again. The drag direction
        // tells which edge follows the mouse, since the start edge may itself have scrolled out of
        // view. With the view's bottom at 600 and the band's at 630, the downward case scrolls by
        // 30.
        if (delta < 0.0f && band_top < top) ImGui::SetScrollY(ImGui::GetScrollY() - (top - band_top));
        if (delta > 0.0f && band_bottom > bottom) ImGui::SetScrollY(ImGui::GetScrollY() + (band_bottom - bottom));
    }
    if (pressed) {
        // A press on empty room ends any Shift range; holding Shift keeps what is already
        // selected.
        canvas.set_anchor({});
        if (!ImGui::GetIO().KeyShift) canvas.clear_selection();
    }
}

void kvn_preloadtab::draw_list(kvn_preloadscanvas& canvas) {
    ImGui::BeginChild("render_preloads_list_mode", ImVec2(0.0f, 0.0f), false);
    // EndTable may be called only when BeginTable returned true, while EndChild is due either way.
    if (!ImGui::BeginTable("preloads_list_mode", 6, tab_list_flags)) {
        ImGui::EndChild();
        return;
    }
    const float digits = ImGui::CalcTextSize("000").x;
    // The last argument is the user id the sorting code goes by, and it stays the same when
    // columns are reordered. Index prefers Descending, which compare_by_sort_specs turns into
    // lowest number first.
    ImGui::TableSetupColumn(tab_text("Index").c_str(),
                            ImGuiTableColumnFlags_DefaultSort | ImGuiTableColumnFlags_WidthFixed |
                                ImGuiTableColumnFlags_NoHide | ImGuiTableColumnFlags_PreferSortDescending,
                            digits, 0);
    ImGui::TableSetupColumn(tab_text("Name").c_str(), ImGuiTableColumnFlags_WidthFixed,
                            std::max(ImGui::GetWindowWidth() - 18.0f * digits, digits), 1);
    ImGui::TableSetupColumn(tab_text("Action").c_str(), ImGuiTableColumnFlags_NoSort | ImGuiTableColumnFlags_WidthFixed,
                            0.0f, 2);
    ImGui::TableSetupColumn(tab_text("Length").c_str(), ImGuiTableColumnFlags_WidthStretch, 0.0f, 3);
    ImGui::TableSetupColumn(tab_text("Size").c_str(), ImGuiTableColumnFlags_WidthStretch, 0.0f, 4);
    ImGui::TableSetupColumn(tab_text("Type").c_str(),
                            ImGuiTableColumnFlags_WidthStretch | ImGuiTableColumnFlags_DefaultHide, 0.0f, 5);
    // Keeps the header row and the Index column in view; ImGui wants this before the first row.
    ImGui::TableSetupScrollFreeze(1, 1);
    if (ImGuiTableSortSpecs* specs = ImGui::TableGetSortSpecs()) {
        if (specs->SpecsDirty) resort = true;
        if (resort && places.size() >= 2) {
            // Sorts places itself, so Shift ranges in click_place follow the rows as listed.
            std::sort(places.begin(), places.end(),
                      [specs](const auto& a, const auto& b) { return compare_by_sort_specs(*specs, a, b); });
            // Cleared only after a sort: with fewer than two places the flag stays set, and the
            // order is applied once a second one arrives.
            specs->SpecsDirty = false;
        }
    }
    resort = false;
    ImGui::TableHeadersRow();
    ImGui::PushItemFlag(ImGuiItemFlags_ButtonRepeat, true);
    for (std::size_t i = 0; i < places.size(); ++i) {
        // The index and the own copy keep the loop valid if drawing a row or handling its click
        // changes places.
        const kvn_wptr<kvn_preloadspacebase> place = places[i];
        if (!place) throw std::runtime_error("Null pointer");
        if (!filters.passes(place)) continue;
        if (place->is_open()) canvas.set_current(place);
        if (place->draw_list_row(canvas, *this)) tab_click(*this, canvas, place);
    }
    ImGui::PopItemFlag();
    ImGui::EndTable();
    ImGui::EndChild();
}
