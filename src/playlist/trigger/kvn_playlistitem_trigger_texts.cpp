// The Clip Trigger cell's texts: the label on the cell, its hover
// description and the lines about the preload's media. Every look-up only
// looks: a place past the bank is an empty place.
#include <vector>

#include <wx/filename.h>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/report/kvn_translation.h"
#include "media/cache/kvn_cached_media.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
// The warning sign of the icon font.
constexpr const char* warning_glyph = "\xef\x81\xb1";

// Six decimals are printed whatever the value, so an opacity of 1 reads "1.000000".
wxString trigger_float(double value) { return wxString::Format("%f", value); }

// The cast makes the argument match "%u"; just the low 32 bits of the value are printed.
wxString trigger_unsigned(long long value) { return wxString::Format("%u", static_cast<unsigned>(value)); }

// "Key In: 00:00:00:00 (frame: 0)".
wxString key_line(const char* word, float frame, float frame_duration) {
    // The fraction is cut off, not rounded: 12.9 becomes 12. The timecode and the frame number
    // both use this whole value, so they agree.
    const auto whole = static_cast<std::int32_t>(frame);
    return translate(word) + ": " + format_time_with_frame(whole, frame_duration) +
           " (frame: " + wxString::Format("%d", whole) + ")\n";
}

// Just the word is translated; a value that needs translating must be passed in translated, as
// get_description does for the status.
wxString value_line(const char* word, const wxString& value) { return translate(word) + ": " + value + "\n"; }
}  // namespace

wxString kvn_playlistitem_trigger::get_title() { return translate("Trigger Clip"); }

wxString kvn_playlistitem_trigger::media_info_text(kvn_playlistitem_trigger* /*cell*/, kvn_cached_media* media) {
    // No media still yields a line break, not an empty string.
    if (!media) return "\n";
    // The cell is no clip: the media is asked with an empty reference.
    const wxString info = media->get_info_text({});
    wxString text = media->get_filename().GetFullPath() + " " + info + "\n";
    text += "Size: " + trigger_unsigned(media->get_width()) + "x" + trigger_unsigned(media->get_height()) + "\n";
    const float frame_duration = media->get_frame_duration();
    // The test keeps the division from dividing by zero. The duration is in milliseconds: 40 gives
    // 1000 / 40, shown as "25.00fps".
    if (frame_duration > 0.0f) {
        text += translate("Length") + ": " + trigger_unsigned(media->get_frame_count()) + "/" +
                wxString::Format("%.2f", 1000.0 / frame_duration) + "fps";
    }
    // Ends the Length line, or leaves a blank line when the media has no frame duration.
    text += "\n";
    // The video piece and the three audio pieces take a line each.
    std::vector<wxString> pieces;
    if (!media->video_info.empty()) {
        pieces.push_back(translate("Video") + ": " + media->video_info + " / " + media->pixel_format_info + " " + info);
    }
    if (!media->audio_info.empty()) {
        pieces.push_back(translate("Audio") + ": " + media->audio_info);
        pieces.push_back(translate("Channels") + ": " + trigger_unsigned(media->audio_channels) + " / " +
                         trigger_unsigned(media->audio_sample_rate) + " Hz");
        pieces.push_back(translate("Audio Bitrate") + ": " + trigger_unsigned(media->audio_bit_rate));
    }
    // The break goes in front of each piece but the first, so the text ends with the single break
    // added by the return, and with no pieces that break makes a blank line.
    for (std::size_t i = 0; i < pieces.size(); ++i) text += (i == 0 ? "" : "\n") + pieces[i];
    return text + "\n";
}

// The full text needs a preload whose media supports preloaded decoders; otherwise the general
// sentence is returned before any bank look-up by name or layer.
wxString kvn_playlistitem_trigger::get_description() {
    const kvn_wptr<kvn_clip> preload = find_preload();
    // A missing preload becomes missing media, so the test below covers both cases.
    kvn_cached_media* media = preload ? preload->get_media() : nullptr;
    if (!media || !media->supports_preloaded_decoders()) return translate("This Item will Trigger a Preload Clip");
    const std::vector<wxString> names = trigger_services().preload_names();
    // PreloadIndex counts from 1. An index of 0 gives -1, which turns into a huge unsigned number,
    // fails the bounds test and leaves the name empty.
    const auto place = static_cast<std::size_t>(PreloadIndex - 1);
    const wxString name = place < names.size() ? names[place] : wxString();
    const float frame_duration = media->get_frame_duration();
    wxString text = "Preload " + wxString::Format("%d", PreloadIndex) + " (" + name + ")\n\n";
    text += media_info_text(this, media) + "\n";
    text += key_line("Key In", preload->get_key_in_frame(), frame_duration);
    text += key_line("Key Out", preload->get_key_out_frame(), frame_duration);
    text += value_line("Speed", trigger_float(preload->get_speed()));
    text += value_line("Play Mode", ClipPlayMode);
    // The status follows the running clip, not the preload: "Play" needs both a running clip and
    // media in it.
    const kvn_wptr<kvn_clip> running = get_running_clip();
    text += value_line("Status", translate(running && running->get_media() ? "Play" : "Stop"));
    text += "\n" + describe_layer(trigger_services().preload_layer(PreloadIndex - 1));
    wxString effects;
    std::int32_t number = 0;
    for (const wxString& effect : preload->get_effect_names()) {
        // Skipped places do not advance the number, so the names none, A, none, B are listed as
        // effect 0 (A) and effect 1 (B).
        if (effect == kvn_clip::no_effect_name()) continue;
        effects += translate("Effect") + wxString::Format("%d", number++) + ": " + effect + "\n";
    }
    if (!effects.empty()) text += "\n" + effects;
    return text;
}

wxString kvn_playlistitem_trigger::describe_layer(const kvn_wptr<kvn_layer>& layer) {
    // An empty result lets get_description append it without a test of its own.
    if (!layer) return {};
    const auto [x, y] = layer->get_translation();
    wxString text = value_line("Opacity", trigger_float(layer->get_opacity()));
    text += value_line("TranslationX", trigger_float(x));
    text += value_line("TranslationY", trigger_float(y));
    text += value_line("Scale", trigger_float(layer->get_scale()));
    text += value_line("ScaleXY", trigger_float(layer->get_scale_xy()));
    text += value_line("Rotation", trigger_float(layer->get_rotation()));
    text += value_line("Blit Mode", layer->Mode.get_text());
    text += value_line("Aspect Ratio", layer->AspectMode.get_text());
    text += value_line("Repeat", layer->Tiling.get_text());
    return text;
}

// The first source that applies wins: the cell's own text, the stored title outside media mode,
// then the preload's display name, with the warning sign and the general title as the last resort.
// The early returns mean that rehearsal times are filled in just for a cell in media mode without
// its own text.
void kvn_playlistitem_trigger::update_label() {
    if (!CellText.empty()) {
        set_text(CellText);
        return;
    }
    if (!is_media_mode()) {
        set_text(PreloadTitleTextString);
        return;
    }
    const kvn_wptr<kvn_clip> preload = find_preload();
    const wxString name = preload ? trigger_services().preload_display_name(PreloadIndex - 1) : wxString();
    set_text(name.empty() ? wxString::FromUTF8(warning_glyph) + " " + get_title() : name);
    // -33 stands for "not set". Both times must be unset, so a single point that was already
    // chosen is not overwritten, and once filled they are left alone by later calls.
    if (!preload || RehearsalInTime != -33 || RehearsalOutTime != -33) return;
    const auto length = static_cast<std::int32_t>(preload->get_length_ms());
    // With no length yet the times stay at -33, so a later label update can still fill them.
    if (length == 0) return;
    // Must be declared before the two assignments: it lasts to the end of the function and so
    // covers both.
    undo_suspend_scope quiet;
    RehearsalInTime = 0;
    RehearsalOutTime = length;
}
