// kvn_track_patch: what the track manager and the tracks need of a patch
// (widget kind 9): its stored "KovantaPatch_V2_0" element with one "Track"
// child per stored track, its fade settings, the layers and clips it filled,
// and its preview picture. The patch of the set implements it.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <memory>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class TiXmlElement;
class kvn_clip;
class kvn_layer;

class kvn_track_patch : public virtual kvn_widget {
public:
    // A copy of the stored element.
    virtual std::unique_ptr<TiXmlElement> get_xml_copy() const = 0;
    // Appends a copy of element as the last child of the stored element.
    virtual void set_xml(const TiXmlElement& element) = 0;
    // The text of the fade_in_mode choice.
    virtual wxString get_fade_in_mode() const = 0;
    virtual void set_fade_in_mode(const wxString& text) = 0;
    virtual bool get_force_use_patch_fade_mode() const = 0;
    // Milliseconds.
    virtual int get_fade_in_time() const = 0;
    // The keep_running toggle is above 0.5.
    virtual bool is_keep_running() const = 0;
    // A layer or clip filled from the patch (expired entries dropped first).
    virtual void add_layer(const kvn_wptr<kvn_layer>& layer) = 0;
    virtual void add_clip(const kvn_wptr<kvn_clip>& clip) = 0;
    // The preview picture and its size, chosen by the patch.
    virtual GLuint get_patch_preview_texture() = 0;
    virtual int get_patch_preview_width() const = 0;
    virtual int get_patch_preview_height() const = 0;
};
