// What the two ways of loading a track's "Track" element of a patch share:
// the stored ids and slots of its "Clip" and "Layer" children, making a clip
// from a "Clip" element and a layer from a "Layer" element, and the name
// keep-running compares media by.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_track_services;
class TiXmlElement;
class kvn_clip;
class kvn_layer;
class kvn_track;
class kvn_track_patch;

// Throws "Null pointer" for an empty patch.
void require_track_patch(const kvn_wptr<kvn_track_patch>& patch);

// The "id" of the element's first "InnerWidget" child; -33 without one.
int patch_clip_stored_id(const TiXmlElement& clip_element);
// The attribute as an int; -33 when missing or not a finite number.
int patch_stored_int(const TiXmlElement& element, const char* name);

// A live clip without media from the Live Editor (asked through services)
// loads the element and is remembered by the patch. Throws "Null pointer"
// when no clip can be made.
kvn_wptr<kvn_clip> load_patch_clip(kvn_track_services& services, const kvn_wptr<kvn_track_patch>& patch,
                                   const TiXmlElement& clip_element, std::int32_t load_mode);

// A new layer in slot (-33: the first free one) loads the element and is
// remembered by the patch; it sends its motor-fader feedback, and one above
// slot 0 starts a default fade-in of fade_ms (-33: the configured one).
// A slot beyond the track is reported ("LS002") and skipped; empty then, or
// when no slot is free.
kvn_wptr<kvn_layer> load_patch_layer(kvn_track& track, const kvn_wptr<kvn_track_patch>& patch,
                                     const TiXmlElement& layer_element, int slot, std::int32_t load_mode, int fade_ms);

// The file name without folder and extension; '\' separates folders as '/'
// does.
wxString patch_media_stem(const wxString& name);
