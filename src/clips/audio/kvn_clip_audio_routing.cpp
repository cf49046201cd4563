// The clip's side of its audio channel routing: the media's channel count
// for the routing, the routing handed to the media, the output channels
// for remote addresses and the routing's attribute on the clip's element.
#include <algorithm>

#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/kvn_clip.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// While the clip rewrites its whole routing, the single changes are not
// sent; the clip sends the result once.
class kvn_clip_routing_quiet {
public:
    explicit kvn_clip_routing_quiet(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~kvn_clip_routing_quiet() { flag_ = before_; }
    kvn_clip_routing_quiet(const kvn_clip_routing_quiet&) = delete;
    kvn_clip_routing_quiet& operator=(const kvn_clip_routing_quiet&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace

int kvn_clip::get_audio_source_channel_count() const {
    if (!media || !media->has_audio()) return 0;
    return std::max(media->audio_channels, 0);
}

void kvn_clip::refresh_audio_routing() {
    if (channels) {
        const kvn_clip_routing_quiet quiet(routing_quiet);
        channels->rebuild();
    }
    apply_audio_routing();
}

void kvn_clip::copy_audio_routing(const kvn_clip& other) {
    if (!channels || !other.channels) return;
    const kvn_clip_routing_quiet quiet(routing_quiet);
    channels->copy_from(*other.channels);
}

void kvn_clip::on_audio_channel_changed(float kind) {
    if (!routing_quiet && kind == kvn_intcontrol::kind_changed) apply_audio_routing();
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
    if (!channels) return false;
    {
        const kvn_clip_routing_quiet quiet(routing_quiet);
        if (!channels->load_routing_xml(element)) return false;
    }
    apply_audio_routing();
    return true;
}
