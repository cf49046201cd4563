// A cue grid's table and the cell context menu.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include <imgui.h>
#include <wx/intl.h>

#include "imgui/backend/kvn_imgui_binding.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/kvn_playlistcontainer.h"
#include "playlist/kvn_playlistitem_common_tabs.h"
#include "playlist/kvn_playlistitem_trigger.h"

namespace {
// Cell size at zoom 1; draw_grid multiplies both by the playlist's zoom.
constexpr float base_cell_width = 160.0f;
constexpr float base_cell_height = 48.0f;
// Between cells, and between the rows.
constexpr float cell_spacing = 2.0f;

// One line of a cell kind menu. The code is handed to replace_selected_items, which builds the new
// cells from it; the place in the array sets just the order in the menu.
struct menu_entry {
    const char* label;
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

// The label's text before "##" translated, the identity kept.
std::string menu_label(const char* label) {
    // "Clip Stop##m4" has "Clip Stop" translated and "##m4" put back. ImGui hides what follows
    // "##" but includes it in the id, so two entries with the same translation stay apart. The
    // label must contain "##", because substr throws when given the npos of a failed search.
    const std::string whole(label);
    const auto cut = whole.find("##");
    const wxString shown = wxGetTranslation(wxString::FromUTF8(whole.substr(0, cut)));
    return std::string(shown.utf8_str()) + whole.substr(cut);
}

void make_last_selected_subtitle(kvn_playlistcontainer& grid) {
    // The cast gives null for an empty reference or a cell of another class, and then nothing
    // happens.
    if (auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(grid.get_last_selected().target())) {
        trigger->make_subtitle();
    }
}

// draw_submenu draws the submenu in place of the entry without a label.
template <std::size_t N, class Submenu>
void draw_kind_menu(kvn_playlistcontainer& grid, const char* title, const std::array<menu_entry, N>& entries,
                    Submenu&& draw_submenu) {
    // ImGui wants EndMenu only after a BeginMenu that returned true, hence the early return for a
    // closed menu.
    if (!ImGui::BeginMenu(menu_label(title).c_str())) return;
    for (const menu_entry& entry : entries) {
        if (!entry.label) {
            draw_submenu();
        } else if (ImGui::MenuItem(menu_label(entry.label).c_str())) {
            grid.replace_selected_items(entry.code);
            // Has to follow the replacement, which leaves the last new cell as the last selected
            // one.
            if (entry.subtitle) make_last_selected_subtitle(grid);
        }
    }
    ImGui::EndMenu();
}

// For tables in which each entry has a label; the empty callable is then not called.
template <std::size_t N>
void draw_kind_menu(kvn_playlistcontainer& grid, const char* title, const std::array<menu_entry, N>& entries) {
    draw_kind_menu(grid, title, entries, [] {});
}

// The flags are insert, cue and column, in the order edit_grid_structure takes them: {true, false,
// true} inserts a column, and a pair of false for cue and column means one cell.
const std::array<std::pair<const char*, std::array<bool, 3>>, 6> structure_entries{{
    {"Insert cell##s1", {true, false, false}},
    {"Remove cell##s2", {false, false, false}},
    {"Insert cue##s3", {true, true, false}},
    {"Remove cue##s4", {false, true, false}},
    {"Insert column##s5", {true, false, true}},
    {"Remove column##s6", {false, false, true}},
}};
}  // namespace

void kvn_playlistcontainer::draw_grid() {
    if (strong_count() > 0) imgui_bind_current_window(*this);
    owner->draw_toolbar();
    const float zoom = owner->get_zoom();
    const ImVec2 cell_size(base_cell_width * zoom, base_cell_height * zoom);
    // The comment column takes its width from the text height, while the cells take theirs from
    // the zoom.
    const float comment_width = 5.5f * ImGui::GetTextLineHeightWithSpacing();
    // Distance from one column's left edge to the next, 162 at zoom 1. It must agree with the item
    // spacing pushed below, or the columns computed as visible would not match those drawn.
    const float column_pitch = cell_size.x + cell_spacing;
    // The cue rows scroll in a region of their own below the toolbar, which
    // stays in place. The region is as wide as the whole table, so that its
    // scroll bar spans every column while only the cells in view are drawn.
    ImGui::SetNextWindowContentSize(
        ImVec2(comment_width + cell_spacing + column_pitch * static_cast<float>(column_count()), 0.0f));
    ImGui::BeginChild("cue_rows", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_HorizontalScrollbar);
    // A child is a window of its own to ImGui, so the binding made above does not cover it.
    if (strong_count() > 0) imgui_bind_current_window(*this);
    bool open_menu = false;
    // no_cue stands for no click, since 0 is a valid row. Comment clicks and the menu request are
    // noted in the loop and acted on after it.
    std::int32_t clicked_comment = no_cue;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(cell_spacing, cell_spacing));
    const float rows_top = ImGui::GetCursorPosY();
    const float row_left = ImGui::GetCursorPosX();
    // The columns in view: [first_column, end_column).
    const float cells_left = row_left + comment_width + cell_spacing;
    // The view's edges, measured from the left edge of column 0. Example at zoom 1: with
    // cells_left 100, a scroll of 500 and a width of 800, the view runs from 400 to 1200, which
    // gives first_column 2 and end_column 8, so columns 2 to 7 are drawn.
    const float view_left = ImGui::GetScrollX() - cells_left;
    const float view_right = view_left + ImGui::GetWindowWidth();
    // Unscrolled, view_left is negative; the clamp makes that column 0 before the cast to
    // unsigned.
    const auto first_column = static_cast<std::uint32_t>(
        std::clamp(std::floor(view_left / column_pitch), 0.0f, static_cast<float>(column_count())));
    // Using first_column as the lower bound keeps the range from running backwards; at worst it is
    // empty.
    const auto end_column = static_cast<std::uint32_t>(std::clamp(
        std::ceil(view_right / column_pitch), static_cast<float>(first_column), static_cast<float>(column_count())));
    // Only the rows in view are drawn; the clipper measures the first row
    // and stands in for the others with their height.
    ImGuiListClipper rows;
    rows.Begin(static_cast<int>(cue_count()));
    // A computed height serves until the clipper has measured a real row, so scrolling has a
    // usable value even if no row was measured.
    float row_height = cell_size.y + cell_spacing;
    while (rows.Step()) {
        if (rows.ItemsHeight > 0.0f) row_height = rows.ItemsHeight;
        for (int row = rows.DisplayStart; row < rows.DisplayEnd; ++row) {
            const auto cue = static_cast<std::uint32_t>(row);
            ImGui::SetNextItemWidth(comment_width);
            if (cue_comments[cue]->draw_cell(row)) clicked_comment = row;
            for (std::uint32_t column = first_column; column < end_column; ++column) {
                if (column == first_column) {
                    // Skipped columns leave no items behind, so the first visible one is placed by
                    // its absolute offset: column 2 starts two pitches after cells_left. The
                    // following ones just continue the line.
                    ImGui::SameLine(cells_left + column_pitch * static_cast<float>(column), 0.0f);
                } else {
                    ImGui::SameLine();
                }
                kvn_playlistitem& cell = *columns[column][cue];
                // The button ids alone could coincide, since cells may show the same text. Column
                // 2, cue 5 gives 200005; the numbers stay distinct while there are fewer than
                // 100000 cues.
                ImGui::PushID(static_cast<int>(column * 100000u + cue));
                const ImVec2 at = ImGui::GetCursorScreenPos();
                // The rectangle is in screen coordinates and must be set before draw_cell, which
                // takes the button's size from it.
                cell.set_cell_rect({at.x, at.y, at.x + cell_size.x, at.y + cell_size.y});
                open_menu |= draw_cell(cell);
                ImGui::PopID();
            }
        }
    }
    ImGui::PopStyleVar();
    if (clicked_comment != no_cue) comment_clicked(clicked_comment);
    // Has to run before EndChild, because ImGui sets the scroll position of the current window.
    if (scroll_to_cue_pointer) scroll_to_pointer_row(rows_top, row_height);
    ImGui::EndChild();
    // Opened and drawn under the same identity: outside the cells' ids.
    if (open_menu) ImGui::OpenPopup("playlist_cell_menu");
    // OpenPopup is called on the frame of the click, while this runs on each frame the menu is
    // open. menu_position therefore keeps the clicked cell's place between frames.
    if (ImGui::BeginPopup("playlist_cell_menu")) {
        draw_context_menu(menu_position);
        ImGui::EndPopup();
    }
}

void kvn_playlistcontainer::scroll_to_pointer_row(float rows_top, float row_height) {
    // Cleared at once, so one request scrolls once and the user can scroll away afterwards.
    scroll_to_cue_pointer = false;
    // The pointer's cue becomes the third visible row.
    const float rows_above = static_cast<float>(std::max(cue_pointer - 2, 0));
    // With the pointer at 7 there are 5 rows above, so rows 5 and 6 come first and 7 is third.
    // Pointers below 2 give no rows above, and near the end the maximum scroll is the limit.
    ImGui::SetScrollY(std::min(rows_top + rows_above * row_height, ImGui::GetScrollMaxY()));
}

bool kvn_playlistcontainer::draw_cell(kvn_playlistitem& cell) {
    cell.update_label();
    const kvn_wptr<kvn_playlistitem> ref(&cell);
    // Taken before the button handles a click, so colours and the right-click test use the
    // selection as it was when drawing began.
    const bool selected = is_selected(ref);
    const kvn_color& color = cell.CellColor;
    const float lift = selected ? 0.25f : 0.0f;
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(color.r + lift, color.g + lift, color.b + lift, color.a));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered,
                          ImVec4(color.r + lift + 0.1f, color.g + lift + 0.1f, color.b + lift + 0.1f, color.a));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive,
                          ImVec4(color.r + lift + 0.2f, color.g + lift + 0.2f, color.b + lift + 0.2f, color.a));
    const auto& rect = cell.get_cell_rect();
    std::string label(cell.get_text().utf8_str());
    // The hidden suffix gives a cell without text a label that is not empty, which ImGui needs to
    // form an id.
    label += "##cell";
    if (ImGui::Button(label.c_str(), ImVec2(rect[2] - rect[0], rect[3] - rect[1]))) {
        if (ImGui::GetIO().KeyCtrl) {
            toggle_selection(ref);
        } else {
            select_item(ref);
        }
    }
    // The three pushed colours are removed before the progress and overlay are drawn, so those do
    // not inherit them.
    ImGui::PopStyleColor(3);
    // Refers to the item submitted last, so it is asked before draw_progress and draw_overlay can
    // add others.
    const bool right_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
    double progress = 0.0;
    cell.draw_progress(progress);
    cell.draw_overlay();
    if (right_clicked) {
        // A right click inside a group keeps the group, so the menu works on all of it; on any
        // other cell, that cell becomes the whole selection.
        if (!selected) select_item(ref);
        menu_position = cell.get_position();
        return true;
    }
    return false;
}

void kvn_playlistcontainer::draw_item_menu() {
    if (!ImGui::BeginMenu(menu_label("Item##c5").c_str())) return;
    // The "Del" text is display only: ImGui shows a menu item's shortcut but does not react to the
    // key.
    if (ImGui::MenuItem(menu_label("Clear##c6").c_str(), "Del")) replace_selected_items(0);
    using command = kvn_playlist_services::clipboard_command;
    static constexpr std::array<std::tuple<const char*, const char*, command>, 3> clipboard_entries{{
        {"Cut##c9", "+X", command::cut},
        {"Copy##c10", "+C", command::copy},
        {"Paste##c11", "+V", command::paste},
    }};
    const std::string control(wxGetTranslation("Ctrl").utf8_str());
    for (const auto& [label, key, clipboard] : clipboard_entries) {
        // The translated name of the key is joined with the rest, for example "Ctrl" and "+X" to
        // "Ctrl+X".
        if (ImGui::MenuItem(menu_label(label).c_str(), (control + key).c_str())) {
            // The command goes to the widget bound to the window under the
            // mouse: this menu's window, bound to the grid.
            imgui_bind_current_window(*this);
            owner->services().run_clipboard_command(clipboard);
        }
    }
    if (ImGui::BeginMenu(menu_label("Color/Label##c12").c_str())) {
        // The last selected cell may be gone or unset; the submenu is then empty.
        if (kvn_playlistitem* last = last_selected.target()) draw_playlistitem_label_and_color(*last);
        ImGui::EndMenu();
    }
    ImGui::EndMenu();
}

// The position matters for the subtitle import and the structure edits; the cell kind menus and
// the Item menu work on the selection instead.
void kvn_playlistcontainer::draw_context_menu(std::uint64_t position) {
    draw_kind_menu(*this, "Clip##c1", clip_entries, [this, position] {
        if (!ImGui::BeginMenu(menu_label("Import .srt Subtitle File##m24").c_str())) return;
        // Looked up anew on each frame, because the cell at the position can be replaced while the
        // menu is open.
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
            // The fields start from the grid's current size on each frame, so a field that was not
            // edited passes its present value on to resize.
            int wanted_columns = static_cast<int>(column_count());
            int wanted_cues = static_cast<int>(cue_count());
            ImGui::SetNextItemWidth(80.0f);
            const bool columns_set =
                ImGui::InputInt("Columns", &wanted_columns, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue);
            ImGui::SetNextItemWidth(80.0f);
            const bool cues_set = ImGui::InputInt("Rows", &wanted_cues, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue);
            // Both results are stored first: calling the second InputInt inside this condition
            // would skip drawing it whenever the first returned true.
            if (columns_set || cues_set) {
                // resize raises values below 1, so entering 0 columns with 8 rows gives a grid of
                // 1 by 8. The undo state is stored after the change.
                resize(wanted_columns, wanted_cues);
                owner->push_undo_state(false);
            }
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
}
