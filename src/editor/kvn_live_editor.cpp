#include "editor/kvn_live_editor.h"

#include <imgui.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>

#include <wx/intl.h>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "editor/kvn_editor.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "imgui/items/kvn_imgui_zoom_scope.h"
#include "media/cache/kvn_globalmediacache.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget_kind.h"

namespace {

const ImVec4 live_editor_window_background(0.15f, 0.15f, 0.15f, 1.0f);
const ImVec4 live_editor_child_background(0.25f, 0.25f, 0.25f, 1.0f);
constexpr ImGuiWindowFlags live_editor_window_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// A clip's canvas place as the clip keeps it: x in the low half, y in the
// high half.
std::uint64_t live_editor_packed_place(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
}

// A translated menu label with its own ImGui id.
std::string live_editor_menu_label(const char* text, int id) {
    return std::string(wxGetTranslation(text).utf8_str()) + "##" + std::to_string(id);
}

}  // namespace

kvn_live_editor::kvn_live_editor(kvn_clip_services& clip_services, kvn_editor& owner)
    : services(clip_services), editor(owner) {
    editor.add_imgui_sizer_member(*this, panel_id, panel_share);
    set_window_name(wxGetTranslation("Live Editor"), kvn_wptr<kvn_widget>(&editor));
    editor.set_tab_content(kvn_editor::live_editor_tab, this);
}

kvn_live_editor::~kvn_live_editor() {
    editor.set_tab_content(kvn_editor::live_editor_tab, nullptr);
    remove_all_clips();
}

void kvn_live_editor::remove_all_clips() {
    while (!clips.empty()) {
        const kvn_wptr<kvn_clip> last = clips.back();
        const std::size_t before = clips.size();
        if (last) remove_clip(last);
        // A clip deleted by other means, or one that stays, leaves the list
        // here, so the loop ends.
        if (clips.size() == before) clips.pop_back();
    }
}

// ---- drawing ----------------------------------------------------------------

void kvn_live_editor::draw_tab(const kvn_rect&) { draw(); }

void kvn_live_editor::draw() {
    draw_in_window(live_editor_window_flags, live_editor_window_background, [this] {
        // Mouse and drops over the window reach the editor.
        imgui_bind_current_window(editor);
        draw_content();
    });
}

void kvn_live_editor::draw_content() {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, live_editor_child_background);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, live_editor_window_background);
    centre_origin_on_appearing();
    run_canvas();
    draw_context_menu();
    {
        // The clips' items grow and shrink with the canvas.
        const kvn_imgui_zoom_scope zoomed(canvas.get_zoom());
        draw_clips();
    }
    ImGui::PopStyleColor(2);
}

void kvn_live_editor::centre_origin_on_appearing() {
    if (!ImGui::IsWindowAppearing()) return;
    const kvn_rect rect = editor.get_screen_rect_flipped();
    // An editor not laid out yet has no middle to start from.
    if (!(rect.width() > 0.0f && rect.height() > 0.0f)) return;
    // The middle of the Live Editor's own window, which a panel docked
    // beside it makes smaller than the editor (the editor's while the window
    // has no size yet).
    const ImVec2 size = ImGui::GetWindowSize();
    const bool sized = size.x > 1.0f && size.y > 1.0f;
    canvas.set_offset((sized ? size.x : rect.width()) * 0.5f, (sized ? size.y : rect.height()) * 0.5f);
}

void kvn_live_editor::run_canvas() {
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const ImVec2 region = ImGui::GetContentRegionAvail();
    if (!canvas.frame(position.x, position.y, padding.x + region.x, padding.y + region.y)) {
        // Widgets dropped on the canvas are dropped on the editor.
        editor.imgui_drag_drop({}, 0, false);
    }
}

void kvn_live_editor::draw_context_menu() {
    const ImVec2 window = ImGui::GetWindowPos();
    if (!ImGui::BeginPopupContextWindow()) return;
    // Taken before an item closes the menu.
    const ImVec2 opened = ImGui::GetMousePosOnOpeningCurrentPopup();
    if (ImGui::MenuItem(live_editor_menu_label("Create Clip", 192).c_str())) {
        const auto [x, y] = canvas.screen_to_canvas(opened.x - window.x, opened.y - window.y);
        create_clip_at(x, y);
    }
    if (ImGui::MenuItem(live_editor_menu_label("Zoom Out", 200).c_str()))
        canvas.centre_on(0.0f, 0.0f, canvas.min_zoom());
    ImGui::EndPopup();
}

void kvn_live_editor::create_clip_at(float x, float y) {
    canvas.clamp_box(x, y, created_clip_size, created_clip_size);
    const auto place_x = static_cast<std::int32_t>(x);
    const auto place_y = static_cast<std::int32_t>(y);
    kvn_globalmediacache* cache = services.media_cache();
    if (!cache) {
        add_clip_with_media(nullptr, place_x, place_y);
        return;
    }
    // The default clip comes back as a file dropped at the pointer (the
    // menu item): it goes to the point the menu was opened at, like an
    // empty clip.
    const std::size_t before = clips.size();
    cache->open_default_clip(place_x, place_y);
    for (std::size_t i = before; i < clips.size(); ++i) {
        if (clips[i]) clips[i]->set_canvas_position(live_editor_packed_place(place_x, place_y));
    }
}

void kvn_live_editor::draw_clips() {
    // A clip deleted by other means can be neither drawn nor removed: its
    // entry goes.
    std::erase_if(clips, [](const kvn_wptr<kvn_clip>& clip) { return !clip; });
    // A clip's item may add, raise or remove clips: the list drawn is the
    // one of the frame's start.
    const std::vector<kvn_wptr<kvn_clip>> drawn = clips;
    for (const kvn_wptr<kvn_clip>& clip : drawn) {
        if (clip) draw_clip(*clip);
    }
}

void kvn_live_editor::draw_clip(kvn_clip& clip) {
    const auto [zoom_x, zoom_y] = canvas.get_zoom_pair();
    const auto [offset_x, offset_y] = canvas.get_offset();
    clip.draw_live_editor_item(zoom_x, zoom_y, offset_x, offset_y);
}

// ---- clips ------------------------------------------------------------------

kvn_wptr<kvn_clip> kvn_live_editor::create_clip() { return kvn_wptr<kvn_clip>(new kvn_clip(services)); }

std::pair<std::int32_t, std::int32_t> kvn_live_editor::pointer_canvas_position() const {
    const auto [x, y] = canvas.mouse_to_canvas();
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

kvn_wptr<kvn_clip> kvn_live_editor::append(const kvn_wptr<kvn_clip>& clip, std::int32_t x, std::int32_t y) {
    if (!clip) throw std::runtime_error("Null pointer");
    clip->set_canvas_position(live_editor_packed_place(x, y));
    clips.push_back(clip);
    return clip;
}

kvn_wptr<kvn_clip> kvn_live_editor::add_clip_with_media(kvn_cached_media* media, std::int32_t x, std::int32_t y) {
    const kvn_wptr<kvn_clip> clip = create_clip();
    if (!clip) throw std::runtime_error("Null pointer");
    if (media) clip->set_media(media, true);
    if (x == pointer_place && y == pointer_place) std::tie(x, y) = pointer_canvas_position();
    return append(clip, x, y);
}

kvn_wptr<kvn_clip> kvn_live_editor::add_clip_copy(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed) {
    if (!source) throw std::runtime_error("Null pointer");
    const kvn_wptr<kvn_clip> clip = create_clip();
    if (!clip) throw std::runtime_error("Null pointer");
    clip->copy_from(*source, copy_oneshot_speed);
    return append(clip, -1, -1);
}

bool kvn_live_editor::add_clips_from_files(const std::set<wxString>& names) {
    kvn_globalmediacache* cache = services.media_cache();
    if (!cache) return true;
    for (const wxString& name : names) {
        // The cache reports a file it cannot open.
        kvn_cached_media* media = cache->open_media(name, false, false);
        if (!media) continue;
        const kvn_wptr<kvn_clip> clip = create_clip();
        if (!clip) throw std::runtime_error("Null pointer");
        clip->set_media(media, true);
        const auto [x, y] = pointer_canvas_position();
        append(clip, x, y);
    }
    return true;
}

bool kvn_live_editor::remove_clip(const kvn_wptr<kvn_clip>& clip) {
    if (!clip) throw std::runtime_error("Null pointer");
    if (clip->get_type_id() == kvn_widget_kind::preload_clip) return true;
    const auto found = std::find(clips.begin(), clips.end(), clip);
    if (found == clips.end()) return false;
    clips.erase(found);
    kvn_widgetregistry* registry = services.registry();
    if (kvn_shell::is_shutting_down() || !registry) {
        kvn_wptr<kvn_clip>(clip).destroy_target();
    } else {
        clip->release_media();
        registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(clip.target()));
    }
    return true;
}

void kvn_live_editor::raise_clip(const kvn_wptr<kvn_clip>& clip) {
    const auto found = std::find(clips.begin(), clips.end(), clip);
    if (found == clips.end()) return;
    std::rotate(found, found + 1, clips.end());
}

// ---- the canvas -------------------------------------------------------------

void kvn_live_editor::center_view_on(float x, float y) { canvas.centre_on(x, y, 1.0f); }

void kvn_live_editor::clamp_to_canvas(float& x, float& y, float w, float h) const { canvas.clamp_box(x, y, w, h); }
