// kvn_set_services: what the set and its patches ask of the program around
// them (the track manager, the show name and its modified mark, the master
// output's element in set files, the playlist's trigger cells, the IO
// map's keys and the show's project paths). The
// composition hands the program's implementation to the set; its patches
// reach it through their set.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_config;
class kvn_modal_dialogs;
class kvn_trackmanager;
class kvn_widget;
class kvn_widgetregistry;

class kvn_set_services {
public:
    virtual ~kvn_set_services() = default;

    // The tracks that patches play onto and sets store; null while there
    // are none.
    virtual kvn_trackmanager* track_manager() = 0;
    // The show takes the path as its name.
    virtual void set_show_name(const wxString& path) = 0;
    // The show has unsaved changes (true) or was just saved (false).
    virtual void mark_show_modified(bool modified) = 0;
    // Appends the master output's own element to render; nothing without a
    // master output.
    virtual void store_render(TiXmlElement& render) = 0;
    // The master output reads element (engine time in ms); nothing without
    // a master output.
    virtual void load_render(const TiXmlElement& element, std::int32_t engine_time_ms) = 0;
    // A playlist cell makes trigger cells for the patch's clips, fading in
    // and out over the patch's fade-in time.
    virtual void drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& cell, const TiXmlElement& patch,
                                             std::int32_t fade_in_ms) = 0;
    // An IO map key makes a mapping line to address with the delta.
    virtual void connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& set,
                                const wxString& address, std::int32_t delta) = 0;
    // The show's project paths, which patches keep their clips' media names
    // by: a file below the show's folder made relative to it (any other
    // path stays as it is), and a stored relative name joined to the
    // show's folder when that file exists (else it stays as it is).
    virtual wxString project_relative_path(const wxString& path) = 0;
    virtual wxString project_resolved_path(const wxString& stored) = 0;
    // The settings store (the last set's template, the patches' fade-in).
    virtual kvn_config& config() = 0;
    // The widget registry, or null while there is none.
    virtual kvn_widgetregistry* registry() = 0;
    // The dialogs the set's file handling and its patches ask the user with.
    virtual kvn_modal_dialogs& dialogs() = 0;
};
