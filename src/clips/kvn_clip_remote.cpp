// The clip's remote control: its commands, its "info" reply, the
// millisecond operands of conditions written against it and its values
// for the OSC state update.
#include <wx/filename.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_renderer.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_replier.h"
#include "control/kvn_osc_reply.h"
#include "foundation/math/kvn_muparser.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_slider.h"

namespace {

// What the reply carries in place of a media's cache state and path.
const char* const clip_reply_no_media = "empty";

// The address names the clip's media ("clip/media"); addresses are read
// in any letter case.
bool clip_address_names_media(const std::string& address) {
    constexpr std::size_t suffix_length = 5;
    // The length test must come first: for an address shorter than five characters the unsigned
    // subtraction would wrap round.
    return address.size() >= suffix_length &&
           wxString::FromUTF8(address.substr(address.size() - suffix_length)).IsSameAs("media", false);
}

}  // namespace

// Routes a message in a fixed order: an address ending in "media" goes to the media itself if
// there is one, a message without a string command goes to the base class, and the rest is handled
// here.
bool kvn_clip::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    if (media && clip_address_names_media(message.address())) return media->process_osc_message(message, id);
    // A non-empty id means that argument 0 is taken, so the command is then read from argument 1.
    const std::size_t first = id.empty() ? 0 : 1;
    if (first >= message.argument_count() || message.type_tag(first) != 's')
        return kvn_widget::osc_message(message, id);
    const std::string command = message.string_value(first);
    if (command == "clipinfo") {
        KVN_INFO("IO017: OSC query command clipinfo is deprecated please use info");
    } else if (command == "clear") {
        set_media(nullptr, true);
    } else if (command == "preview" && media) {
        // The preview is this command's answer, so it returns before the info reply is sent.
        // Without media the branch is not taken.
        send_preview_image(message, id);
        return true;
    } else {
        load_remote_media(command);
    }
    // Sent after the command has run, so the reply is built from the media as the command left it.
    send_clip_info(message, id);
    return true;
}

void kvn_clip::load_remote_media(const std::string& name) {
    kvn_globalmediacache* cache = services.media_cache();
    // Without a cache the clip is given a null media, the same call that "clear" makes.
    set_media(cache ? cache->open_remote_media(wxString::FromUTF8(name)) : nullptr, true);
}

void kvn_clip::send_clip_info(const kvn_osc_received_message& message, const std::string& id) {
    kvn_osc_replier* replier = message.replier();
    if (!replier) return;  // came by no OSC object: nobody to answer
    kvn_osc_reply& reply = replier->begin_reply(message, id);
    // The clip's fields must be appended between begin_reply() and finish_reply(), which take the
    // same reply object.
    osc_append_reply(reply);
    replier->finish_reply(reply);
}

// Both branches append four int32 values and then two strings, so a receiver can read the fields
// by position. A clip without media sends 0, 0, 0, 0, "empty", "empty". Keep count, order and
// types alike when changing either branch.
void kvn_clip::osc_append_reply(kvn_osc_reply& reply) {
    if (!media) {
        for (int i = 0; i < 4; ++i) reply.append_int32(0);
        reply.append_string(clip_reply_no_media);
        reply.append_string(clip_reply_no_media);
        return;
    }
    reply.append_int32(static_cast<std::int32_t>(media->get_frame_count()));
    reply.append_int32(media->get_width());
    reply.append_int32(media->get_height());
    reply.append_int32(static_cast<std::int32_t>(media->get_frame_duration()));
    reply.append_string(media->is_cache_complete() ? "cachecomplete" : "notcachecomplete");
    reply.append_string(media->get_filename().GetFullPath().utf8_string());
}

void kvn_clip::parse_condition(const wxString& text, const kvn_wptr<kvn_widget>& to, std::int32_t number,
                               bool /*once*/) {
    // The base class takes the condition first; the parser used below is fetched only after that.
    // It is passed true whatever the caller gave as the last argument.
    kvn_widget::parse_condition(text, to, number, true);
    mu::Parser* parser = condition_parser();
    if (!parser) throw std::runtime_error("Null pointer");
    // muParser keeps the address of each variable and not its value. Later changes to the times
    // therefore reach the expression without defining it again, and the fields must stay in place
    // for as long as the parser uses them.
    parser->DefineVar("progress_as_ms", &times.progress);
    parser->DefineVar("position_as_ms", &times.position);
    parser->DefineVar("begin_as_ms", &times.begin);
    parser->DefineVar("end_as_ms", &times.end);
    parser->DefineVar("one_frame_in_ms", &times.one_frame);
    update_time_values();
}

// Fills the map with one entry per control and effect slot, overwriting entries with the same key.
// The prefix is joined on without a separator, so it has to bring its own: "clip/" gives
// "clip/speed" and "clip/effect/1". The five sliders must exist.
void kvn_clip::collect_values(const std::string& prefix, std::map<std::string, float>& values) const {
    const std::pair<const char*, const kvn_slider*> controls[] = {{"keyin", key_in.get()},
                                                                  {"keyout", key_out.get()},
                                                                  {"speed", speed.get()},
                                                                  {"position", position.get()},
                                                                  {"mode", mode.get()}};
    for (const auto& [name, control] : controls) values[prefix + name] = control->get_value();
    // Stops at the shorter of the two lists, so that both can be indexed by slot. Keys count from
    // 1: slot 0 becomes "effect/1".
    for (std::size_t slot = 0; slot < effect_names.size() && slot < fx_slot_combos.size(); ++slot) {
        const std::string key = prefix + "effect/" + std::to_string(slot + 1);
        const kvn_combo* combo = fx_slot_combos[slot].target();
        if (!combo) throw std::runtime_error("Null pointer");
        // The combo's value is stored under the slot's key itself; the same key is then handed on
        // for the effect's parameters.
        values[key] = combo->get_value();
        collect_effect_values(slot, key, values);
    }
}

// Relies on the caller for a slot inside effect_names. Without a renderer it adds nothing, and the
// slot keeps just its combo value.
void kvn_clip::collect_effect_values(std::size_t slot, const std::string& key,
                                     std::map<std::string, float>& values) const {
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer) return;
    // The renderer keys the parameters by their owner's reference; reading
    // their values leaves the clip as it is.
    const kvn_wptr<kvn_widget> owner(const_cast<kvn_clip*>(this));
    renderer->collect_parameter_values(wxString::FromUTF8(key), values, effect_names[slot], owner);
}
