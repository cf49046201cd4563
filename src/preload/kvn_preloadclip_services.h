// kvn_preloadclip_services: what a preload clip asks of the program around
// it: the tracks it plays onto, the Live Editor that makes the copies it
// plays, the keystone editor that shows a copy on a named mapping element,
// the preloads canvas (its cached names, the current tab's preview option,
// whether the Playlist tab is current) and the preload bank (free places,
// patch imports, files dropped on a place). The composition hands the
// program's implementation to whoever makes preload places; each preload
// keeps it for its life.
//
// GUI thread only.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_config;
class kvn_clip;
class kvn_layer;
class kvn_layer_services;
class kvn_shift_key_reader;
class kvn_trackmanager;
class kvn_widgetregistry;

class kvn_preloadclip_services {
public:
    virtual ~kvn_preloadclip_services() = default;

    // The tracks; null while there are none.
    virtual kvn_trackmanager* track_manager() = 0;
    // The services of the preload's own layer settings.
    virtual kvn_layer_services& layer_services() = 0;
    // The Live Editor makes a clip copying source (media, settings,
    // effects); empty without an editor.
    virtual kvn_wptr<kvn_clip> add_live_clip_from(const kvn_wptr<kvn_clip>& source) = 0;
    // The mapping element of that name is given the layer; false when no
    // element has the name (or there is no keystone editor).
    virtual bool assign_layer_to_mapping_element(const wxString& name, const kvn_wptr<kvn_layer>& layer) = 0;
    // The preloads canvas forgets its cached names.
    virtual void invalidate_names() = 0;
    // The current preload tab shows the open preload on a preview layer.
    virtual bool is_preview_tab_active() = 0;
    // The editor's current tab is the Playlist.
    virtual bool is_playlist_tab_active() = 0;
    // The bank makes sure a free place exists.
    virtual void ensure_free_place() = 0;
    // The bank unpacks the patch's clips and layers from the place on;
    // false when the element is no patch.
    virtual bool import_patch(const TiXmlElement& patch, unsigned place_index) = 0;
    // The bank loads the files into places from the place on.
    virtual void open_media_files(const wxArrayString& names, unsigned place_index) = 0;
    // Whether Shift is held.
    virtual const kvn_shift_key_reader& shift_key() = 0;
    // The settings store (fixture mode, the text clips' placement).
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;

    // ---- the settings window's mapping-element chooser ----
    // The names of the plain warp elements, in the editor's order; empty
    // without a keystone editor.
    virtual std::vector<wxString> list_warp_element_names() = 0;
    // The element of that name shows its assigned layer (its track
    // selector becomes -1); nothing when no element has the name.
    virtual void show_assigned_layer_on_element(const wxString& name) = 0;
};
