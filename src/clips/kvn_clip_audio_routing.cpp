// The clip's side of its audio channel routing: the media's channel count
// for the routing, the routing handed to the media, the output channels
// for remote addresses and the routing's attribute on the clip's element.
#include <algorithm>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_audiochannels.h"
#include "media/kvn_cached_media.h"

int kvn_clip::get_audio_source_channel_count() const {
    if (!media || !media->has_audio()) return 0;
    return std::max(media->audio_channels, 0);
}

void kvn_clip::refresh_audio_routing() {
    if (channels) channels->rebuild();
    apply_audio_routing();
}

void kvn_clip::apply_audio_routing() {
    if (channels) channels->apply_to_media(media, kvn_wptr<kvn_clip>(this));
}

kvn_wptr<kvn_widget> kvn_clip::get_audio_channel(std::int32_t index) const {
    return channels ? channels->get_channel(index) : kvn_wptr<kvn_widget>();
}

void kvn_clip::store_audio_routing_xml(TiXmlElement* element) const {
    if (channels) channels->store_routing_xml(element);
}

bool kvn_clip::load_audio_routing_xml(const TiXmlElement* element) {
    if (!channels || !channels->load_routing_xml(element)) return false;
    apply_audio_routing();
    return true;
}
