// The tracks in the application: the engine slots of the track manager and
// the layer manager (made one after the other when the main canvas's OpenGL
// starts; the widget registry deletes them with its other top-layer widgets
// at shut-down; the layer manager is made with the track manager), the
// active track for the layers, the remote-control entries of both
// managers, the track services both managers are made with, the clip
// services that put clips onto tracks and the tracks' rebuild after a show
// was loaded.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_clip_services.h"

class kvn_clip_services;
class kvn_engine_objects;
class kvn_layermanager;
class kvn_trackmanager;

// Fills the two slots of objects and installs the layers' active-track
// source.
void kvn_install_track_wiring(kvn_engine_objects& objects);
// Empties the two slots and removes what kvn_install_track_wiring
// installed (the objects must be destroyed first).
void kvn_uninstall_track_wiring(kvn_engine_objects& objects);

// The objects while they exist, else null.
kvn_trackmanager* engine_track_manager();
kvn_layermanager* engine_layer_manager();

// The application's clip services, which the editor hands to the clips it
// makes.
kvn_app_clip_services_impl& kvn_app_clip_services();

// After a show was loaded: the tracks rebuild their programs and publish
// their state (nothing without a track manager).
void kvn_update_tracks_after_show_load();
