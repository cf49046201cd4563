/*
 * Builds one output's control: its label and range come from the owning routing, and it starts
 * unrouted.
 */
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"

kvn_clip_audiochannels::kvn_outchannel::kvn_outchannel(kvn_clip_audiochannels& owner_routing, std::int32_t channel)
    : label(wxString::Format("##out_ch_but_%d", channel) + owner_routing.get_id_text()),
      index(channel),
      owner(&owner_routing) {
    set_caption(wxString::Format("%d", channel));
    // Without media channels the range is -1 .. -1, which leaves room for "none" alone.
    set_range(-1, owner->source_channel_count() - 1, 1);
    set_value(-1);
}
