// A cue grid's table and the cell context menu.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <tuple>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <wx/arrstr.h>
#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_float_compare.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/report/kvn_report.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/items/kvn_imgui_dashed_line.h"
#include "imgui/items/kvn_imgui_hover_timer.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/kvn_widget_payload.h"

namespace {
// Sizes at zoom 1. The width serves only the scrolling region; the table measures its columns in
// text lines.
constexpr float base_cell_width = 160.0f;
constexpr float base_cell_height = 48.0f;
// Between cells, and between the rows.
constexpr float cell_spacing = 2.0f;

// A label must contain "##": menu_label cuts there, and without it the second substr would throw.
struct menu_entry {
    const char* label;
    // Handed to replace_selected_items. Trigger and subtitle share code 1 and differ only in the
    // flag below.
    std::int32_t code;
    // The last cell replaced becomes a text (subtitle) trigger cell.
    bool subtitle = false;
};

// The entry without a label stands for the menu's own submenu.
constexpr std::array<menu_entry, 5> clip_entries{{{"Clip Trigger##m1", 1},
                                                  {"Clip Subtitle##m2", 1, true},
                                                  {nullptr, 0},
                                                  {"Clip Fade##m3", 2},
                                                  {"Clip Stop##m4", 4}}};
constexpr std::array<menu_entry, 5> progress_entries{{{"Go to Start##m5", 20},
                                                      {"Auto Step##m6", 3},
                                                      {"Frame Step##m7", 13},
                                                      {"Time Condition##m8", 7},
                                                      {"Date Condition##m9", 8}}};
constexpr std::array<menu_entry, 2> timeline_entries{{{"Timeline##m10", 11}, {"Timeline Stop##m11", 12}}};
constexpr std::array<menu_entry, 12> io_entries{{{"IO Command##m12", 5},
                                                 {"DMX Command##m13", 9},
                                                 {"MIDI Command##m14", 10},
                                                 {"System Command##m15", 14},
                                                 {"OSC Command##m16", 15},
                                                 {"Shutdown Command##m17", 18},
                                                 {"Javascript##m18", 22},
                                                 {"Reset Counter##m19", 16},
                                                 {"Load Keystone##m20", 6},
                                                 {"Load Show##m21", 19},
                                                 {"PTZ Cam Control##m22", 23},
                                                 {"PJLINK Projector Control##m23", 17}}};

// A cell's fill: its colour, a shade darker in odd columns, pulsing once a
// second while the cell has something pending.
ImU32 shaded_cell_color(const kvn_color& color, std::uint32_t column, bool pulsing, std::int64_t now_ms) {
    float channels[4] = {color.r, color.g, color.b, color.a};
    // Columns count from 0, so the second, fourth and so on are darkened: a channel of 0.5 becomes
    // 0.475, which packs as 121.
    if (column % 2 == 1) {
        for (float& channel : channels) channel *= 0.95f;
    }
    if (pulsing) {
        // The lift climbs from -0.15 to just under 0.15 within each second and then drops back; at
        // 750 ms it is 0.075. Alpha is left out of it.
        const float lift = static_cast<float>(now_ms % 1000 - 500) * 0.001f * 0.3f;
        for (int at = 0; at < 3; ++at) channels[at] += lift;
    }
    ImU32 packed = 0;
    for (int at = 0; at < 4; ++at) {
        // The clamp comes before the conversion because the lift can push a channel below 0 or
        // above 1, which would spill into its neighbour's byte.
        const auto byte = static_cast<ImU32>(std::clamp(channels[at], 0.0f, 1.0f) * 255.0f);
        packed |= byte << (8 * at);
    }
    return packed;
}

// The label's text before "##" translated, the identity kept.
std::string menu_label(const char* label) {
    const std::string whole(label);
    const auto cut = whole.find("##");
    // Only the visible part is looked up, so translations don't need to carry the suffix, which
    // ImGui doesn't display.
    const wxString shown = wxGetTranslation(wxString::FromUTF8(whole.substr(0, cut)));
    return std::string(shown.utf8_str()) + whole.substr(cut);
}

void make_last_selected_subtitle(kvn_playlistcontainer& grid) {
    // The cast gives null when there is no last selected cell or it is of another kind, and
    // nothing happens then.
    if (auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(grid.get_last_selected().target())) {
        trigger->make_subtitle();
    }
}

// draw_submenu draws the submenu in place of the entry without a label.
template <std::size_t N, class Submenu>
void draw_kind_menu(kvn_playlistcontainer& grid, const char* title, const std::array<menu_entry, N>& entries,
                    Submenu&& draw_submenu) {
    // EndMenu may only follow a BeginMenu that returned true, hence the early return.
    if (!ImGui::BeginMenu(menu_label(title).c_str())) return;
    for (const menu_entry& entry : entries) {
        if (!entry.label) {
            draw_submenu();
        } else if (ImGui::MenuItem(menu_label(entry.label).c_str())) {
            grid.replace_selected_items(entry.code);
            // Must follow the replacement, since it works on the trigger cell that the replacement
            // has just made.
            if (entry.subtitle) make_last_selected_subtitle(grid);
        }
    }
    ImGui::EndMenu();
}

template <std::size_t N>
void draw_kind_menu(kvn_playlistcontainer& grid, const char* title, const std::array<menu_entry, N>& entries) {
    // For lists in which every entry has a label; an entry without one would draw nothing here.
    draw_kind_menu(grid, title, entries, [] {});
}

// The three flags go to edit_grid_structure in this order: insert rather than remove, act on a
// whole cue, act on a whole column. With the last two false, a single cell is meant.
const std::array<std::pair<const char*, std::array<bool, 3>>, 6> structure_entries{{
    {"Insert cell##s1", {true, false, false}},
    {"Remove cell##s2", {false, false, false}},
    {"Insert cue##s3", {true, true, false}},
    {"Remove cue##s4", {false, true, false}},
    {"Insert column##s5", {true, false, true}},
    {"Remove column##s6", {false, false, true}},
}};
}  // namespace

// Draws the toolbar, the rows and then the overlay. The rows only note clicks on comments and menu
// requests in the frame record; they are acted on here once the rows are finished. The style and
// colour pushes must be matched by the pops further down, four of each.
void kvn_playlistcontainer::draw_table() {
    if (strong_count() > 0) imgui_bind_current_window(*this);
    owner->draw_toolbar();
    // Read once, so that a wheel zoom made while drawing the rows changes the next draw and not
    // the rest of this one.
    const float zoom = owner->get_zoom();
    // The font's size already holds the global scale; the window's own
    // scale comes back after the table.
    const float font_scale = ImGui::GetCurrentWindow()->FontWindowScale;
    ImGui::SetWindowFontScale(font_scale * zoom);
    // The vertical padding also enters the row height that draw_table_rows gives its clipper.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(0.0f, 0.99f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f * zoom, 2.0f * zoom));
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Kept so that the overlay can be laid over exactly the same place after the table has moved
    // the cursor.
    const ImVec2 table_at = ImGui::GetCursorPos();
    // Cells out of view keep no rectangle: the pointer finds only drawn cells.
    for (const kvn_wptr<kvn_playlistitem>& drawn : drawn_cells) {
        if (drawn) drawn->set_cell_rect({0.0f, 0.0f, 0.0f, 0.0f});
    }
    drawn_cells.clear();
    // Stays empty unless the row of the cue played last is drawn this time, and then no lines
    // appear.
    played_band = {};
    table_frame frame;
    // Every cell's button is transparent (the cell fills its own colour)
    // and faintly white while pressed; the cells draw their own drop
    // outline.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
    ImGui::PushStyleColor(ImGuiCol_DragDropTarget, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // An ImGui table holds at most IMGUI_TABLE_MAX_COLUMNS columns, the
    // comment column among them; a wider grid scrolls in a region of its own.
    const bool in_table = column_count() + 1 <= static_cast<std::uint32_t>(IMGUI_TABLE_MAX_COLUMNS);
    // The table, like the region, fills the rest of the panel.
    const ImVec2 table_size = ImGui::GetContentRegionAvail();
    if (in_table) {
        constexpr ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Hideable |
                                          ImGuiTableFlags_NoBordersInBodyUntilResize | ImGuiTableFlags_ScrollX |
                                          ImGuiTableFlags_ScrollY;
        // EndTable may only be called when BeginTable returned true.
        if (ImGui::BeginTable("playlistcontainer_table3", static_cast<int>(column_count()) + 1, flags)) {
            draw_table_rows(zoom, frame);
            ImGui::EndTable();
        }
    } else {
        draw_region_rows(zoom, frame);
    }
    ImGui::PopStyleColor(4);
    // Runs after the cells, so that a drop released in this frame has been accepted before the
    // drag's state is cleared.
    end_abandoned_drag();
    if (frame.clicked_comment != no_cue) comment_clicked(frame.clicked_comment);
    // The overlay needs the table's origin and size to cover it, and comes later so that it lies
    // on top.
    ImGui::SetCursorPos(table_at);
    draw_table_overlay(table_size);
    // Popped before the popup is drawn, so that the menu doesn't take on the zoomed paddings.
    ImGui::PopStyleVar(4);
    ImGui::SetWindowFontScale(font_scale);
    // Opened and drawn under the same identity: outside the cells' ids; in
    // the panel's own style, whatever the zoom.
    if (frame.open_menu) ImGui::OpenPopup("playlist_cell_menu");
    if (ImGui::BeginPopup("playlist_cell_menu")) {
        draw_context_menu(menu_position);
        ImGui::EndPopup();
    }
}

void kvn_playlistcontainer::draw_table_rows(float zoom, table_frame& frame) {
    // A scrolling ImGui table has an inner window of its own, so the binding made in draw_table
    // doesn't cover it.
    if (strong_count() > 0) imgui_bind_current_window(*this);
    apply_wheel_zoom(zoom);
    const float line = ImGui::GetTextLineHeightWithSpacing();
    // The width is counted in text lines and so follows the zoomed font. It is a starting width,
    // as the columns are resizable.
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 5.5f * line);
    for (std::uint32_t column = 0; column < column_count(); ++column) {
        ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 11.0f * line);
    }
    const float cell_height = base_cell_height * zoom;
    // At zoom 1 this is 48 + 2 * 0.99 = 49.98. The clipper and TableNextRow must both use it, or
    // rows would drift from the scroll position.
    const float row_height = cell_height + 2.0f * ImGui::GetStyle().CellPadding.y;
    ImGuiListClipper rows;
    // Every row is as high: the clipper need not measure one.
    rows.Begin(static_cast<int>(cue_count()), row_height);
    while (rows.Step()) {
        for (int row = rows.DisplayStart; row < rows.DisplayEnd; ++row) {
            const auto cue = static_cast<std::uint32_t>(row);
            // Each row takes the full height the clipper steps by, its
            // paddings included.
            ImGui::TableNextRow(ImGuiTableRowFlags_None, row_height);
            ImGui::TableNextColumn();
            // The row's id joined with the column's id from draw_grid_cell keeps the equally named
            // cell buttons apart.
            ImGui::PushID(row);
            draw_comment_cell(cue, ImGui::GetContentRegionAvail().x, frame);
            for (std::uint32_t column = 0; column < column_count(); ++column) {
                // False for a hidden column or one scrolled out of view; its cell is skipped and
                // so keeps no rectangle.
                if (!ImGui::TableNextColumn()) continue;
                const ImVec2 at = ImGui::GetCursorScreenPos();
                const float width = ImGui::GetContentRegionAvail().x;
                draw_grid_cell(column, cue, {at.x, at.y, at.x + width, at.y + cell_height}, frame);
            }
            ImGui::PopID();
        }
        // The height was given to the clipper, so this can act in the first step. The rows start
        // at 0 in the table's own window.
        if (scroll_to_cue_pointer && rows.ItemsHeight > 0.0f) {
            scroll_to_pointer_row(rows.DisplayStart, rows.DisplayEnd, 0.0f, rows.ItemsHeight);
        }
    }
}

// Lays the cells out by hand for grids too wide for a table. It has to place each cell by its
// column number, because columns out of view are skipped.
void kvn_playlistcontainer::draw_region_rows(float zoom, table_frame& frame) {
    const ImVec2 cell_size(base_cell_width * zoom, base_cell_height * zoom);
    const float comment_width = 5.5f * ImGui::GetTextLineHeightWithSpacing();
    // The distance from one cell's left edge to the next: 162 at zoom 1.
    const float column_pitch = cell_size.x + cell_spacing;
    // The region is as wide as the whole grid, so that its scroll bar spans
    // every column while only the cells in view are drawn.
    ImGui::SetNextWindowContentSize(
        ImVec2(comment_width + cell_spacing + column_pitch * static_cast<float>(column_count()), 0.0f));
    // With Ctrl the wheel zooms the cells instead of scrolling the rows.
    ImGui::BeginChild(
        "cue_rows", ImVec2(0.0f, 0.0f), false,
        ImGuiWindowFlags_HorizontalScrollbar | (ImGui::GetIO().KeyCtrl ? ImGuiWindowFlags_NoScrollWithMouse : 0));
    // The child is a window of its own and needs its own binding to the grid.
    if (strong_count() > 0) imgui_bind_current_window(*this);
    apply_wheel_zoom(zoom);
    // SameLine uses this spacing between cells, which makes their distance equal column_pitch. The
    // clipper's measured row height includes it too.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(cell_spacing, cell_spacing));
    const float rows_top = ImGui::GetCursorPosY();
    const float cells_left = ImGui::GetCursorPosX() + comment_width + cell_spacing;
    // The columns in view: [first_column, end_column).
    const float view_left = ImGui::GetScrollX() - cells_left;
    // Both edges are measured from the left of the first cell column, so they are negative while
    // the comment column is in view.
    const float view_right = view_left + ImGui::GetWindowWidth();
    // With view_left at 500 and a window 800 wide at zoom 1, 500 / 162 rounds down to 3 and 1300 /
    // 162 rounds up to 9: columns 3 to 8 are drawn, those cut by an edge included. The clamps keep
    // both ends inside the grid.
    const auto first_column = static_cast<std::uint32_t>(
        std::clamp(std::floor(view_left / column_pitch), 0.0f, static_cast<float>(column_count())));
    const auto end_column = static_cast<std::uint32_t>(std::clamp(
        std::ceil(view_right / column_pitch), static_cast<float>(first_column), static_cast<float>(column_count())));
    ImGuiListClipper rows;
    // No height is given, so the clipper has the first row drawn to measure it.
    rows.Begin(static_cast<int>(cue_count()));
    while (rows.Step()) {
        for (int row = rows.DisplayStart; row < rows.DisplayEnd; ++row) {
            const auto cue = static_cast<std::uint32_t>(row);
            ImGui::PushID(row);
            draw_comment_cell(cue, comment_width, frame);
            for (std::uint32_t column = first_column; column < end_column; ++column) {
                if (column == first_column) {
                    // The first visible cell is placed absolutely, leaving a gap for the skipped
                    // columns; the next ones just follow it.
                    ImGui::SameLine(cells_left + column_pitch * static_cast<float>(column), 0.0f);
                } else {
                    ImGui::SameLine();
                }
                const ImVec2 at = ImGui::GetCursorScreenPos();
                draw_grid_cell(column, cue, {at.x, at.y, at.x + cell_size.x, at.y + cell_size.y}, frame);
            }
            ImGui::PopID();
        }
        // The height is unknown while the measuring row is drawn, so the scroll waits for a later
        // step.
        if (scroll_to_cue_pointer && rows.ItemsHeight > 0.0f) {
            scroll_to_pointer_row(rows.DisplayStart, rows.DisplayEnd, rows_top, rows.ItemsHeight);
        }
    }
    // Pushed inside the child, so it has to be popped before the child ends.
    ImGui::PopStyleVar();
    // EndChild is due whatever BeginChild returned, unlike the table's and the menus' end calls.
    ImGui::EndChild();
}

void kvn_playlistcontainer::apply_wheel_zoom(float zoom) {
    const ImGuiIO& io = ImGui::GetIO();
    // Child windows count as hovered too, so the zoom also works with the pointer over a nested
    // window.
    if (io.KeyCtrl && io.MouseWheel != 0.0f && ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
        // Multiplying and dividing by the same factor makes one step up and one step down cancel
        // out: 1.0, 1.1, 1.0.
        owner->set_zoom(io.MouseWheel > 0.0f ? zoom * 1.1f : zoom / 1.1f);
    }
}

void kvn_playlistcontainer::draw_comment_cell(std::uint32_t cue, float width, table_frame& frame) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // The pointer stands one past the cue played last. Compared as signed 64-bit values, a pointer
    // of 0 gives -1, which matches no row.
    if (static_cast<std::int64_t>(cue) == static_cast<std::int64_t>(cue_pointer) - 1) {
        // The cue played last: two white lines, along the row's top and the
        // comment band's foot, as far right as the row's cells are drawn.
        played_band = std::array<float, 3>{at.y - 1.0f, at.y + std::round(ImGui::GetFrameHeight()), at.x + width};
        frame.in_played_row = true;
    } else {
        frame.in_played_row = false;
    }
    ImGui::SetNextItemWidth(width);
    // cue_comments must hold an entry for every cue, as it is indexed without a check. The click
    // is only noted here and handled after the table.
    if (cue_comments[cue]->draw_cell(static_cast<std::int32_t>(cue)))
        frame.clicked_comment = static_cast<std::int32_t>(cue);
}

// Draws one slot of the grid at the given screen rectangle (left, top, right, bottom) and records
// in the frame what draw_table has to do afterwards.
void kvn_playlistcontainer::draw_grid_cell(std::uint32_t column, std::uint32_t cue, const std::array<float, 4>& rect,
                                           table_frame& frame) {
    // Held while drawn: a drop onto it replaces it in the grid.
    const std::shared_ptr<kvn_playlistitem> held = columns[column][cue];
    if (!held) {
        // The flag lives in the frame record, so many empty slots give one report per draw instead
        // of one each.
        if (!frame.empty_reported) KVN_ERROR("Null pointer: an empty grid position is skipped");
        frame.empty_reported = true;
        return;
    }
    kvn_playlistitem& cell = *held;
    // The cell's id scope is its column inside its row's.
    ImGui::PushID(static_cast<int>(column));
    // Set before drawing, because draw_cell and the selection outline read the rectangle back from
    // the cell.
    cell.set_cell_rect(rect);
    // Remembered so that the next draw_table can clear the rectangle if the cell is no longer in
    // view.
    drawn_cells.emplace_back(&cell);
    // Cells come from left to right, so the last one drawn in the row leaves its right edge as the
    // band's end.
    if (frame.in_played_row && played_band) (*played_band)[2] = rect[2];
    // A cell that fails to draw is reported with its position; the table
    // goes on.
    try {
        // Or-ed, so that the cells drawn after a right-clicked one don't erase its request for the
        // menu.
        frame.open_menu |= draw_cell(cell);
    } catch (const std::exception& error) {
        // Column and cue are reported counting from 1. Catching inside the id scope lets the PopID
        // below run after a failure as well.
        KVN_ERROR(wxString::Format("Cell %u/%u not drawn: %s", column + 1, cue + 1, wxString::FromUTF8(error.what())));
    }
    ImGui::PopID();
}

// Draws the played cue's lines and the selection outline in a transparent child window above the
// cells. It takes no mouse input, so that clicks, drags and the wheel still reach the grid
// beneath.
void kvn_playlistcontainer::draw_table_overlay(ImVec2 size) {
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoMouseInputs | ImGuiWindowFlags_NoNavInputs;
    if (ImGui::BeginChild("dummy_window_for_drawing_playlist_selection", size, false, flags) && played_band) {
        const auto& [top, foot, right] = *played_band;
        const float left = ImGui::GetWindowPos().x;
        // The last cell may be cut off by the window's edge; the lines stop at whichever comes
        // first.
        const float end = std::min(left + ImGui::GetWindowWidth(), right);
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImU32 white = IM_COL32(255, 255, 255, 180);
        list->AddLine(ImVec2(left, top), ImVec2(end, top), white, 1.0f);
        list->AddLine(ImVec2(left, foot), ImVec2(end, foot), white, 1.0f);
    }
    // Drawn whether or not there is a played band, but inside the child, whose draw list it uses.
    draw_selection_outline();
    ImGui::EndChild();
}

void kvn_playlistcontainer::scroll_to_pointer_row(int first_row, int end_row, float rows_top, float row_height) {
    // Rows from the first displayed one to the last displayed one - 2 show
    // the pointer well enough; elsewhere its cue becomes the third visible
    // row.
    if (cue_pointer >= first_row && cue_pointer <= end_row - 1 - 2) return;
    scroll_to_cue_pointer = false;
    // Two rows are left above the pointer: for cue 30 with rows 50 high and rows_top 0, the scroll
    // is 28 * 50 = 1400.
    const float rows_above = static_cast<float>(cue_pointer - 2);
    ImGui::SetScrollY(std::max(rows_top + rows_above * row_height, 0.0f));
}

// Draws the fill, the button, the overlays and the label in that order, each over the one before.
// Returns true when the cell was right-clicked; the popup itself is opened by draw_table, outside
// the cell's id scope.
bool kvn_playlistcontainer::draw_cell(kvn_playlistitem& cell) {
    cell.update_label();
    const kvn_wptr<kvn_playlistitem> ref(&cell);
    const std::uint64_t position = cell.get_position();
    const auto& rect = cell.get_cell_rect();
    ImDrawList* list = ImGui::GetWindowDrawList();
    // The button on top is transparent, so this fill is what shows as the cell's background.
    list->AddRectFilled(ImVec2(rect[0], rect[1]), ImVec2(rect[2], rect[3]),
                        shaded_cell_color(cell.CellColor, kvn_position_column(position), cell.needs_frame_update(),
                                          owner->services().engine_time_ms()));

    // The table pushes the cell's cue and column as the ImGui id scope:
    // integers, cheaper than formatting a text per cell.
    const char* id = "##cell";
    // Taken in the same id scope as the button, so it equals the button's id; the hover timers use
    // it to tell cells apart.
    const ImGuiID button = ImGui::GetID(id);
    if (ImGui::Button(id, ImVec2(rect[2] - rect[0], rect[3] - rect[1]))) handle_cell_click(ref);
    // ImGui's item queries refer to the item submitted last, so hover is read here, before the
    // cell draws anything further.
    const bool hovered = ImGui::IsItemHovered();
    // A drag starts with the pressed cell selected.
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f) && last_selected != ref) {
        // Skipped when the cell is already the last selected one, so dragging from there keeps a
        // multiple selection and the click isn't repeated on every frame of the drag.
        handle_cell_click(ref);
    }
    // Must come while the button is still the last item, since ImGui attaches the drag source and
    // the drop target to it.
    draw_cell_drag_drop(cell);
    show_cell_tooltip(cell, button);
    // Read before the cell's own drawing below, which may submit other items.
    const bool right_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    draw_cell_overlay(cell, rect);
    double progress = 0.0;
    cell.draw_progress(progress);
    cell.draw_overlay();
    // Set by draw_cell_drag_drop in this same frame and cleared at once, so the outline goes when
    // the pointer leaves the cell.
    if (drop_hover_cell == ref) {
        list->AddRect(ImVec2(rect[0] - 1.0f, rect[1] - 1.0f), ImVec2(rect[2] + 1.0f, rect[3] + 1.0f),
                      IM_COL32(191, 191, 191, 255), 0.0f, 0, 1.0f);
        drop_hover_cell = {};
    }
    draw_cell_label(cell, rect, hovered, button);
    if (right_clicked) {
        // The cell is selected first because most menu entries act on the selection, while the
        // structure entries use the stored position.
        select_item(ref);
        drop_offset = {0, 0};
        menu_position = position;
        return true;
    }
    return false;
}

// Ctrl is tested before Shift and wins when both are held. Shift on a cell that is already
// selected narrows the selection to that cell; on another cell it selects a range.
void kvn_playlistcontainer::handle_cell_click(const kvn_wptr<kvn_playlistitem>& cell) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyCtrl) {
        toggle_selection(cell);
    } else if (io.KeyShift) {
        if (is_selected(cell)) {
            select_item(cell);
        } else {
            select_range(cell);
        }
    } else {
        select_item(cell);
    }
    // An offset left from a drag would make draw_cell_overlay show the selection shifted.
    drop_offset = {0, 0};
}

// Makes the cell both a drag source and a drop target. While the pointer is over a target, the
// offset for the preview is kept up to date; on release the source widget is told where it was
// dropped.
void kvn_playlistcontainer::draw_cell_drag_drop(kvn_playlistitem& cell) {
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        set_widget_payload(&cell);
        ImGui::EndDragDropSource();
    }
    if (!ImGui::BeginDragDropTarget()) return;
    // Tells end_abandoned_drag that there is drag state to clear, even if the button is released
    // outside the grid.
    drag_over_grid = true;
    const ImGuiPayload* active = ImGui::GetDragDropPayload();
    if (active && active->IsDataType(kvn_widget_payload_type)) {
        drop_hover_cell = kvn_wptr<kvn_playlistitem>(&cell);
        // Taken on every frame over a target and given back on the drop or in end_abandoned_drag.
        owner->hold(true);
        if (last_selected) {
            const std::uint64_t at = cell.get_position();
            const std::uint64_t from = last_selected->get_position();
            // Cell under the pointer minus last selected cell: from column 2, cue 3 to column 5,
            // cue 1 gives 3, -2. The casts come before the subtraction so that negative steps stay
            // negative.
            drop_offset = {
                static_cast<std::int32_t>(kvn_position_column(at)) -
                    static_cast<std::int32_t>(kvn_position_column(from)),
                static_cast<std::int32_t>(kvn_position_cue(at)) - static_cast<std::int32_t>(kvn_position_cue(from))};
        }
    }
    // Without the flag for early delivery this returns a payload only on the frame in which the
    // mouse button is released.
    if (const ImGuiPayload* payload =
            ImGui::AcceptDragDropPayload(kvn_widget_payload_type, ImGuiDragDropFlags_AcceptNoDrawDefaultRect)) {
        // A payload that yields no widget is ignored, but the hold and the offset are still
        // cleared below.
        if (const kvn_wptr<kvn_widget> source = widget_from_payload(*payload)) {
            source->dropped_on(kvn_wptr<kvn_widget>(&cell), 0);
        }
        owner->hold(false);
        drop_offset = {0, 0};
    }
    ImGui::EndDragDropTarget();
}

void kvn_playlistcontainer::end_abandoned_drag() {
    if (!drag_over_grid) return;
    // Acts only on the frame of a release; until then the preview and the hold last even while the
    // pointer is off the grid.
    if (!ImGui::IsMouseReleased(ImGuiMouseButton_Left) && !ImGui::IsMouseReleased(ImGuiMouseButton_Right)) return;
    drop_offset = {0, 0};
    owner->hold(false);
    drag_over_grid = false;
}

// Tints the selection, during a drag at the place where it would land. Each cell looks back by the
// drop offset: with an offset of 3, -2 the cell at column 5, cue 1 asks about the one at column 2,
// cue 3.
void kvn_playlistcontainer::draw_cell_overlay(kvn_playlistitem& cell, const std::array<float, 4>& rect) {
    const kvn_wptr<kvn_playlistitem> ref(&cell);
    const std::uint64_t at = cell.get_position();
    const auto source_column = static_cast<std::int64_t>(kvn_position_column(at)) - drop_offset.first;
    const auto source_cue = static_cast<std::int64_t>(kvn_position_cue(at)) - drop_offset.second;
    kvn_wptr<kvn_playlistitem> source = ref;
    if (drop_offset != std::pair<std::int32_t, std::int32_t>{0, 0}) {
        // A negative source lies outside the grid and would wrap when packed, so it becomes an
        // empty reference.
        source = source_column < 0 || source_cue < 0
                     ? kvn_wptr<kvn_playlistitem>()
                     : get_item(kvn_pack_position(static_cast<std::uint32_t>(source_column),
                                                  static_cast<std::uint32_t>(source_cue)));
    }
    // Without a drag the source is the cell itself, so each selected cell is tinted. During one, a
    // selected cell keeps its tint only if its source is selected too, and an unselected cell
    // gains it from a selected source.
    const bool selected = is_selected(ref);
    const bool source_selected = is_selected(source);
    const bool draw =
        selected ? source_selected : (source_selected || (source && source == last_selected) || ref == last_selected);
    if (!draw) return;
    ImDrawList* list = ImGui::GetWindowDrawList();
    if (ref == last_selected) {
        // A cell with a colour of its own is covered only in its lower half, so that this colour
        // stays visible: a cell from 100 to 148 is filled from 124.
        const bool own_color = color_to_string(cell.CellColor) != kvn_playlistitem::default_color_text;
        const float top = own_color ? rect[1] + (rect[3] - rect[1]) * 0.5f : rect[1];
        list->AddRectFilled(ImVec2(rect[0], top), ImVec2(rect[2], rect[3]),
                            ImGui::ColorConvertFloat4ToU32(ImVec4(1.0f, 161.0f / 255.0f, 0.0f, 1.0f)));
        return;
    }
    // Half transparent, so the cell's colour shows through.
    list->AddRectFilled(ImVec2(rect[0], rect[1]), ImVec2(rect[2], rect[3]),
                        ImGui::ColorConvertFloat4ToU32(ImVec4(0.2f, 0.4f, 1.0f, 0.5f)));
}

void kvn_playlistcontainer::draw_cell_label(kvn_playlistitem& cell, const std::array<float, 4>& rect, bool hovered,
                                            ImGuiID button) {
    const wxString text = cell.get_text();
    // Also keeps the division by the character count below from dividing by zero.
    if (text.empty()) return;
    const std::string whole(text.utf8_str());
    const ImVec2 size = ImGui::CalcTextSize(whole.c_str());
    const auto count = static_cast<int>(text.length());
    const float per_character = size.x / static_cast<float>(count);
    // An estimate from the average character width: 40 characters measuring 320 pixels take 8
    // each, so 20 fit into a cell 160 wide.
    const int fitting = per_character > 0.0f ? static_cast<int>((rect[2] - rect[0]) / per_character) : count;
    wxString shown = text;
    if (fitting < count) {
        const double hover_ms =
            label_hover.hovered_for(button, hovered, static_cast<double>(owner->services().engine_time_ms()));
        // For a label that is too long, the hover time decides which character comes first, so the
        // text scrolls under the pointer.
        const int first = kvn_imgui_label_scroll(hover_ms, count, std::max(fitting, 0));
        // Cut by characters on the wxString; cutting the UTF-8 text could split a character.
        shown = text.Mid(static_cast<std::size_t>(first), static_cast<std::size_t>(std::max(fitting, 0)));
    }
    const std::string drawn(shown.utf8_str());
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const ImU32 colour = ImGui::GetColorU32(cell.is_action_skipped() ? ImGuiCol_TextDisabled : ImGuiCol_Text);
    ImGui::GetWindowDrawList()->AddText(ImVec2(rect[0] + padding.x, rect[1] + padding.y), colour, drawn.c_str());
}

void kvn_playlistcontainer::show_cell_tooltip(kvn_playlistitem& cell, ImGuiID button) {
    const bool hovered = ImGui::IsItemHovered();
    // Asked before the return below, so the timer also gets to know when the cell is not hovered.
    const double hover_ms =
        tooltip_hover.hovered_for(button, hovered, static_cast<double>(owner->services().engine_time_ms()));
    if (!hovered) return;
    // The setting is read from the configuration once and then kept, not looked up for every cell
    // on every frame.
    if (!tooltip_delay_ms)
        tooltip_delay_ms = owner->config().get_double("/windows/misc", "start_tooltip_after", 2000.0);
    if (hover_ms < *tooltip_delay_ms) return;
    const wxString text = cell.get_description();
    if (text.empty()) return;
    // The number of lines shown depends on how long the pointer has rested here.
    const int lines = kvn_imgui_tooltip_lines(hover_ms);
    wxString shown;
    int taken = 0;
    // The '\0' turns off wxSplit's escape character, so a backslash in the description stays as it
    // is.
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        // Lines are counted before empty ones are considered, so a leading empty line uses up a
        // place although it adds nothing.
        if (taken++ == lines) break;
        if (!shown.empty()) shown += "\n";
        shown += line;
    }
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(shown.utf8_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void kvn_playlistcontainer::draw_selection_outline() {
    for (const kvn_wptr<kvn_playlistitem>& selected : selection) {
        // Stops at the first cell that is gone: one report per draw is enough.
        if (selected) continue;
        KVN_ERROR("Null pointer: a selected cell is gone and left out of the outline");
        break;
    }
    const std::vector<kvn_playlistitem*> cells = selected_cells();
    // A single cell is already marked by its fill, so the outline is kept for two or more.
    if (cells.size() < 2) return;
    kvn_rect outline;
    for (const kvn_playlistitem* cell : cells) {
        const auto& r = cell->get_cell_rect();
        const kvn_rect box(r[0], r[1], r[2], r[3]);
        // A width of zero means that no box has been taken yet; uniting with that blank rectangle
        // instead could stretch the outline.
        if (float_equals(outline.width(), 0.0f)) {
            outline = box;
        } else {
            outline.unite(box);
        }
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 colour = IM_COL32(255, 255, 255, 155);
    const ImVec2 a(outline.x1, outline.y1);
    const ImVec2 b(outline.x2, outline.y1);
    const ImVec2 c(outline.x2, outline.y2);
    const ImVec2 d(outline.x1, outline.y2);
    // Each side runs from left to right or from top to bottom, so opposite sides start their
    // dashes at the same end.
    kvn_imgui_draw_dashed_line(list, a, b, colour, 1.0f);
    kvn_imgui_draw_dashed_line(list, b, c, colour, 1.0f);
    kvn_imgui_draw_dashed_line(list, d, c, colour, 1.0f);
    kvn_imgui_draw_dashed_line(list, a, d, colour, 1.0f);
}

void kvn_playlistcontainer::draw_item_menu() {
    if (!ImGui::BeginMenu(menu_label("Item##c5").c_str())) return;
    // Code 0 is the replacement that cut uses as well. The key names here are only displayed;
    // ImGui's MenuItem doesn't react to them.
    if (ImGui::MenuItem(menu_label("Clear##c6").c_str(), "Del")) replace_selected_items(0);
    using command = kvn_playlist_services::clipboard_command;
    static constexpr std::array<std::tuple<const char*, const char*, command>, 3> clipboard_entries{{
        {"Cut##c9", "+X", command::cut},
        {"Copy##c10", "+C", command::copy},
        {"Paste##c11", "+V", command::paste},
    }};
    const std::string control(wxGetTranslation("Ctrl").utf8_str());
    for (const auto& [label, key, clipboard] : clipboard_entries) {
        if (ImGui::MenuItem(menu_label(label).c_str(), (control + key).c_str())) {
            // The command goes to the widget bound to the window under the
            // mouse: this menu's window, bound to the grid.
            imgui_bind_current_window(*this);
            owner->services().run_clipboard_command(clipboard);
        }
    }
    if (ImGui::BeginMenu(menu_label("Color/Label##c12").c_str())) {
        // Looked up on each draw and skipped when null, because the last selected cell may be gone
        // while the menu is open.
        if (kvn_playlistitem* last = last_selected.target()) draw_playlistitem_label_and_color(*last);
        ImGui::EndMenu();
    }
    ImGui::EndMenu();
}

// The kind menus replace the selected cells, whereas the subtitle import and the structure entries
// work on the position that was right-clicked.
void kvn_playlistcontainer::draw_context_menu(std::uint64_t position) {
    draw_kind_menu(*this, "Clip##c1", clip_entries, [this, position] {
        if (!ImGui::BeginMenu(menu_label("Import .srt Subtitle File##m24").c_str())) return;
        // Found again by position instead of keeping a pointer, as the cell there can be replaced
        // while the menu is open.
        if (kvn_playlistitem* cell = get_item(position).target()) import_srt_file(*cell);
        ImGui::EndMenu();
    });
    draw_kind_menu(*this, "Progress##c2", progress_entries);
    draw_kind_menu(*this, "Timeline##c3", timeline_entries);
    draw_kind_menu(*this, "Input/Output##c4", io_entries);
    ImGui::Separator();
    draw_item_menu();
    if (ImGui::BeginMenu(menu_label("Playlist##c7").c_str())) {
        for (const auto& [label, flags] : structure_entries) {
            if (ImGui::MenuItem(menu_label(label).c_str())) edit_grid_structure(position, flags[0], flags[1], flags[2]);
        }
        if (ImGui::BeginMenu(menu_label("Playlist Size##c8").c_str())) {
            // Both fields start from the present size on every draw, so confirming one leaves the
            // other dimension unchanged.
            int wanted_columns = static_cast<int>(column_count());
            int wanted_cues = static_cast<int>(cue_count());
            ImGui::SetNextItemWidth(80.0f);
            // Reports a typed number only on Enter, so that a half-typed one doesn't resize the
            // grid.
            const bool columns_set =
                ImGui::InputInt("Columns", &wanted_columns, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue);
            ImGui::SetNextItemWidth(80.0f);
            const bool cues_set = ImGui::InputInt("Rows", &wanted_cues, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue);
            if (columns_set || cues_set) {
                set_grid_size(kvn_pack_position(static_cast<std::uint32_t>(wanted_columns),
                                                static_cast<std::uint32_t>(wanted_cues)));
            }
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
}
