// The preload place drawn in the Preload panel: its icon (the open
// preload's live picture, the media face or the empty face with its number
// and a missing media's name), its list row, its context menu, its drag
// source and its part in the selection band.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_panel.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"

namespace {

constexpr ImGuiWindowFlags place_face_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;
const ImVec4 place_open_border(0.6f, 0.0f, 0.0f, 1.0f);
const ImVec4 place_empty_button(0.15f, 0.15f, 0.15f, 1.0f);
// The missing media's bar runs through its range in this time.
constexpr std::int64_t place_missing_cycle_ms = 4000;

std::string place_utf8(const wxString& text) { return text.utf8_string(); }

// The selection colours (five pushed colours, one pushed style value).
void place_push_selected(bool selected, bool marked) {
    const float grey_button = selected ? 0.55f : ImGui::GetStyleColorVec4(ImGuiCol_Button).x;
    // An unselected place pushes the current style colours again instead of pushing nothing, so
    // place_pop_selected can pop a fixed count in either state.
    const ImVec4 button =
        selected ? ImVec4(grey_button, grey_button, grey_button, 1.0f) : ImGui::GetStyleColorVec4(ImGuiCol_Button);
    ImGui::PushStyleColor(ImGuiCol_Button, button);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, selected ? ImVec4(0.75f, 0.75f, 0.75f, 1.0f)
                                                           : ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive,
                          selected ? ImVec4(0.5f, 0.5f, 0.5f, 1.0f) : ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    ImVec4 border = selected ? ImVec4(0.75f, 0.75f, 0.75f, 1.0f) : ImGui::GetStyleColorVec4(ImGuiCol_Border);
    // The multi-edit mark wins over the selection's grey border, so a place that is both shows the
    // red one.
    if (marked) border = place_open_border;
    ImGui::PushStyleColor(ImGuiCol_Border, border);
    ImGui::PushStyleColor(ImGuiCol_ChildBg,
                          selected ? ImVec4(0.35f, 0.35f, 0.35f, 1.0f) : ImGui::GetStyleColorVec4(ImGuiCol_ChildBg));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, selected || marked ? 2.0f : 1.0f);
}

void place_pop_selected() {
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(5);
}

// The next icon stays on this line while it fits.
void place_continue_line(float size) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Reads the rectangle of the last item, so the call must directly follow the tile. With a
    // right edge at 300, a spacing of 8 and a size of 100, the next tile would end at 408: it
    // stays on the line for a limit of 420 and wraps for 400.
    const float right = ImGui::GetItemRectMax().x + style.ItemSpacing.x + size;
    // The content region is relative to the window while item rectangles are in screen
    // coordinates, hence the added window position.
    const float limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (right <= limit) {
        ImGui::SameLine();
    } else {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + style.ItemSpacing.x);
    }
}

}  // namespace

bool kvn_preloadspacebase::resolve_selected(kvn_preloadscanvas& canvas) {
    const kvn_wptr<kvn_preloadspacebase> self_ref(this);
    // The band's answer is used up by one drawing, and band_test sets it again while the band
    // still covers the place. Once the band is gone, the next call finds in_band false and
    // toggle_pending still true, and toggles the real selection once.
    if (in_band) {
        in_band = false;
        return band_prediction;
    }
    if (toggle_pending) {
        toggle_pending = false;
        canvas.toggle_selection(self_ref);
    }
    return canvas.is_in_selection(self_ref);
}

void kvn_preloadspacebase::band_test(kvn_preloadscanvas& canvas, const float (&band)[4]) {
    const kvn_rect& box = get_bbox();
    // A place that has no box yet cannot be hit by the band.
    const bool drawn = box.x2 > box.x1 && box.y2 > box.y1;
    // The comparisons are strict, so touching edges do not count: a band ending at x = 50 misses a
    // box that starts at 50. The band must arrive with its smaller corner first.
    in_band = drawn && band[0] < box.x2 && band[2] > box.x1 && band[1] < box.y2 && band[3] > box.y1;
    const bool selected = canvas.is_in_selection(kvn_wptr<kvn_preloadspacebase>(this));
    // The band inverts what it covers, so a selected place under it is drawn as unselected.
    band_prediction = in_band ? !selected : selected;
    // Assigned rather than accumulated, so a place the band has left again loses its pending
    // toggle.
    toggle_pending = in_band;
}

void kvn_preloadspacebase::select_on_drag(kvn_preloadscanvas& canvas) {
    const kvn_wptr<kvn_preloadspacebase> self_ref(this);
    // A place already in the selection returns here, which keeps a selection of several places
    // intact when one of them is dragged.
    if (!ImGui::IsItemActive() || canvas.is_in_selection(self_ref)) return;
    if (!ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f)) return;
    // After the clearing, the toggle can only add, which leaves this place as the whole selection.
    canvas.clear_selection();
    canvas.toggle_selection(self_ref);
}

void kvn_preloadspacebase::open_from_click(kvn_preloadscanvas& canvas) {
    // The current place must be closed before set_current names this one; in the reverse order
    // close_current would act on the place just opened.
    canvas.close_current();
    open();
    canvas.set_current(kvn_wptr<kvn_preloadspacebase>(this));
}

void kvn_preloadspacebase::draw_drag_source() {
    // An open place drags its clip even without media, because its face is then the live preview
    // and not the numbered button.
    if (has_media() || is_open()) {
        kvn_preloadclip* clip = preload.get();
        clip->imgui_drag_drop([clip] { clip->draw_preview_image(60.0f, 40.0f, true); }, 0, false);
    } else {
        button.imgui_drag_drop([] { ImGui::Button("##preloadbutton_dragable", ImVec2(50.0f, 50.0f)); }, 0, false);
    }
}

void kvn_preloadspacebase::draw_missing_media(float size) {
    const wxString missing = preload->get_unloaded_media_name();
    if (missing.empty()) return;
    // Goes back to the corner of the face to draw over the numbered button. The bar takes an
    // eighth of the tile, 20 pixels for a size of 160, and at least 1, since ImGui reads a size of
    // 0 as automatic.
    ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
    ImGui::Button(place_utf8(missing + "##missing").c_str(), ImVec2(std::max(size, 1.0f), std::max(size / 8.0f, 1.0f)));
    // The text is passed through "%s" because a media name may itself contain percent signs.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", place_utf8(translate("Missing") + ": " + missing).c_str());
    ImGui::SetCursorPos(ImVec2(0.0f, std::max(size - 10.0f, 0.0f)));
    // The remainder restarts the bar every cycle: at 9000 ms the phase is 1000, which fills a
    // quarter of it. The empty overlay text keeps ImGui from printing a percentage.
    const auto phase = static_cast<float>(kvn_shell::engine_time_ms() % place_missing_cycle_ms);
    ImGui::ProgressBar(phase / static_cast<float>(place_missing_cycle_ms), ImVec2(std::max(size, 1.0f), 10.0f), "");
}

bool kvn_preloadspacebase::draw_icon(float size, kvn_preloadscanvas& canvas, kvn_preloadtab& tab) {
    // A size of 0 would make ImGui choose its own: a child window would take the remaining room
    // and a button would fit its text.
    size = std::max(size, 1.0f);
    // A tile out of view keeps its room only; its box stays empty.
    if (!ImGui::IsRectVisible(ImVec2(size, size))) {
        ImGui::Dummy(ImVec2(size, size));
        place_continue_line(size);
        return false;
    }
    // Called once per drawn tile, because it uses up the flags that band_test left. A tile out of
    // view has returned above and keeps them.
    const bool selected = resolve_selected(canvas);
    const std::string number = std::to_string(get_index() + 1);
    bool clicked = false;
    bool open_menu = false;
    // The popups below carry the same names in every tile; the place index keeps their ImGui ids
    // apart.
    ImGui::PushID(get_index());
    place_push_selected(selected, multi_edit_mark);
    if (is_open()) {
        clicked = preload->draw_preview_image(size, size, true);
        // The rectangle is that of the picture just drawn, so it is read before the drag source
        // adds anything.
        const ImVec2 from = ImGui::GetItemRectMin();
        const ImVec2 to = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddRect(from, to, ImGui::GetColorU32(place_open_border), 0.0f, 0, 5.0f);
        open_menu = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
        draw_drag_source();
    } else {
        // Without padding and spacing the face fills the child window to its edges, and position
        // (0, 0) in draw_missing_media is the tile's corner.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
        const std::string face = has_media() ? "preload_clip_with_media##" + std::to_string(preload->get_id()) + "##"
                                             : number + "##" + std::to_string(button.get_id()) + "##";
        ImGui::BeginChild(face.c_str(), ImVec2(size, size), true, place_face_flags);
        if (has_media()) {
            // The icon body: title row, picture and buttons by the tile's width.
            bool activated = false;
            clicked = kvn_preloadclip_panel(*preload, canvas).draw_icon_body("##" + number, activated);
        } else {
            // Pointer events and file drops over the empty face reach the place.
            imgui_bind_current_window(*this);
            // A selected empty place keeps the grey pushed by place_push_selected; otherwise the
            // darker empty colour replaces it.
            ImGui::PushStyleColor(ImGuiCol_Button,
                                  selected ? ImGui::GetStyleColorVec4(ImGuiCol_Button) : place_empty_button);
            clicked = ImGui::Button(number.c_str(), ImVec2(size, size));
            ImGui::PopStyleColor();
            // In ImGui a drag source belongs to the last item, so it comes before the missing
            // media's bar adds items of its own.
            draw_drag_source();
            draw_missing_media(size);
        }
        // Has to be asked before EndChild, while the face is still the current window. The flag
        // lets the release count even when an item inside is being held.
        open_menu = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                    ImGui::IsMouseReleased(ImGuiMouseButton_Right);
        ImGui::EndChild();
        // Restores the normal spacing before place_continue_line uses it to place the next tile.
        ImGui::PopStyleVar(2);
    }
    place_pop_selected();
    // The face as one item: its rectangle is the place's box.
    const ImVec2 from = ImGui::GetItemRectMin();
    const ImVec2 to = ImGui::GetItemRectMax();
    // The box is in screen coordinates, and band_test later compares the selection band with it.
    set_bbox(kvn_rect{from.x, from.y, to.x, to.y});
    // The rectangle test alone ignores windows lying on top, so the window must be hovered as
    // well; child windows count because the face is one. A double click takes precedence over the
    // single click's drag handling.
    if (ImGui::IsMouseHoveringRect(from, to) && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
        open_from_click(canvas);
    else if (clicked)
        select_on_drag(canvas);
    draw_drop_choice(canvas);
    // The menu is opened out here and not inside the child window, because OpenPopup and
    // BeginPopup must run at the same ImGui id level to find each other.
    if (open_menu) ImGui::OpenPopup("preload place menu");
    if (ImGui::BeginPopup("preload place menu")) {
        context_menu(canvas, tab, ImGui::IsWindowAppearing());
        ImGui::EndPopup();
    }
    ImGui::PopID();
    place_continue_line(size);
    return clicked;
}

bool kvn_preloadspacebase::draw_list_row(kvn_preloadscanvas& canvas, kvn_preloadtab& tab) {
    ImGui::PushID(get_index());
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    const bool selected = canvas.is_in_selection(kvn_wptr<kvn_preloadspacebase>(this));
    const std::string number = std::to_string(get_index() + 1);
    // The selectable covers the whole row so that a click in any column reaches it, and allowing
    // overlap leaves the control buttons in the third column usable.
    const bool clicked = ImGui::Selectable(number.c_str(), selected,
                                           ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap);
    const ImVec2 from = ImGui::GetItemRectMin();
    const ImVec2 to = ImGui::GetItemRectMax();
    set_bbox(kvn_rect{from.x, from.y, to.x, to.y});
    // This test, the drag source and the row menu refer to the last item, so they stand before the
    // other cells are drawn.
    if (ImGui::IsItemActive()) {
        select_on_drag(canvas);
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_from_click(canvas);
    }
    draw_drag_source();
    if (ImGui::BeginPopupContextItem("preload row menu")) {
        context_menu(canvas, tab, ImGui::IsWindowAppearing());
        ImGui::EndPopup();
    }
    ImGui::TableSetColumnIndex(1);
    ImGui::TextUnformatted(place_utf8(get_name_text()).c_str());
    if (has_media()) {
        // The Action column: the preload's control buttons.
        ImGui::TableSetColumnIndex(2);
        // The button strip is five frame heights wide and one high, 100 by 20 pixels for a frame
        // height of 20.
        const float row = ImGui::GetFrameHeight();
        kvn_preloadclip_panel(*preload, canvas).draw_control_buttons("##row", ImVec2(5.0f * row, row));
    }
    ImGui::TableSetColumnIndex(3);
    ImGui::TextUnformatted(place_utf8(get_length_text()).c_str());
    ImGui::TableSetColumnIndex(4);
    ImGui::TextUnformatted(place_utf8(get_size_text()).c_str());
    ImGui::TableSetColumnIndex(5);
    ImGui::TextUnformatted(place_utf8(media_kind_name(get_media_kind())).c_str());
    ImGui::PopID();
    return clicked;
}

void kvn_preloadspacebase::draw_drop_choice(kvn_preloadscanvas& canvas) {
    // The drop partner can stay set over several drawings, so the pop-up is opened just when it is
    // not open yet.
    if (preload->get_drop_partner() && !ImGui::IsPopupOpen("preload drop")) ImGui::OpenPopup("preload drop");
    if (!ImGui::BeginPopup("preload drop")) return;
    kvn_preloadclip_panel(*preload, canvas).draw_drop_popup();
    ImGui::EndPopup();
}

void kvn_preloadspacebase::context_menu(kvn_preloadscanvas& canvas, kvn_preloadtab& tab, bool opening) {
    const kvn_wptr<kvn_preloadspacebase> self_ref(this);
    // Runs in the menu's first drawing only. A right click outside the selection makes this place
    // the selection, while one inside it keeps the others, so the menu's commands act on all of
    // them.
    if (opening && !canvas.is_in_selection(self_ref)) {
        canvas.clear_selection();
        canvas.toggle_selection(self_ref);
    }
    canvas.properties_clipboard().fill_groups(*preload);
    // Two or more selected places change the label, but this place alone is opened; the others
    // receive its changed values through the multi-edit group when it closes.
    const bool several = canvas.selected_places().size() >= 2;
    if (ImGui::MenuItem(place_utf8(translate(several ? "Edit Multiple" : "Edit") + "##601").c_str())) {
        canvas.close_current();
        open();
        canvas.set_current(self_ref);
    }
    clipboard_menu_items(canvas);
    ImGui::Separator();
    // Exactly one of the next two items is enabled, by the kind of tab, and both send the same
    // request to the tab.
    const bool custom = tab.is_custom();
    if (ImGui::MenuItem(place_utf8(translate("Clear preload") + "##602").c_str(), nullptr, false, !custom))
        tab.request_remove_selected(canvas);
    if (ImGui::MenuItem(place_utf8(translate("Remove preload reference from this tab") + "##603").c_str(), nullptr,
                        false, custom))
        tab.request_remove_selected(canvas);
    ImGui::Separator();
    if (ImGui::MenuItem(place_utf8(translate("Remove gaps from preload") + "##604").c_str(), nullptr, false, !custom)) {
        canvas.remove_gaps();
        canvas.tabs().request_main_tab_refresh();
    }
}

void kvn_preloadspacebase::clipboard_menu_items(kvn_preloadscanvas& canvas) {
    kvn_preload_properties_clipboard& clipboard = canvas.properties_clipboard();
    ImGui::Separator();
    if (ImGui::MenuItem(place_utf8(translate("Copy")).c_str())) clipboard.copy_all(*preload);
    const std::string partial = place_utf8(translate("Copy Partial"));
    if (ImGui::BeginMenu(partial.c_str())) {
        ImGui::Separator();
        bool copy = clipboard.draw_copy_partial_list();
        // The list can ask for the copy itself; the menu item is then not drawn in this pass.
        if (!copy) copy = ImGui::MenuItem(partial.c_str());
        if (copy) {
            clipboard.copy_selected(*preload);
            // The request may come from the list and not from a menu item, which would close its
            // popup by itself.
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndMenu();
    }
    ImGui::Separator();
    // Both results are stored before they are tested, so both items are drawn even when the first
    // one is clicked.
    const bool paste = ImGui::MenuItem(place_utf8(translate("Paste")).c_str(), nullptr, false, clipboard.can_paste());
    const bool paste_partial =
        ImGui::MenuItem(place_utf8(translate("Paste Partial")).c_str(), nullptr, false, clipboard.can_paste_partial());
    if (!paste && !paste_partial) return;
    // Taken once before the loop, so every place of one paste gets the same time.
    const auto time = static_cast<std::int32_t>(kvn_shell::engine_time_ms());
    // Pasting goes to the whole selection, not just to the place whose menu is open, and empty
    // references are skipped.
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas.selected_places())
        if (place) clipboard.paste_into(place->get_preload(), time);
}
