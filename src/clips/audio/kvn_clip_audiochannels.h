// kvn_clip_audiochannels: a clip's audio channel routing. For every channel
// of the audio output one integer control (kvn_outchannel) holds the media
// channel that output plays, -1 for none; the routing as a whole is their
// values in output order.
//
// The number of outputs is fixed at construction (the clip asks its
// services for the audio output's channel count). The media side follows the
// owning clip, found as this widget's parent (kvn_clip_audio_source): the
// clip calls rebuild whenever its media changes and copy_from when it copies
// another clip. Each output channel is named "channel/" + (index + 1) and
// has the clip as parent, so remote addresses reach it below the clip.
//
// Stored as the attribute "audio_channel_routing" of the clip's element,
// each value in "%d" joined by "," ("0,1,-1,-1").
//
// Kind number 5; drawn by explicit calls from the clip's audio panel, not
// by the widget tree. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "clips/audio/kvn_clip_audiochannels_source_entry.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_cached_media;
class kvn_clip;
class TiXmlElement;

class kvn_clip_audiochannels : public virtual kvn_widget {
public:
    class kvn_outchannel;

    static constexpr int kind = kvn_widget_kind::clip_audio_channels;
    // "No relink in progress".
    static constexpr std::int32_t no_relink = kvn_no_index;

    // Makes output_count unrouted output channels (none for a count below
    // 1). owner_id is the owning
    // clip's widget id; it tells this panel's ImGui items and drag payloads
    // apart from those of other clips.
    kvn_clip_audiochannels(std::uint32_t owner_id, int output_count);
    // Deletes the output channels from the last to the first.
    ~kvn_clip_audiochannels() override;

    int get_type_id() const override { return kind; }

    // The media channel count of the parent clip: 0 when the parent is no
    // clip, has no media loaded or the media has no audio.
    int source_channel_count() const;
    // Follows the media: every output's range becomes -1 .. channels - 1,
    // output j plays media channel j where the media has it and nothing
    // otherwise, and the panel gets one source entry per routed output.
    void rebuild();
    // rebuild, then every output both routings have takes other's value.
    void copy_from(const kvn_clip_audiochannels& other);
    std::vector<int> get_routing() const;
    std::size_t get_channel_count() const { return outputs.size(); }
    // The output channel at the 0-based index; none outside the list.
    kvn_wptr<kvn_widget> get_channel(std::int32_t index) const;
    kvn_outchannel* get_outchannel(std::int32_t index) const;
    // Routes the output to the media channel; false when it plays that
    // channel already or the output does not exist.
    bool link(std::int32_t output, std::int32_t media_channel);
    // Unroutes the output; with a media channel (not -33) only when the
    // output plays that one. False when nothing was unrouted.
    bool unlink(std::int32_t output, std::int32_t media_channel);

    // Writes "audio_channel_routing" on the element.
    void store_routing_xml(TiXmlElement* element) const;
    // Reads "audio_channel_routing": output i takes item i (clamped into
    // its range), outputs past the items become -1, items past the outputs
    // are ignored. False, with nothing changed, when the element has no
    // such attribute.
    bool load_routing_xml(const TiXmlElement* element);

    // Hands the routing to the media (when there is one) for the clip.
    void apply_to_media(kvn_cached_media* media, const kvn_wptr<kvn_clip>& clip) const;

    const wxString& get_id_text() const { return id_text; }
    const std::vector<t_audio_source_entry>& get_source_entries() const { return source_entries; }
    // Where the routing area starts (window-local); the clip's panel sets
    // it before it draws the outputs.
    void set_panel_origin(float x, float y) { panel_origin = {x, y}; }

    // ---- drawing (kvn_clip_audiochannels_draw.cpp), inside an ImGui window ----
    // The output column: one radio button per output, dragged away to
    // route it (unrouted) or to move its wire (routed), a drop target of
    // media channels and of moved wires; a moved wire let go over no output
    // unroutes its output. True when the routing changed.
    bool draw_outputs();
    // The media channels' column, each a drag source and a drop target of
    // unrouted outputs. True when the routing changed.
    bool draw_sources();
    // One wire per routed output whose media channel has an entry.
    void draw_wires();
    std::int32_t get_relink_channel() const { return relink_channel; }
    std::uint32_t get_wire_colour() const { return wire_colour; }

private:
    // Part of draw_outputs: the output's button, drag source and drop
    // target; true when a drop made a link.
    bool draw_channel_button(kvn_outchannel& output);
    bool accept_output_drop(kvn_outchannel& output);
    // The entry of that media channel, or null.
    t_audio_source_entry* find_source_entry(std::int32_t media_channel);

    // Sets the output's value through the value record of a control input.
    void set_routed(kvn_outchannel& output, int media_channel);

    std::vector<std::unique_ptr<kvn_outchannel>> outputs;
    std::vector<t_audio_source_entry> source_entries;
    wxString id_text;
    std::int32_t relink_channel = no_relink;
    std::array<float, 2> panel_origin{0.0f, 0.0f};
    std::uint32_t wire_colour = 0;
};
