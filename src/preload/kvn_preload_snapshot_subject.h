// kvn_preload_snapshot_subject: what a property snapshot reads and writes of
// a preload (kvn_preload_property_snapshot). The preload clip implements it.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_clip;
class kvn_layer;

class kvn_preload_snapshot_subject {
public:
    virtual ~kvn_preload_snapshot_subject() = default;

    // The preload as a clip: its named children, media, effects and audio.
    virtual kvn_clip& snapshot_clip() = 0;
    // The preload's own layer settings.
    virtual kvn_layer& snapshot_own_layer() = 0;
    // The layer that last received the preload, else its own layer settings.
    virtual kvn_layer& snapshot_current_layer() = 0;
    // The title, else the media's name; empty when it has neither.
    virtual wxString get_display_name() const = 0;
    virtual void set_title(const wxString& title) = 0;
    // Placement choice indexes (0: "First Free", "Active Track"). Setting
    // one applies the fixture placement; an index outside the list is
    // ignored.
    virtual int get_layer_placement() const = 0;
    virtual void set_layer_placement(int index) = 0;
    virtual int get_track_placement() const = 0;
    virtual void set_track_placement(int index) = 0;
};
