/*
 * Joins a preload clip and a face button into one place that notifications open and close. The
 * constructor makes the place the target of the button, the clip and the clip's own place button,
 * each with its own index, and receive_notification turns that index into open() or close(). A
 * listener lives from open() to close(), which must read the recorded addresses before dropping
 * it. The getters read the clip and its media, and the name, length and size texts fall back to a
 * single blank.
 */
#include "preload/kvn_preloadspacebase.h"

#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "foundation/math/kvn_timecode.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "media/cache/kvn_cached_media.h"
#include "preload/kvn_preload_multi_edit_group.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadclip_services.h"
#include "widgets/events/kvn_eventlistener_preload.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget_notification.h"

kvn_preloadspacebase::kvn_preloadspacebase(std::unique_ptr<kvn_preloadclip> preload_clip,
                                           kvn_preload_multi_edit_group& group)
    : preload(std::move(preload_clip)), multi_edit(group) {
    // Tested before the wiring below, which dereferences the clip throughout.
    if (!preload) throw std::runtime_error("Null pointer");
    const kvn_wptr<kvn_widget> self(this);
    const kvn_wptr<kvn_widget> clip(static_cast<kvn_clip*>(preload.get()));
    button.set_target(self, index_button);
    button.set_delegate(clip);
    button.set_name(translate("Preload place - drop file here"));
    button.set_parent(clip);
    preload->set_target(self, index_preload);
    kvn_textbutton& close_button = preload->get_place_button();
    kvn_rect box = close_button.get_bbox();
    // Just the far corner is replaced; x1 and y1 keep the values the clip gave its button.
    box.y2 = 0.25f;
    box.x2 = 2.0f;
    close_button.set_bbox(box);
    close_button.set_target(self, index_close);
    close_button.set_text(translate("Close Preview"));
    set_delegate(clip);
}

kvn_preloadspacebase::~kvn_preloadspacebase() {
    // Drawing the empty face binds this widget to an ImGui window, so the binding is released
    // while the place is still whole.
    imgui_unbind_widget(*this);
    listener.reset();
    preload.reset();
}

void kvn_preloadspacebase::receive_notification(const t_widget_notification& notification) {
    // The id is a float, and negative ones are rejected before the cast: -0.5 would truncate to 0
    // and open the place as if its button had been pressed.
    if (notification.kind != 1.0f || notification.id < 0.0f) return;
    const int index = static_cast<int>(notification.id);
    if (index == index_button || index == index_preload)
        open();
    else if (index == index_close)
        close();
}

void kvn_preloadspacebase::open() {
    open_flag = true;
    preload->open();
    // Made after the preload has opened, so it does not exist yet while the preload sets itself
    // up. Opening again replaces the listener and starts with an empty record.
    listener = std::make_shared<kvn_eventlistener_preload>();
}

void kvn_preloadspacebase::close() {
    // The addresses are handed over while the listener still exists and before the preload closes.
    // Without a registry nothing is applied, but the group is cleared all the same.
    if (kvn_widgetregistry* registry = preload->services().registry())
        multi_edit.apply(recorded_addresses(), *registry);
    multi_edit.clear();
    open_flag = false;
    preload->close();
    listener.reset();
}

std::vector<std::string> kvn_preloadspacebase::recorded_addresses() const {
    if (!listener) return {};
    return listener->preload_addresses();
}

int kvn_preloadspacebase::get_index() const { return static_cast<int>(preload->get_place_index()); }

bool kvn_preloadspacebase::has_media() const { return preload->get_media() != nullptr; }

wxString kvn_preloadspacebase::get_name_text() const {
    wxString name;
    if (!preload->get_display_name(name) || name.empty()) return " ";
    return name;
}

float kvn_preloadspacebase::get_length() const { return preload->get_length_ms(); }

wxString kvn_preloadspacebase::get_length_text() const {
    const kvn_cached_media* media = preload->get_media();
    if (!media) return " ";
    // The check that follows is written as "not greater than zero" so that a NaN duration fails it
    // too.
    const float frame = media->get_frame_duration();
    // A media without a frame duration has no frame count to show.
    if (!(frame > 0.0f) || !std::isfinite(frame)) return " ";
    // Both values are in milliseconds: a clip of 10000 ms with frames of 40 ms gives 250 frames.
    const float frames = get_length() / frame;
    // The upper bound lies below the largest 32-bit integer (2147483647), which keeps the cast
    // below in range.
    if (!std::isfinite(frames) || frames < 0.0f || frames > 2.0e9f) return " ";
    return format_time_with_frame(static_cast<std::int32_t>(frames), frame);
}

std::pair<float, float> kvn_preloadspacebase::get_media_size() const {
    const kvn_cached_media* media = preload->get_media();
    if (!media) return {0.0f, 0.0f};
    return {static_cast<float>(media->get_width()), static_cast<float>(media->get_height())};
}

int kvn_preloadspacebase::get_media_kind() const {
    const kvn_cached_media* media = preload->get_media();
    return media ? media->get_media_kind() : kvn_media_kind::not_a_media;
}

wxString kvn_preloadspacebase::media_kind_name(int kind) {
    static const char* const names[] = {"picseries",   "cacheable", "pic",         "swf",
                                        "livecapture", "ffmpeg",    "textmedia",   "richtextmedia",
                                        "hap_media",   "pdf",       "dummy_media", "mediatype_unknown"};
    // The kind number is the index into the table, so the order of the names must follow the kind
    // numbers.
    if (kind < 0 || kind >= static_cast<int>(std::size(names)) || kind == kvn_media_kind::not_a_media) return {};
    return names[kind];
}

wxString kvn_preloadspacebase::get_size_text() const {
    const auto [width, height] = get_media_size();
    if (width <= 0.0f || height <= 0.0f) return " ";
    return wxString::Format("%dx%d", static_cast<int>(width), static_cast<int>(height));
}

void kvn_preloadspacebase::set_preview_layer(bool on) { preload->set_preview_layer(on); }
