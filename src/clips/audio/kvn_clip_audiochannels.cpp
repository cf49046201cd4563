/*
 * Holds which media channel each output channel of a clip plays, with -1 for none. The outputs are
 * made once in the constructor; rebuild then fits their ranges and default routing to the channel
 * count that the parent reports. Links, copies and loaded attributes change the outputs' values,
 * and get_routing collects these for storing and for the media. The media receives the list when
 * apply_to_media is called.
 */
#include "clips/audio/kvn_clip_audiochannels.h"

#include <algorithm>

#include <imgui.h>
#include <tinyxml.h>

#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/audio/kvn_clip_audiochannels_source.h"
#include "foundation/xml/kvn_xml_lists.h"
#include "media/cache/kvn_cached_media.h"
#include "widgets/events/kvn_io_event.h"

namespace {

constexpr const char* audio_routing_attribute = "audio_channel_routing";

// The style's check-mark colour at full alpha; ImGui's default one while
// there is no ImGui context.
std::uint32_t routing_wire_colour() {
    ImVec4 colour(0.26f, 0.59f, 0.98f, 1.0f);
    if (ImGui::GetCurrentContext()) colour = ImGui::GetStyle().Colors[ImGuiCol_CheckMark];
    colour.w = 1.0f;
    return ImGui::ColorConvertFloat4ToU32(colour);
}

}  // namespace

kvn_clip_audiochannels::kvn_clip_audiochannels(std::uint32_t owner_id, int output_count)
    : id_text(wxString::Format("%u", static_cast<unsigned>(owner_id))), wire_colour(routing_wire_colour()) {
    const int count = std::max(output_count, 0);
    outputs.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        outputs.push_back(std::make_unique<kvn_outchannel>(*this, index));
        outputs.back()->set_name(wxString::Format("channel/%d", index + 1));
        outputs.back()->set_parent(get_parent());
    }
}

// Removes the outputs from last to first while the other members still exist, since each output
// was made with a reference to this object.
kvn_clip_audiochannels::~kvn_clip_audiochannels() {
    while (!outputs.empty()) outputs.pop_back();
}

// Gives 0 without a parent or when the parent is not an audio source, and rebuild then routes no
// output.
int kvn_clip_audiochannels::source_channel_count() const {
    const kvn_wptr<kvn_widget> owner = get_parent();
    if (!owner) return 0;
    const auto* source = dynamic_cast<const kvn_clip_audio_source*>(owner.target());
    return source ? std::max(source->get_audio_source_channel_count(), 0) : 0;
}

void kvn_clip_audiochannels::rebuild() {
    const int sources = source_channel_count();
    source_entries.clear();
    for (const auto& output : outputs) {
        const std::int32_t j = output->get_index();
        // The lower end -1 stands for no media channel; two sources give the range -1 to 1.
        output->set_range(-1, sources - 1, 1);
        output->set_parent(get_parent());
        // Outputs are matched one to one with media channels as far as these go: 2 sources and 4
        // outputs give 0, 1, -1, -1. This discards any routing made before.
        if (j < sources) {
            source_entries.push_back(
                t_audio_source_entry{wxString::Format("##in_ch_but_%d", j) + id_text, {0.0f, 0.0f}, this, j});
            set_routed(*output, j);
        } else {
            set_routed(*output, -1);
        }
    }
}

void kvn_clip_audiochannels::copy_from(const kvn_clip_audiochannels& other) {
    // Copying from itself has to stop here, because rebuild would replace the routing before it
    // was read.
    if (&other == this) return;
    // Outputs past the common count keep the default routing that rebuild gives them.
    rebuild();
    const std::size_t common = std::min(outputs.size(), other.outputs.size());
    for (std::size_t i = 0; i < common; ++i) outputs[i]->set_value(other.outputs[i]->get_int_value());
}

// The position in the list is the output and the number its media channel, so 1, 0 swaps the first
// two channels.
std::vector<int> kvn_clip_audiochannels::get_routing() const {
    std::vector<int> routing;
    routing.reserve(outputs.size());
    for (const auto& output : outputs) routing.push_back(output->get_int_value());
    return routing;
}

kvn_clip_audiochannels::kvn_outchannel* kvn_clip_audiochannels::get_outchannel(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= outputs.size()) return nullptr;
    return outputs[static_cast<std::size_t>(index)].get();
}

kvn_wptr<kvn_widget> kvn_clip_audiochannels::get_channel(std::int32_t index) const {
    kvn_outchannel* output = get_outchannel(index);
    return output ? output->self() : kvn_wptr<kvn_widget>();
}

bool kvn_clip_audiochannels::link(std::int32_t output, std::int32_t media_channel) {
    kvn_outchannel* channel = get_outchannel(output);
    // False also means that the link already existed, so a caller can tell whether anything was
    // set.
    if (!channel || channel->get_int_value() == media_channel) return false;
    set_routed(*channel, media_channel);
    return true;
}

bool kvn_clip_audiochannels::unlink(std::int32_t output, std::int32_t media_channel) {
    kvn_outchannel* channel = get_outchannel(output);
    if (!channel) return false;
    // With kvn_no_index the output is cleared whatever it plays. Otherwise it is cleared only
    // while it still plays the given channel, which leaves a newer link alone.
    if (media_channel != kvn_no_index && channel->get_int_value() != media_channel) return false;
    set_routed(*channel, -1);
    return true;
}

void kvn_clip_audiochannels::store_routing_xml(TiXmlElement* element) const {
    const std::vector<int> routing = get_routing();
    xml_put_int_vector(element, {audio_routing_attribute, &routing});
}

bool kvn_clip_audiochannels::load_routing_xml(const TiXmlElement* element) {
    // Without the attribute the outputs are left untouched, and false tells the caller that
    // nothing was loaded.
    if (!element || !element->Attribute(audio_routing_attribute)) return false;
    std::vector<int> items;
    auto* readable = const_cast<TiXmlElement*>(element);
    xml_get_int_vector(readable, {audio_routing_attribute, &items});
    // Every output is set, so nothing of the former routing remains: a stored 1, 0 on four outputs
    // gives 1, 0, -1, -1. Items past the last output are ignored.
    for (std::size_t i = 0; i < outputs.size(); ++i) set_routed(*outputs[i], i < items.size() ? items[i] : -1);
    return true;
}

void kvn_clip_audiochannels::apply_to_media(kvn_cached_media* media, const kvn_wptr<kvn_clip>& clip) const {
    if (media) media->set_audio_mapping(clip, get_routing());
}

void kvn_clip_audiochannels::set_routed(kvn_outchannel& output, int media_channel) {
    // The channel number travels as the event's float value, which holds whole numbers of this
    // size exactly.
    output.set_value_from(kvn_io_event{0.0f, static_cast<float>(media_channel), kvn_io_event::mode_fix, 0});
}
