// Loading a track's patch form while the patch keeps running media: a layer
// whose clip already plays the stored media stays as it is (clip, slot and
// position), only the others are released and built again.
#include <tinyxml.h>

#include <map>
#include <set>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_patch.h"
#include "clips/tracks/kvn_track_patch_elements.h"
#include "foundation/system/kvn_no_index.h"
#include "media/cache/kvn_cached_media.h"

namespace {

// The layer in slot plays a clip whose media has the stored movie's name
// (without folder and extension, letter case counting).
bool keep_running_layer_plays(const kvn_track& track, int slot, const wxString& movie) {
    const kvn_wptr<kvn_layer> layer = track.get_layer(static_cast<unsigned>(slot));
    if (!layer) return false;
    const kvn_wptr<kvn_clip> clip = layer->get_clip();
    const kvn_cached_media* media = clip ? clip->get_media() : nullptr;
    if (!media) return false;
    return patch_media_stem(media->get_filename().GetFullPath()) == patch_media_stem(movie);
}

}  // namespace

void kvn_track::load_keep_running(const kvn_wptr<kvn_track_patch>& patch, const TiXmlElement& element) {
    require_track_patch(patch);
    std::map<int, const TiXmlElement*> clip_elements;
    std::map<int, wxString> clip_movies;
    std::map<int, const TiXmlElement*> layer_elements;
    std::set<int> kept_slots;

    for (const TiXmlElement* clip = element.FirstChildElement("Clip"); clip; clip = clip->NextSiblingElement("Clip")) {
        const int id = patch_clip_stored_id(*clip);
        if (clip_movies.contains(id)) continue;
        const char* movie = clip->Attribute("movie");
        clip_elements[id] = clip;
        clip_movies[id] = movie ? wxString::FromUTF8(movie) : wxString();
    }
    for (const TiXmlElement* layer = element.FirstChildElement("Layer"); layer;
         layer = layer->NextSiblingElement("Layer")) {
        const int slot = patch_stored_int(*layer, "positioninstack");
        const int clip_id = patch_stored_int(*layer, "clipid");
        const auto movie = clip_movies.find(clip_id);
        if (movie != clip_movies.end() && keep_running_layer_plays(*this, slot, movie->second)) {
            kept_slots.insert(slot);
            clip_elements.erase(clip_id);
        } else {
            layer_elements[slot] = layer;
        }
    }

    for (int i = 0; i < layer_count() && i < slot_count(); ++i) {
        const kvn_wptr<kvn_layer> layer = layer_slots[static_cast<std::size_t>(i)];
        if (layer && !kept_slots.contains(i)) release_layer(layer);
    }
    selected_layer_index = kvn_no_index;

    for (const auto& [id, clip] : clip_elements) load_patch_clip(services, patch, *clip, 0);
    const int fade = patch->get_fade_in_time();
    for (const auto& [slot, layer] : layer_elements)
        load_patch_layer(*this, patch, *layer, slot, 0, fade > 0 ? fade : 0);
}
