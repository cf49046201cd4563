/*
 * Draws the file browser panel with ImGui and turns what the user does into calls on the core's
 * model, operations and input handling. draw opens the window and draw_view runs the frame: it
 * first brings the item widgets in line with the model, then draws shortcuts, path row, list and
 * pop-ups, and last follows the pointer. A change of folder made while drawing therefore reaches
 * the widgets in a later frame. The Rename, Delete and Edit Path menu items only leave a request
 * flag and popup_path_ for the pop-up code that runs after the list. Keys and the wheel come in
 * through handle_event and act only under its conditions.
 */
#include "browser/kvn_filebrowser.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <wx/intl.h>

#include "browser/kvn_filebrowser_services.h"
#include "browser/kvn_fileinfo_text.h"
#include "browser/kvn_volume_list.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/events/kvn_exclusive_focus.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_widget_payload.h"

namespace {

namespace fs = std::filesystem;

const ImVec4 filebrowser_background(0.15f, 0.15f, 0.15f, 1.0f);
const ImVec4 selected_colour(0.3f, 0.0f, 0.0f, 1.0f);
constexpr float panel_grey = 0.45f;
constexpr const char* glyph_folder = "\xEF\x81\xBB";                   // U+F07B
constexpr const char* glyph_audio = "\xEF\x87\x87";                    // U+F1C7
constexpr const char* glyph_video = "\xEF\x87\x88";                    // U+F1C8
constexpr const char* glyph_back = "\xEF\x81\xA0";                     // U+F060
constexpr const char* glyph_forward = "\xEF\x81\xA1";                  // U+F061
constexpr const char* glyph_reload = "\xEF\x83\xA2";                   // U+F0E2
constexpr const char* glyph_home = "\xEF\x80\x95";                     // U+F015
constexpr const char* glyph_new_folder = "\xEF\x81\xBB \xEF\x81\xA7";  // U+F07B, U+F067
constexpr int escape_key = 27;

ImVec4 row_colour(bool selected, std::size_t index) {
    if (selected) return selected_colour;
    // Rows alternate between two greys, 0.45 x 0.65 = 0.2925 for even and 0.45 x 0.7 = 0.315 for
    // odd indices.
    const float grey = panel_grey * (index % 2 == 0 ? 0.65f : 0.7f);
    return ImVec4(grey, grey, grey, 1.0f);
}

// The steady clock never jumps with the time of day, so differences between two readings are
// usable as hover times.
double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Drops blanks while typing or pasting a path.
int drop_blanks(ImGuiInputTextCallbackData* data) {
    const ImWchar c = data->EventChar;
    // For ImGui's character filter a return of 1 discards the character. 0x3000 is the full-width
    // (ideographic) space.
    return c == ' ' || c == '\t' || c == 0x3000 ? 1 : 0;
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing in
// the middle of a frame.
bool panel_is_regular_file(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string panel_extension_of(const std::string& path) {
    const std::string name = filebrowser_file_name(path);
    const std::size_t dot = name.find_last_of('.');
    // "a.kvn" gives "kvn"; a name without a dot, or with its last dot in front as in ".kvn", gives
    // an empty text. The case is kept.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Widened to pointer size first, as a GLuint is narrower than a pointer on 64-bit platforms.
ImTextureID texture_id(GLuint texture) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)); }

}  // namespace

kvn_filebrowser::kvn_filebrowser(kvn_config& config, kvn_filebrowser_services& services,
                                 const std::string& record_folder)
    : config_(config),
      services_(services),
      core_(config, record_folder),
      drops_(core_.model(), core_.operations(), *this) {
    // self() is used only when a strong reference already exists. Otherwise the name is set with
    // an empty pointer, and bind_window can set it again with the panel itself.
    set_window_name(translate("File Browser"), strong_count() > 0 ? self() : kvn_wptr<kvn_widget>());
}

void kvn_filebrowser::bind_window() { set_window_name(translate("File Browser"), self()); }

// The items go first, while the other members of the panel, their owner, still exist.
kvn_filebrowser::~kvn_filebrowser() {
    items_.clear();
    shortcut_items_.clear();
}

bool kvn_filebrowser::add_live_clip(const std::string& path, bool on_track) {
    return services_.add_live_clip(path, on_track);
}

void kvn_filebrowser::hand_paths(const std::set<std::string>& paths) {
    // drop_target_ is set only for the length of drop_selection_on; paths that arrive at another
    // time are ignored.
    if (drop_target_ == nullptr) return;
    std::set<wxString> names;
    for (const std::string& path : paths) names.insert(wxString::FromUTF8(path));
    drop_target_->drop_files(names);
}

bool kvn_filebrowser::ask_yes_no(const std::string& question, const std::string& title) {
    return services_.ask_yes_no(question, title);
}

bool kvn_filebrowser::drop_selection_on(const kvn_wptr<kvn_widget>& target) {
    // A drop of the panel on itself is refused, as is one on nothing.
    if (!target || target.target() == this) return false;
    // A raw pointer is enough, because the caller's target outlives the call below, and it is
    // cleared before returning. hand_paths reads it if the drop hands its paths to this panel.
    drop_target_ = target.target();
    const bool taken = drops_.drop_selection(target->get_type_id());
    drop_target_ = nullptr;
    return taken;
}

bool kvn_filebrowser::drop_paths_on_folder(const std::string& folder, const std::set<std::string>& paths) {
    return drops_.drop_on_folder(folder, paths);
}

void kvn_filebrowser::draw() {
    // Outside the layout (no sizer yet) the panel is not drawn: a plain
    // window would lie over the canvas.
    if (sizer == nullptr) return;
    // Cleared here and set at the end of draw_view, so it stays false when the window does not run
    // the view in this frame.
    view_drawn_ = false;
    draw_in_window(ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse, filebrowser_background,
                   [this] { draw_view(); });
    // A hidden panel (another tab shown) is left by the pointer.
    if (!view_drawn_ && pointer_over_) {
        // The hover state is reset before the event goes out, so get_hover_time already answers 0
        // while the leave is handled.
        pointer_over_ = false;
        hover_start_ms_ = 0;
        handle_mouseevent(t_widget_mouse_event{0, 0, kvn_mouse_kind::leave, -1});
    }
}

void kvn_filebrowser::sync_items() {
    // The change counter catches a new folder of the same size; the count catches entries that
    // came or went without the counter moving.
    if (synced_folder_changes_ == core_.folder_changes() && items_.size() == core_.model().entries().size()) return;
    synced_folder_changes_ = core_.folder_changes();
    // Back to where the folder was left (its top when not seen before).
    scroll_to(static_cast<float>(core_.model().scroll()));
    items_.clear();
    for (const kvn_filebrowser_model::entry& entry : core_.model().entries()) {
        auto item = std::make_unique<kvn_filebrowseritem>(item_owner(), false);
        item->set_path(entry.path, entry.parent);
        items_.push_back(std::move(item));
    }
}

void kvn_filebrowser::sync_shortcuts() {
    const std::vector<std::string>& paths = core_.model().shortcuts();
    bool same = paths.size() == shortcut_items_.size();
    // Paths are compared in order, so a changed, moved, added or removed shortcut rebuilds the
    // widgets and an unchanged list keeps them. With different sizes the loop does not run, which
    // keeps the index within both lists.
    for (std::size_t i = 0; same && i < paths.size(); ++i) same = shortcut_items_[i]->get_path() == paths[i];
    if (same) return;
    shortcut_items_.clear();
    for (const std::string& path : paths) {
        auto item = std::make_unique<kvn_filebrowseritem>(item_owner(), true);
        item->set_path(path, false);
        shortcut_items_.push_back(std::move(item));
    }
}

void kvn_filebrowser::draw_view() {
    // Called before any child window begins, since it reads the position and size of ImGui's
    // current window.
    follow_window();
    // Entries change only here, between frames: an entry's own actions
    // (a double click, a drop) never destroy it while it draws.
    sync_items();
    sync_shortcuts();
    draw_shortcuts();
    ImGui::Dummy(ImVec2(0.0f, ImGui::GetStyle().ItemSpacing.y));
    draw_path_row();
    draw_list();
    // The pop-ups come after the list and outside its rows: a request from a row's menu opens in
    // the same frame, and the pop-up's ID does not depend on the row's ID scope.
    draw_rename_popup();
    draw_delete_popup();
    draw_edit_shortcut_popup();
    draw_drag_preview_window();
    follow_pointer();
    // Reached only when the whole view was drawn; draw takes a false here as the panel being
    // hidden.
    view_drawn_ = true;
}

void kvn_filebrowser::draw_shortcuts() {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.WindowPadding.x, 0.0f));
    for (std::size_t i = 0; i < shortcut_items_.size(); ++i) {
        // A copy of the path, used by the click and the menu below, both of which may change the
        // model.
        const std::string path = shortcut_items_[i]->get_path();
        // A path without a file name part would give an empty label, so the item's own shown name
        // stands in.
        const std::string label = path.empty() || filebrowser_file_name(path).empty()
                                      ? shortcut_items_[i]->get_shown_name()
                                      : filebrowser_file_name(path);
        // The index keeps the IDs apart when two shortcuts have the same label, and gives each row
        // its own pop-up although the pop-up's name is the same for all.
        ImGui::PushID(static_cast<int>(i));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, row_colour(core_.model().is_selected(path), i));
        const std::string child = "filebrowsershortcut_" + std::to_string(i);
        ImGui::BeginChild(child.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight()), false,
                          ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                              ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);
        ImGui::SetCursorPos(ImVec2(0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
        ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
        const bool pressed = ImGui::Button(label.c_str(), ImGui::GetWindowSize());
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor(2);
        // Anything that is not a regular file is handed on as a folder, so a path that cannot be
        // checked also gets there; a shortcut to a file does nothing.
        if (pressed && !panel_is_regular_file(path)) core_.read_directory(path);
        // The pop-up attaches to the last item, so this has to follow the button with no other
        // item between.
        draw_shortcut_popup(i, path);
        ImGui::EndChild();
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::PopStyleVar(2);
}

void kvn_filebrowser::draw_path_row() {
    kvn_filebrowser_model& model = core_.model();
    char buffer[2048] = {};
    // The field shows the typed text while it is being edited, and the model's path otherwise.
    // Without path_text_ the model's path would overwrite half-typed input.
    const std::string& current = path_text_.empty() ? model.current_path() : path_text_;
    // Copies at most 2047 bytes into the zeroed buffer, so the text always ends in a null; a
    // longer path is cut.
    std::strncpy(buffer, current.c_str(), sizeof buffer - 1);
    ImGui::SetNextItemWidth(-1.0f);
    if (ImGui::InputText("##Filebrowser_Directory", buffer, sizeof buffer, ImGuiInputTextFlags_CallbackCharFilter,
                         drop_blanks)) {
        // InputText returns true on each edit, so the folder is read while typing, not only on
        // Enter.
        path_text_ = buffer;
        core_.read_directory(path_text_);
    }
    // Once the field is left the typed text is dropped, and the row follows the model again, for
    // example after a click on a folder.
    if (!ImGui::IsItemActive()) path_text_.clear();

    const ImGuiStyle& style = ImGui::GetStyle();
    const float glyph = ImGui::CalcTextSize(glyph_reload).x;
    float slider_value = static_cast<float>(model.detail_value());
    // The slider gets what is left of the row after four buttons, each a glyph wide plus its frame
    // padding on both sides, and the gaps. The reload glyph's width stands for all four.
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 4.0f * (glyph + 2.0f * style.FramePadding.x) -
                            6.0f * style.ItemSpacing.x - 1.0f);
    if (ImGui::SliderFloat("##detail_slider", &slider_value, 0.0f, 1.0f, ""))
        model.set_detail_value(static_cast<double>(slider_value));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x * 0.5f, style.ItemSpacing.y));
    ImGui::SameLine();
    if (ImGui::Button(glyph_back)) model.go_back();
    ImGui::SameLine();
    if (ImGui::Button(glyph_forward)) model.go_forward();
    ImGui::SameLine();
    if (ImGui::Button(glyph_reload)) model.refresh();
    ImGui::SameLine();
    // Read once, so that the click and the tooltip agree on whether Ctrl is held.
    const bool ctrl = ImGui::GetIO().KeyCtrl;
    if (ImGui::Button(glyph_home)) core_.go_home(ctrl);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", ctrl ? wxGetTranslation("Set as home directory").utf8_str().data() : "Home");
    ImGui::PopStyleVar();
}

void kvn_filebrowser::draw_list() {
    // The entries as made at the frame's start: a folder change within the
    // frame shows from the next one on.
    std::size_t first = 0;
    // The parent entry is drawn above the child window and so does not scroll away. It keeps index
    // 0, and the other rows start at 1, so that row indices still match the model's cursor.
    if (!items_.empty() && items_[0]->is_parent()) {
        first = 1;
        if (!items_[0]->get_path().empty()) draw_entry(0, *items_[0]);
    }
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ImGui::GetStyle().WindowPadding.x, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // The panel scrolls the list itself (the wheel reaches its mouse receiver).
    if (ImGui::BeginChild("file_browser_list", ImVec2(0.0f, 0.0f), true, ImGuiWindowFlags_NoScrollWithMouse)) {
        for (std::size_t j = first; j < items_.size(); ++j)
            if (!items_[j]->get_path().empty()) draw_entry(j, *items_[j]);
        const ImVec2 rest = ImGui::GetContentRegionAvail();
        // The empty area below the rows becomes an item of its own. ImGui does not accept an
        // invisible button of zero size, hence the test.
        if (rest.x > 0.0f && rest.y > 0.0f) ImGui::InvisibleButton("##preloads_canvas", rest);
        // Has to run inside the child, whose scroll range and scrollbar it reads as those of the
        // current window.
        follow_scroll();
        if (ImGui::BeginPopupContextWindow("filebrowser bg popup", ImGuiPopupFlags_MouseButtonRight)) {
            draw_background_popup();
            ImGui::EndPopup();
        }
    }
    // ImGui wants EndChild whatever BeginChild returned, so it stands outside the condition.
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

void kvn_filebrowser::draw_entry(std::size_t index, kvn_filebrowseritem& item) {
    kvn_filebrowser_model& model = core_.model();
    const int level = model.detail_level();
    const int lines = level == 0 ? 1 : level == 1 ? 2 : 3;
    const float padding = level == 0 ? 0.0f : level == 1 ? 4.0f : 10.0f;
    // With a frame height of 20 a file row is 20, 2 x 20 + 8 = 48 or 3 x 20 + 20 = 80 high at
    // levels 0, 1 and 2. A folder shows less and gets 20, 24 or 32, and no row falls below one
    // frame height.
    float height = static_cast<float>(lines) * ImGui::GetFrameHeight() + 2.0f * padding;
    if (item.is_directory()) height *= level == 1 ? 0.5f : level == 2 ? 0.4f : 1.0f;
    height = std::max(height, ImGui::GetFrameHeight());
    const bool selected = model.is_selected(item.get_path());
    const bool at_cursor = static_cast<std::int32_t>(index) == model.cursor();

    ImGui::PushID(static_cast<int>(index));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, row_colour(selected, index));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, at_cursor ? 1.0f : 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const std::string child = "filebrowseritem_" + std::to_string(index);
    ImGui::BeginChild(child.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, height), at_cursor,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse);
    // The background button moves the cursor past itself; going back to this point lays the
    // content over it.
    const ImVec2 origin = ImGui::GetCursorPos();
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1.0f, 1.0f, 1.0f, 0.1f));
    const bool clicked = ImGui::InvisibleButton("##background_button", ImGui::GetContentRegionAvail());
    // These queries refer to the last item, so they are read before anything else is drawn in the
    // row.
    const bool held = ImGui::IsItemActive();
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopStyleColor(2);
    // Drag source and target also attach to the last item, here the background button, which makes
    // the whole row draggable.
    draw_entry_drag_drop(item);
    ImGui::SetCursorPos(origin);
    item.update_fileinfo();
    draw_entry_content(item, height);
    draw_entry_popup(item);
    ImGui::EndChild();
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    // The child's ID is computed in the row's ID scope and after EndChild, so each row has its own
    // ID for the hover timer.
    draw_entry_tooltip(item, ImGui::GetID(child.c_str()), hovered);

    // The parent entry can take the cursor but is not selected by a click.
    if (clicked) {
        if (!item.is_parent() &&
            !(ImGui::IsMouseDragging(ImGuiMouseButton_Left, 1.0f) && model.is_selected(item.get_path())))
            model.select(item.get_path(), {ImGui::GetIO().KeyCtrl, ImGui::GetIO().KeyShift});
        model.set_cursor(static_cast<std::int32_t>(index));
    }
    // Fires on the second press, while the button is held and not yet released. The item stays
    // valid if this changes the folder, because items_ is rebuilt only in sync_items.
    if (held && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open_entry(item);
    ImGui::PopID();
}

void kvn_filebrowser::draw_entry_drag_drop(kvn_filebrowseritem& item) {
    kvn_filebrowser_model& model = core_.model();
    // ImGui's own preview is turned off, since draw_drag_preview_window draws one for the dragged
    // item.
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        // Dragging an unselected row selects it first, without modifiers; dragging a selected one
        // takes the selection along as it is.
        if (!model.is_selected(item.get_path())) model.select(item.get_path(), {});
        set_widget_payload(&item);
        ImGui::EndDragDropSource();
    }
    // Only folders take drops. EndDragDropTarget may be called only after BeginDragDropTarget
    // returned true, so both cases leave here.
    if (!item.is_directory() || !ImGui::BeginDragDropTarget()) return;
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kvn_widget_payload_type)) {
        // The dragged widget does the work and is told the folder it landed on; a payload whose
        // widget is empty is ignored.
        if (const kvn_wptr<kvn_widget> source = widget_from_payload(*payload))
            source->dropped_on(kvn_wptr<kvn_widget>(&item), 0);
    }
    ImGui::EndDragDropTarget();
}

void kvn_filebrowser::draw_entry_tooltip(const kvn_filebrowseritem& item, ImGuiID id, bool hovered) {
    // Asked on every frame and before the early return, so the timer also hears of the frames in
    // which the row is not hovered.
    const double hover_ms = hover_timer_.hovered_for(id, hovered, now_ms());
    const kvn_fileinfo& record = item.get_record();
    // The tooltip waits for more than half a second. Level 2 needs none, as its rows have room for
    // details and picture themselves.
    if (!hovered || hover_ms <= 500.0 || core_.model().detail_level() >= 2 || item.is_directory() || !record.valid)
        return;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(filebrowser_file_name(item.get_path()).c_str());
    if (item.get_thumbnail_texture() != 0 && record.width > 0 && record.height > 0) {
        // The longer side is 64 pixels at first, 128 after two seconds and 256 after four.
        const float side = 64.0f * (hover_ms > 4000.0 ? 4.0f : hover_ms > 2000.0 ? 2.0f : 1.0f);
        const float ratio = static_cast<float>(record.width) / static_cast<float>(record.height);
        // The longer side of the picture gets the full length: 1920 x 1080 has a ratio of 1.78 and
        // is drawn 64 x 36 at first. The test for a positive height above keeps the division
        // valid.
        const ImVec2 size = ratio >= 1.0f ? ImVec2(side, side / ratio) : ImVec2(side * ratio, side);
        // The vertical texture coordinate runs from 1 to 0, which turns over a picture whose rows
        // are stored bottom up, as OpenGL counts them.
        ImGui::Image(texture_id(item.get_thumbnail_texture()), size, ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
    }
    ImGui::EndTooltip();
}

void kvn_filebrowser::open_entry(const kvn_filebrowseritem& item) {
    if (item.is_parent()) {
        core_.model().go_up();
        return;
    }
    // A folder is opened in place. Of the files only those with the extension "kvn", in lower
    // case, are loaded; a double click on another file does nothing.
    if (filebrowser_is_folder(item.get_path())) {
        core_.read_directory(item.get_path());
    } else if (panel_extension_of(item.get_path()) == "kvn") {
        services_.load_show(item.get_path());
    }
}

void kvn_filebrowser::draw_entry_content(kvn_filebrowseritem& item, float height) {
    const int level = core_.model().detail_level();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float padding = level == 0 ? 0.0f : level == 1 ? 4.0f : 10.0f;
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const kvn_fileinfo& record = item.get_record();
    // Decided by the record's size and not by the texture, so the space is reserved and the text
    // does not shift once the thumbnail is there.
    const bool picture = level == 2 && record.valid && record.width > 0 && record.height > 0;
    const float thumb_height = height - 2.0f * padding;
    // The thumbnail has a fixed 1.4 to 1 box: a row of 80 with padding 10 gives 60 high and 84
    // wide.
    const float thumb_width = picture ? 1.4f * thumb_height : 0.0f;
    const float clip_width = picture ? region.x - thumb_width - 2.0f * style.WindowPadding.x
                                     : region.x - 1.5f * ImGui::CalcTextSize(glyph_folder).x;
    ImGui::SetCursorPos(ImVec2(style.WindowPadding.x, padding));
    const ImVec2 text_start = ImGui::GetCursorScreenPos();
    // Keeps a long name from running under the picture or icon. Clip rectangles are in screen
    // coordinates, hence text_start, and the width stays at least 1 in a very narrow panel.
    ImGui::PushClipRect(text_start, ImVec2(text_start.x + std::max(clip_width, 1.0f), text_start.y + height), true);
    ImGui::TextUnformatted(item.get_shown_name().c_str());
    if (record.valid && level == 1) {
        // A new line starts at the child's left edge, as it was begun without padding, so the
        // indent is set again for each line.
        ImGui::SetCursorPosX(style.WindowPadding.x);
        ImGui::TextUnformatted((item.get_size_text() + "  " + item.get_details()).c_str());
    } else if (record.valid && level == 2) {
        ImGui::SetCursorPosX(style.WindowPadding.x);
        ImGui::TextUnformatted(item.get_details().c_str());
        ImGui::SetCursorPosX(style.WindowPadding.x);
        ImGui::TextUnformatted(item.get_size_text().c_str());
    }
    ImGui::PopClipRect();
    if (picture && item.get_thumbnail_texture() != 0) {
        ImGui::SetCursorPos(ImVec2(region.x - thumb_width - style.WindowPadding.x, padding));
        ImGui::Image(texture_id(item.get_thumbnail_texture()), ImVec2(thumb_width, thumb_height), ImVec2(0.0f, 1.0f),
                     ImVec2(1.0f, 0.0f));
        // A row with its picture shown gets no icon.
        return;
    }
    // A sound codec without a video codec means a pure sound file; a file with neither is not
    // counted as one.
    const bool audio_only = !record.audio_codec.empty() && record.video_codec.empty();
    const char* icon = nullptr;
    if (item.is_directory()) {
        icon = glyph_folder;
    } else if (record.valid && (level < 2 || audio_only)) {
        // The top level marks only sound files; the others show their picture.
        icon = audio_only ? glyph_audio : glyph_video;
    }
    if (icon != nullptr) {
        const ImVec2 glyph = ImGui::CalcTextSize(icon);
        ImGui::SetCursorPos(ImVec2(region.x - glyph.x, height - glyph.y));
        ImGui::TextUnformatted(icon);
    }
}

void kvn_filebrowser::draw_entry_popup(const kvn_filebrowseritem& item) {
    // The reference holds through the whole menu, because the item widgets are not rebuilt while
    // the list is drawn.
    const std::string& path = item.get_path();
    if (!ImGui::BeginPopupContextWindow("filebrowser item popup", ImGuiPopupFlags_MouseButtonRight)) return;
    kvn_filebrowser_model& model = core_.model();
    if (ImGui::MenuItem((translate("Cut") + "##cut").utf8_str())) {
        // The commands work on the selection. A right click on an unselected entry therefore
        // selects it alone, while one on a selected entry keeps the others in.
        if (!model.is_selected(path)) model.select(path, {});
        model.cut_selection();
    }
    if (ImGui::MenuItem((translate("Copy") + "##copy").utf8_str())) {
        if (!model.is_selected(path)) model.select(path, {});
        model.copy_selection();
    }
    // A folder that is itself on the clipboard cannot be pasted into; on a file, pasting only
    // needs a clipboard that is not empty.
    const bool can_paste =
        !model.clipboard().empty() && (panel_is_regular_file(path) || model.clipboard().count(path) == 0);
    if (ImGui::MenuItem((translate("Paste") + "##paste").utf8_str(), nullptr, false, can_paste))
        core_.operations().paste(path);
    ImGui::Separator();
    if (ImGui::MenuItem((translate("Rename") + "##rename").utf8_str())) {
        if (!model.is_selected(path)) model.select(path, {});
        // Only noted here: opened inside this menu, the pop-up would belong to the menu's ID scope
        // and not be found by draw_rename_popup.
        popup_path_ = path;
        rename_requested_ = true;
    }
    if (ImGui::MenuItem((translate("Delete") + "##delete").utf8_str())) {
        if (!model.is_selected(path)) model.select(path, {});
        popup_path_ = path;
        delete_requested_ = true;
    }
    if (filebrowser_is_folder(path)) {
        ImGui::Separator();
        if (ImGui::MenuItem((translate("Add to shortcuts") + "##addshortcut").utf8_str())) model.add_shortcut(path);
        if (ImGui::MenuItem((translate("Open in explorer") + "##explorer").utf8_str())) services_.open_folder(path);
    }
    ImGui::EndPopup();
}

void kvn_filebrowser::draw_shortcut_popup(std::size_t index, const std::string& path) {
    if (!ImGui::BeginPopupContextItem("filebrowser item popup")) return;
    kvn_filebrowser_model& model = core_.model();
    if (!path.empty() && ImGui::MenuItem((translate("Edit Path") + "##editpath").utf8_str())) {
        // The index says which shortcut the edit replaces, as the pop-up is drawn outside the loop
        // over the shortcuts.
        edited_shortcut_ = index;
        popup_path_ = path;
        edit_shortcut_requested_ = true;
    }
    // The last shortcut cannot be removed, since this menu, the place to add new ones, opens only
    // on a shortcut.
    if (model.shortcuts().size() > 1 && ImGui::MenuItem((translate("Remove") + "##remove").utf8_str()))
        model.remove_shortcut(path);
    if (ImGui::BeginMenu((translate("Add Shortcut") + "##addshortcut").utf8_str())) {
        if (ImGui::MenuItem("Home")) model.add_shortcut(kvn_filebrowser_core::home_folder());
        if (ImGui::BeginMenu("Drives")) {
            // The volumes are read while the submenu is open, in each of its frames, so a drive
            // that appears meanwhile is listed.
            for (const std::string& place : kvn_volume_list::read())
                if (ImGui::MenuItem(place.c_str())) model.add_shortcut(place);
            ImGui::EndMenu();
        }
        ImGui::EndMenu();
    }
    ImGui::EndPopup();
}

void kvn_filebrowser::draw_background_popup() {
    kvn_filebrowser_model& model = core_.model();
    ImGui::Separator();
    if (ImGui::MenuItem((translate("Paste") + "##362").utf8_str(), nullptr, false, !model.clipboard().empty()))
        core_.operations().paste("");
    ImGui::Separator();
    ImGui::TextUnformatted("Create Directory");
    ImGui::SetNextItemWidth(120.0f);
    // The buffer is a member because ImGui hands the text back each frame; a local one would lose
    // what was typed.
    ImGui::InputText("##input text", new_folder_name_, sizeof new_folder_name_);
    ImGui::SameLine();
    if (ImGui::Button(glyph_new_folder)) {
        core_.operations().create_directory(new_folder_name_);
        ImGui::CloseCurrentPopup();
    }
    ImGui::Separator();
}

void kvn_filebrowser::draw_rename_popup() {
    static constexpr const char* id = "Rename files";
    char* const text = popup_text_.data();
    const std::size_t text_size = popup_text_.size();
    if (rename_requested_) {
        // The request is used up at once. Opening the pop-up again in every frame would refill the
        // text and undo the typing.
        rename_requested_ = false;
        const std::string name = filebrowser_is_folder(popup_path_) ? filebrowser_file_name(popup_path_)
                                                                    : filebrowser_name_part(popup_path_);
        popup_text_.fill('\0');
        // The buffer was just zeroed and its last byte is never written, so the name ends in a
        // null even when it is cut.
        std::strncpy(text, name.c_str(), text_size - 1);
        ImGui::OpenPopup(id);
        // Centres the pop-up only in the frame it appears, so it can be moved afterwards.
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (!ImGui::BeginPopup(id)) return;
    kvn_filebrowser_model& model = core_.model();
    const char* prompt = filebrowser_is_folder(popup_path_) ? "Enter new directory name"
                         : model.selection().size() > 1
                             ? "Enter name template for multi-rename\n\nName_000.ext -> Name_000.ext, Name_001.ext .."
                             : "Enter new file name";
    ImGui::TextUnformatted(translate(prompt).utf8_str());
    // The focus goes to the next item, the text field, and only once; asked for in each frame it
    // could not be moved to Cancel.
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    // With this flag the call is true on Enter only, so the files are not renamed at each
    // keystroke.
    if (ImGui::InputText("##Rename_tab", text, text_size,
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        core_.operations().rename_selection(text);
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button((translate("Cancel") + "##1148").utf8_str())) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void kvn_filebrowser::draw_delete_popup() {
    static constexpr const char* id = "Delete files";
    if (delete_requested_) {
        delete_requested_ = false;
        ImGui::OpenPopup(id);
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    using question = kvn_filebrowser_operations::delete_question;
    // Classified anew in each frame the pop-up is open, so the text follows the selection. For an
    // answer other than the two below only Cancel is offered.
    const question asked = core_.operations().classify_selection();
    if (asked == question::ask_delete) {
        ImGui::TextUnformatted(translate("Delete selected files and directories?").utf8_str());
        // Takes half the width; Cancel then fills what remains, either beside this button or on a
        // line of its own.
        if (ImGui::Button((translate("Delete") + "##978").utf8_str(),
                          ImVec2(ImGui::GetContentRegionAvail().x * 0.5f, 0.0f))) {
            core_.operations().delete_selection();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
    } else if (asked == question::only_non_empty_folders) {
        ImGui::TextUnformatted(translate("Cannot delete non-empty directories").utf8_str());
    }
    if (ImGui::Button((translate("Cancel") + "##993").utf8_str(), ImVec2(ImGui::GetContentRegionAvail().x, 0.0f)))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void kvn_filebrowser::draw_edit_shortcut_popup() {
    static constexpr const char* id = "Edit path for shortcut";
    char* const text = popup_text_.data();
    const std::size_t text_size = popup_text_.size();
    if (edit_shortcut_requested_) {
        edit_shortcut_requested_ = false;
        // The rename pop-up uses the same buffer, so it is filled afresh on each opening.
        popup_text_.fill('\0');
        std::strncpy(text, filebrowser_name_part(popup_path_).c_str(), text_size - 1);
        ImGui::OpenPopup(id);
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::TextUnformatted(translate("Edit path for shortcut").utf8_str());
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    if (ImGui::InputText("##Edit_shortcut", text, text_size,
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        core_.model().set_shortcut(edited_shortcut_, text);
        ImGui::CloseCurrentPopup();
    }
    if (ImGui::Button(translate("Cancel").utf8_str())) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void kvn_filebrowser::draw_drag_preview_window() {
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    if (payload == nullptr || !payload->IsDataType(kvn_widget_payload_type)) return;
    const kvn_wptr<kvn_widget> source = widget_from_payload(*payload);
    // A drag can come from another widget with the same payload type, so the source is looked up
    // among the list's own items. Without a match nothing is drawn.
    for (const std::unique_ptr<kvn_filebrowseritem>& item : items_)
        if (item.get() == source.target()) item->draw_drag_preview();
}

void kvn_filebrowser::follow_window() {
    const ImVec2 corner = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // ImGui's pixels; only the right edge is compared with the remembered one.
    bbox.x1 = corner.x;
    bbox.x2 = corner.x + size.x;
    // ImGui's y grows downward, so y1 holds the panel's lower edge and y2 its upper one.
    bbox.y1 = corner.y + size.y;
    bbox.y2 = corner.y;
}

void kvn_filebrowser::follow_scroll() {
    ImGuiWindow* list = ImGui::GetCurrentWindow();
    const float range = ImGui::GetScrollMaxY();
    // When everything fits, the range is 0: there is nothing to scroll, and the division below is
    // avoided.
    if (range > 0.0f) {
        // While the user drags ImGui's scrollbar it sets the panel's value; at other times the
        // panel's position sets ImGui's. Without this split the line below would pull the bar back
        // during the drag.
        if (ImGui::GetActiveID() == ImGui::GetWindowScrollbarID(list, ImGuiAxis_Y)) {
            // The panel's value is 1 at the top and 0 at the end: with a range of 400 and 100
            // scrolled it becomes 0.75.
            scrollbar.setValue(1.0f - ImGui::GetScrollY() / range);
        } else {
            ImGui::SetScrollY(get_scroll_position() * range);
        }
    }
    core_.model().set_scroll(static_cast<double>(get_scroll_position()));
}

void kvn_filebrowser::follow_pointer() {
    // Child windows count as the panel, and an item held with the mouse does not end the hover, so
    // pressing or dragging a row is not taken for leaving.
    const bool over =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    // Events go out only when the state changes, not once per frame.
    if (over == pointer_over_) return;
    pointer_over_ = over;
    hover_start_ms_ = over ? kvn_shell::engine_time_ms() : 0;
    handle_mouseevent(t_widget_mouse_event{0, 0, over ? kvn_mouse_kind::hover : kvn_mouse_kind::leave, -1});
}

std::int64_t kvn_filebrowser::get_hover_time() {
    if (!pointer_over_) return 0;
    // At least 1 while the pointer is over the panel, even in the first millisecond, since the
    // wheel handling takes 0 as not hovered.
    return std::max<std::int64_t>(1, kvn_shell::engine_time_ms() - hover_start_ms_);
}

void kvn_filebrowser::set_pointer_focus(bool on) {
    // The two references pick the panel's mouse and key receiver bases, so both are switched
    // together.
    mouse_receiver& mouse = *this;
    key_receiver& keys = *this;
    set_exclusive_focus(mouse, keys, on);
}

void kvn_filebrowser::handle_mouseevent(const t_widget_mouse_event& event) {
    kvn_panel::handle_mouseevent(event);
    if (event.kind == kvn_mouse_kind::hover) {
        set_pointer_focus(true);
    } else if (event.kind == kvn_mouse_kind::leave || event.kind == kvn_mouse_kind::other_pressed) {
        set_pointer_focus(false);
    }
}

void kvn_filebrowser::receive_notification(const t_widget_notification& notification) {
    kvn_panel::receive_notification(notification);
    const auto kind = static_cast<int>(notification.kind);
    // Unlike handle_mouseevent this also takes the focus on a press or release, so a click in the
    // panel wins it back after a press elsewhere took it away.
    if (kind == kvn_mouse_kind::hover || kind == kvn_mouse_kind::press || kind == kvn_mouse_kind::release) {
        set_pointer_focus(true);
    } else if (kind == kvn_mouse_kind::other_pressed) {
        set_pointer_focus(false);
    }
}

t_eventreceiver_event_result kvn_filebrowser::handle_event(kvn_wxkeyevent event) {
    // Keys act while the right edge is not the remembered one, and never
    // while a text field (the path field, a pop-up's) is typed into.
    if (event.key_kind != kvn_wxkeyevent::character || is_initial_width() ||
        (ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput))
        return t_eventreceiver_event_result::event_consumed;
    // Escape is handled here and does not reach the core. Keys that are ignored above count as
    // consumed too.
    if (event.GetKeyCode() == escape_key) {
        restore_initial_width();
    } else {
        core_.input().handle_char(event.GetKeyCode(), {event.ControlDown(), event.ShiftDown()});
    }
    return t_eventreceiver_event_result::event_consumed;
}

t_eventreceiver_event_result kvn_filebrowser::handle_event(wxMouseEvent event) {
    const int rotation = event.GetWheelRotation();
    // Mouse events without wheel movement arrive here as well and are left to others, as is the
    // wheel when the pointer is elsewhere or the panel has its initial width.
    if (rotation == 0 || get_hover_time() == 0 || is_initial_width())
        return t_eventreceiver_event_result::event_not_consumed;
    const double step = core_.input().handle_wheel(rotation, event.ControlDown(), is_mousewheel_reversed(config_));
    // The wheel may yield no scroll step; the position then stays, but the event is still
    // consumed.
    if (step != 0.0) scroll_to(get_scroll_position() + static_cast<float>(step));
    return t_eventreceiver_event_result::event_consumed;
}
