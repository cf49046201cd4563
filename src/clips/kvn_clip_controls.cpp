// The clip's buttons, settings panel, label and routing, their
// notifications, its help text and its place in the Live Editor.
#include <cmath>
#include <cstdint>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_ui_font.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_panel.h"
#include "widgets/kvn_textbutton.h"

namespace {

constexpr std::int32_t clip_open_file_index = 27;
constexpr std::int32_t clip_reload_index = 30;

// The clip's label: the small UI font.
class kvn_clip_label_button final : public kvn_textbutton {
public:
    kvn_clip_label_button() { font_size = static_cast<std::int32_t>(ui_font_size_small()); }
};

}  // namespace

void kvn_clip::create_screen_children() {
    channels = std::make_unique<kvn_clip_audiochannels>(get_id(), services.audio_output_count());
    add_child("Channels", channels.get());
    // The outputs take the clip as parent now that the routing has it, and
    // report their changes to it.
    channels->rebuild();
    // All outputs report under the same index, so the index tells the clip that a channel changed
    // but not which one.
    for (std::size_t i = 0; i < channels->get_channel_count(); ++i)
        channels->get_outchannel(static_cast<std::int32_t>(i))->set_target(self(), audio_channel_index);
    add_button = std::make_unique<kvn_addbutton>();
    add_button->set_target(self(), add_index);
    delete_button = std::make_unique<kvn_deletebutton>();
    delete_button->set_target(self(), delete_index);
    panel = std::make_unique<kvn_panel>();
    panel->set_target(self(), panel_index);
    panel->set_x2(1.1f);
    panel->set_y2(10.0f);
    label_button = std::make_unique<kvn_clip_label_button>();
    label_button->set_x2(14.0f);
    label_button->set_text(label_text);
}

void kvn_clip::on_button_notification(std::int32_t index) {
    switch (index) {
        case delete_index:
            // A clip that a layer still uses stays; the request is dropped silently.
            if (layer_users.empty()) services.remove_live_clip(kvn_wptr<kvn_clip>(this));
            break;
        case clip_open_file_index:
            // Loading waits for the dialog to report success; without a cache, or on a false
            // result, the current media stays.
            if (kvn_globalmediacache* cache = services.media_cache(); cache && cache->open_with_dialog(true))
                load_media_file(cache->current_file().GetFullPath(), true);
            break;
        case clip_reload_index: reload_current_media(); break;
        // These three combos share one handler, which receives the index to tell them apart.
        case live_media_index:
        case subtitle_index:
        case richtext_index: on_media_combo_chosen(index); break;
        case add_index: play_on_new_layer(); break;
        default: break;
    }
}

// Starts from the general hint and replaces it when the media's kind is in the table. The table
// holds untranslated text, because translate is applied once to the text finally chosen.
void kvn_clip::update_help_text() {
    struct kind_hint {
        int kind;
        const char* text;
    };
    static constexpr kind_hint hints[] = {
        {kvn_media_kind::flash, "Flash media. Doubleclick media to open interaction window"},
        {kvn_media_kind::live, "Live capture media. Doubleclick media to open settings"},
        {kvn_media_kind::text, "Text media. Doubleclick media to change text"},
        {kvn_media_kind::richtext, "Rich Text"},
    };
    const char* text = "Clip: '+' creates a Layer";
    for (const kind_hint& hint : hints)
        if (media && media->get_media_kind() == hint.kind) text = hint.text;
    help_text = translate(text);
}

// The switch is stored as a number: 0.5 itself still counts as off, and set_cascading writes just
// 0 or 1.
bool kvn_clip::is_cascading() const { return cascading->get_value() > 0.5f; }

void kvn_clip::set_cascading(bool on) { cascading->setValue(on ? 1.0f : 0.0f); }

// One layer on the active track is enough; a clip without layers gives false.
bool kvn_clip::is_on_active_track() const {
    for (const auto& layer : layer_users)
        if (services.is_layer_on_active_track(layer)) return true;
    return false;
}

// The panel is made in create_screen_children; before that the answer is 0.
float kvn_clip::update_panel_layout() { return panel ? panel->apply_max_size() : 0.0f; }

void kvn_clip::set_canvas_position(std::uint64_t packed_pixels) {
    // The low 32 bits hold x and the high 32 bits y, both signed. Going through the 32-bit types
    // keeps the sign: 0x0000000AFFFFFFF6 gives x -10 and y 10.
    canvas_position = {
        static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(packed_pixels & 0xffffffffu))),
        static_cast<float>(static_cast<std::int32_t>(static_cast<std::uint32_t>(packed_pixels >> 32)))};
    // Before the editor has a width there is nothing to place the pivot by.
    const float width = services.live_editor_width();
    // The canvas position stored above is kept even when this returns; the test also turns away
    // NaN and infinity.
    if (!std::isfinite(width) || width <= 0.0f) return;
    // A width of 600 gives 15 - (30 / 600) * 10 = 14.5, and a wider editor brings x closer to 15.
    set_position_xy(15.0f - (30.0f / width) * 10.0f, 15.0f);
}
