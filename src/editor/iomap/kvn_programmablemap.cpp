/*
 * Shows one tab per receiver page, with the skin picture fitted to the panel and a control laid
 * over each facet. For the open tab draw_page places the picture and passes its origin and size to
 * draw_facet. That paints preview, outline and flash, then has draw_facet_control put an ImGui
 * control on top, whose use is posted to the facet. selection_ links the tab bar, select_page and
 * resync: it names the page that a resync acts on.
 */
#include "editor/iomap/kvn_programmablemap.h"

#include <algorithm>
#include <string>

#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/values/kvn_imgui_value_sliders.h"
#include "io/kvn_iobase.h"

namespace {

// The resting colours of frames and buttons are fully transparent so that the skin picture shows
// through; hovering and pressing only tint it red.
const ImVec4 panel_background{0.15f, 0.15f, 0.15f, 1.0f};
const ImVec4 transparent{0.0f, 0.0f, 0.0f, 0.0f};
const ImVec4 hovered_red{1.0f, 0.0f, 0.0f, 0.3f};
const ImVec4 active_red{1.0f, 0.0f, 0.0f, 0.5f};
const ImVec4 grab{0.8f, 0.8f, 0.8f, 1.0f};
const ImVec4 grab_active{1.0f, 1.0f, 1.0f, 1.0f};
const ImVec4 fader_frame{0.0f, 0.0f, 0.0f, 0.3f};
const ImVec4 mapped_outline{1.0f, 1.0f, 1.0f, 0.15f};
constexpr float preview_strip = 0.3f;  // of a claviature key, at its bottom

std::string utf8(const wxString& text) { return text.utf8_string(); }

// The position a knob or fader shows: the receiver's last value for the facet's keys, held within
// 0..1 (1.7 shows as 1), or 0 without a receiver.
float shown_value(const kvn_io_map_facet& facet) {
    if (!facet.receiver()) return 0.0f;
    const float last = facet.receiver()->get_last_value(facet.keyA(), facet.keyB());
    return last == -33.0f ? 0.0f : std::clamp(last, 0.0f, 1.0f);
}

}  // namespace

// Pages and names share one index, so both lists must keep the order keyboard, MIDI, DMX. A null
// receiver still gets an empty page, which keeps the later indices in place.
kvn_programmablemap::kvn_programmablemap(kvn_config& config, kvn_iobase* keyboard, kvn_iobase* midi, kvn_iobase* dmx) {
    set_window_name(translate("Trigger"), kvn_wptr<kvn_widget>());
    for (kvn_iobase* receiver : {keyboard, midi, dmx}) pages_.push_back(kvn_mappage::load(receiver, config));
    page_names_ = {translate("Keyboard"), translate("Midi"), translate("DMX")};
    set_name(translate("Drag-Drop IO Programming Map"));
}

// Removes the pages last first; a vector's own destructor promises no order.
kvn_programmablemap::~kvn_programmablemap() {
    while (!pages_.empty()) pages_.pop_back();
}

bool kvn_programmablemap::shows_resync(const kvn_mappage& page) {
    return page.receiver() && page.receiver()->has_key_ranges();
}

// A second way to the same resync as the button on the page.
void kvn_programmablemap::receive_notification(const t_widget_notification& notification) {
    if (notification.kind == 1.0f && static_cast<std::int32_t>(notification.id) == resync_index) resync();
}

void kvn_programmablemap::resync() {
    if (selection_ >= pages_.size()) return;
    if (kvn_iobase* receiver = pages_[selection_]->receiver()) receiver->resend_last_values();
}

void kvn_programmablemap::draw_imgui_panel() {
    draw_in_window(window_flags, panel_background, [this] {
        // EndTabBar may be called only when BeginTabBar returned true, hence the return without
        // it.
        if (!ImGui::BeginTabBar("programmable_panels")) return;
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            const bool requested = select_pending_ && i == selection_;
            const ImGuiTabItemFlags flags = requested ? ImGuiTabItemFlags_SetSelected : 0;
            // True only for the tab that is open, so one page at most is drawn in a frame, and
            // EndTabItem is due only then.
            if (!ImGui::BeginTabItem(utf8(page_names_[i]).c_str(), nullptr, flags)) continue;
            // A requested tab opens a frame later: until then the choice stays.
            if (requested) select_pending_ = false;
            // Follows the operator's clicks, but not while a request waits. After select_page(2)
            // with tab 0 open, tab 0 may be drawn once more; without the test it would set
            // selection_ back to 0 and the request would be lost.
            if (!select_pending_) selection_ = i;
            draw_page(*pages_[i]);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    });
}

// Only notes the request, which the next drawing carries out; an index past the last page changes
// nothing.
void kvn_programmablemap::select_page(std::size_t index) {
    if (index >= pages_.size()) return;
    selection_ = index;
    select_pending_ = true;
}

void kvn_programmablemap::draw_page(kvn_mappage& page) {
    if (shows_resync(page) && ImGui::Button((utf8(translate("ReSync")) + "##programmable_resync").c_str())) resync();
    // ImGui wants EndChild after BeginChild whatever it returned, unlike the tab calls above.
    if (!ImGui::BeginChild("map_content", ImVec2(0.0f, 0.0f))) {
        ImGui::EndChild();
        return;
    }
    if (page.width() > 0 && page.height() > 0) {
        const ImVec2 available = ImGui::GetContentRegionAvail();
        // The width is at most twice the free height, so a 2:1 picture just fits: with 1000 x 300
        // free it is drawn 600 x 300, starting 200 from the left. A relatively taller picture runs
        // past the bottom of the child window.
        const float width = std::min(available.x, 2.0f * available.y);
        const float height = width * static_cast<float>(page.height()) / static_cast<float>(page.width());
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const ImVec2 origin(start.x + (available.x - width) / 2.0f, start.y);
        ImGui::SetCursorScreenPos(origin);
        // The vertical texture coordinates run from 1 to 0 because the texture's first row is the
        // picture's lowest.
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(page.texture())), ImVec2(width, height),
                     ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        for (const auto& facet : page.facets()) draw_facet(*facet, origin, ImVec2(width, height));
    }
    ImGui::EndChild();
}

void kvn_programmablemap::draw_facet(kvn_io_map_facet& facet, ImVec2 origin, ImVec2 size) {
    const auto& r = facet.rectangle();
    // The rectangle's vertical fractions count upwards from the picture's lower edge, while ImGui
    // counts downwards. With top 0.2, bottom 0.5 and a height of 300, the facet starts 150 below
    // the origin and is 90 tall.
    const ImVec2 at(origin.x + r.left * size.x, origin.y + (1.0f - r.bottom) * size.y);
    const ImVec2 extent((r.right - r.left) * size.x, (r.bottom - r.top) * size.y);
    // ImGui shows nothing after "##" but uses it as the identity, so the facet's id keeps the
    // state of each control apart.
    const std::string label = "##" + std::to_string(facet.get_id());
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + extent.x, at.y + extent.y);
    if (facet.presses()) {
        facet.refresh_previews(kvn_shell::frame_counter());
        if (!facet.previews().empty()) {
            const auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(facet.previews().back()));
            // On a button the preview fills the whole facet, otherwise only the lowest 30%: a key
            // 100 tall at y = 50 has it from y = 120 to 150.
            const ImVec2 top =
                facet.shape() == kvn_io_skin::button ? at : ImVec2(at.x, at.y + extent.y * (1.0f - preview_strip));
            list->AddImage(texture, top, end, ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
        }
    }
    if (facet.receiver() && facet.receiver()->is_key_mapped(facet.keyA(), facet.keyB()))
        list->AddRect(at, end, ImGui::ColorConvertFloat4ToU32(mapped_outline));
    const float flash = facet.flash_opacity(kvn_shell::engine_time_ms());
    // Strength and opacity fade together: a flash of 0.5 is drawn with red 0.4 at alpha 0.5.
    if (flash > 0.0f) list->AddRectFilled(at, end, ImGui::ColorConvertFloat4ToU32(ImVec4(0.8f * flash, 0, 0, flash)));
    // Drawing into the list does not move the cursor, so the control has to be placed over the
    // same rectangle explicitly.
    ImGui::SetCursorScreenPos(at);
    draw_facet_control(facet, label, extent);
}

// Bars, knobs and faders post their value when they report a change; other shapes act as keys that
// post 1 when pressed and 0 when let go. Each colour pushed here must be matched by the count
// popped at the end, eight now.
void kvn_programmablemap::draw_facet_control(kvn_io_map_facet& facet, const std::string& label, ImVec2 size) {
    const int shape = facet.shape();
    const bool slider = shape == kvn_io_skin::bar || shape == kvn_io_skin::knob || shape == kvn_io_skin::fader;
    ImGui::PushStyleColor(ImGuiCol_FrameBg, shape == kvn_io_skin::fader ? fader_frame : transparent);
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, hovered_red);
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, active_red);
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, grab);
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, grab_active);
    ImGui::PushStyleColor(ImGuiCol_Button, transparent);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered_red);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, active_red);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    if (shape == kvn_io_skin::bar) {
        // A bar edits the facet's own value, while knob and fader start from what the receiver
        // last reported and so move along with the device.
        float value = facet.value();
        if (kvn_imgui_value_slider(label.c_str(), size, &value, 0.0f, 1.0f, "", 0, true)) facet.post(value);
    } else if (shape == kvn_io_skin::knob) {
        float value = shown_value(facet);
        if (kvn_imgui_knob(label.c_str(), size.x / 2.0f, &value, 0.0f, 1.0f, "", 0)) facet.post(value);
    } else if (shape == kvn_io_skin::fader) {
        float value = shown_value(facet);
        if (ImGui::VSliderFloat(label.c_str(), size, &value, 0.0f, 1.0f, "")) facet.post(value);
    } else {
        // A child window lies above its parent's items and gets the mouse before them, so a black
        // key stays reachable where it overlaps other keys.
        const bool child = shape == kvn_io_skin::black_key;
        if (child)
            ImGui::BeginChild(label.c_str(), size, false,
                              ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                  ImGuiWindowFlags_NoCollapse);
        ImGui::Button((label + "b").c_str(), size);
        // Button's own result would only tell of a completed click; the two edges let a key be
        // held. These tests, the drag and drop and the hover test refer to the last item, so no
        // other item may come between them and the button.
        if (ImGui::IsItemActivated()) facet.post(1.0f);
        if (ImGui::IsItemDeactivated()) facet.post(0.0f);
        facet.imgui_drag_drop({}, 0, false);
        if (ImGui::IsItemHovered()) facet.light(kvn_shell::engine_time_ms());
        if (child) ImGui::EndChild();
    }
    // The sliders' share of drag and drop and hover light. Keys have done this above, before
    // EndChild, after which the last item would be the child window instead of the button.
    if (slider) {
        facet.imgui_drag_drop({}, 0, false);
        if (ImGui::IsItemHovered()) facet.light(kvn_shell::engine_time_ms());
    }
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(8);
}
