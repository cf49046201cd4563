// The layer's remote control: its own OSC commands, the values it lists for
// the OSC synchronisation of several machines and the feedback to motorized
// faders.
#include <wx/string.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <regex>
#include <string>

#include "clips/addresses/kvn_address_preloadbank.h"
#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_services.h"
#include "control/kvn_osc_received_message.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "media/cache/kvn_cached_media.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_media_opener.h"
#include "widgets/kvn_feedback_sink.h"

namespace {

std::string layer_remote_lower(const wxString& text) { return text.Lower().utf8_string(); }

// Every "/d/" with one decimal digit d becomes "/active/", left to right,
// without overlap; numbers of two or more digits stay.
std::string layer_remote_active_form(const std::string& address) {
    // The pattern is compiled once, at the first call. A match consumes its closing slash, so of
    // two neighbouring digits only the first is replaced: "/a/1/2/" becomes "/a/active/2/".
    static const std::regex one_digit("\\/[0-9]\\/");
    return std::regex_replace(address, one_digit, "/active/");
}

}  // namespace

// With an id the command word is looked for in argument 1, without one in argument 0. Messages too
// short for that, and all other words, go to the widget base.
bool kvn_layer::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    const std::size_t first = id.empty() ? 0 : 1;
    if (first < message.argument_count()) {
        if (osc_arg_is_word(message, first, "preview")) {
            send_preview_image(message, id);
            return true;
        }
        // The message counts as handled even when nothing could be loaded, so a failed load does
        // not reach the widget base.
        if (osc_arg_is_string(message, first, "load")) {
            load_from_remote(message, first + 1);
            return true;
        }
    }
    return kvn_widget::osc_message(message, id);
}

// The layer is emptied first and filled afterwards. A missing argument, one that is neither number
// nor string, or a failed lookup therefore leaves the layer without a clip instead of keeping the
// old one.
void kvn_layer::load_from_remote(const kvn_osc_received_message& message, std::size_t index) {
    mark_track_changed();
    // The old clip must hear that it leaves while clip_ref still points to it; after the next line
    // it can no longer be reached from here.
    if (kvn_clip* old = clip_ref.target()) old->set_in_layer(self(), false);
    clip_ref = kvn_wptr<kvn_clip>();

    kvn_wptr<kvn_clip> loaded;
    if (index < message.argument_count()) {
        // A number names a place in the preload bank, a string names media.
        if (osc_arg_is_number(message, index))
            loaded = remote_preload_copy(osc_arg_as_double(message, index));
        else if (message.type_tag(index) == 's')
            loaded = remote_media_clip(message.string_value(index));
    }
    clip_ref = loaded;
    if (kvn_clip* clip = clip_ref.target()) clip->set_in_layer(self(), true);
}

// The bank is only looked into: a place past its end finds nothing and
// never makes the bank grow.
kvn_wptr<kvn_clip> kvn_layer::remote_preload_copy(double number) {
    // This test has to come first: NaN would pass both comparisons below, and converting it to an
    // integer is undefined.
    if (!std::isfinite(number)) return {};
    // Remote numbers are 1-based and lose their fraction: 3.7 gives place 2, while 0.5 gives -1
    // and is turned down below.
    const double place = std::trunc(number) - 1.0;
    if (place < 0.0 || place > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return {};
    kvn_widgetregistry* registry = layer_services.registry();
    if (!registry) return {};
    const kvn_address_preloadbank* bank = kvn_address_preloadbank::entered_in(*registry);
    if (!bank) return {};
    const kvn_wptr<kvn_address_preload> preload = bank->find_preload(static_cast<std::int32_t>(place));
    // The cast yields null both for an empty place and for a preload that is not a clip; neither
    // is copied.
    auto* source = dynamic_cast<kvn_clip*>(preload.target());
    if (!source) return {};
    return layer_services.add_live_clip_copy(kvn_wptr<kvn_clip>(source));
}

// Answers an empty pointer when there is no opener, when the name opens nothing or when what it
// opens is not cached media; load_from_remote then leaves the layer empty.
kvn_wptr<kvn_clip> kvn_layer::remote_media_clip(const std::string& name) {
    kvn_media_opener* opener = layer_services.media_opener();
    if (!opener) return {};
    auto* media = dynamic_cast<kvn_cached_media*>(opener->open_remote_media(wxString::FromUTF8(name)));
    if (!media) return {};
    return layer_services.add_live_clip(media);
}

// A layer without a clip adds nothing. Keys are the prefix plus the control's name up to its first
// colon, in lower case, so "Abc:1" under "x/" is entered as "x/abc".
void kvn_layer::collect_values(const std::string& prefix, std::map<std::string, float>& values) const {
    if (!clip_ref) return;
    const auto put = [&](const kvn_widget& control) {
        values[prefix + layer_remote_lower(control.get_name().BeforeFirst(':'))] = control.get_value();
    };
    for (const kvn_widget* choice : {static_cast<const kvn_widget*>(&Mode), static_cast<const kvn_widget*>(&AspectMode),
                                     static_cast<const kvn_widget*>(&Tiling)})
        put(*choice);
    for (const kvn_slider_ext* slider : slider_list) put(*slider);
    if (kvn_widgetregistry* registry = layer_services.registry()) {
        // This key carries no prefix, so layers that collect into the same map write the same
        // entry.
        if (const kvn_widget* layers = registry->show_object("/kvn/layermanager").target())
            values["/kvn/layermanager"] = layers->get_value();
    }
    if (const kvn_clip* clip = clip_ref.target()) clip->collect_values(prefix + "clip/", values);
}

// Does nothing unless the setting is on and both the receiver and the registry exist. Each
// slider's value goes out under its registered address with one-digit parts replaced and letters
// lowered: "/A/3/B" is sent as "/a/active/b".
void kvn_layer::send_motorfader_feedback() {
    if (!layer_services.config().get(kvn_settings::io_midi_send_to_motorfader)) return;
    kvn_feedback_sink* sink = layer_services.feedback_sink();
    kvn_widgetregistry* registry = layer_services.registry();
    if (!sink || !registry) return;
    for (kvn_slider_ext* slider : slider_list) {
        const wxString address = registry->address_of(kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(slider)));
        sink->send_feedback(layer_remote_lower(wxString::FromUTF8(layer_remote_active_form(address.utf8_string()))),
                            slider->get_value());
    }
}
