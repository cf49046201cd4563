// The tracks in the application: the engine slots of the track manager and
// the layer manager (made one after the other when the main canvas's OpenGL
// starts; the widget registry deletes them with its other top-layer widgets
// at shut-down; the layer manager is made with the track manager), the
// active track for the layers, the remote-control entries of both managers
// and the tracks' rebuild after a show was loaded. Both managers' panels
// (Tracks, Layers) join the right-hand panel group of the layout host once
// one is attached. Both managers are made
// with the track services handed to it.
//
// GUI thread only.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_built_engine_objects;
class kvn_engine_objects;
class kvn_layermanager;
class kvn_shell_layout_host;
class kvn_track_services;
class kvn_trackmanager;

class kvn_track_wiring {
public:
    // The services and the built engine objects, whose widget registry the
    // managers enter their addresses in, outlive this object.
    kvn_track_wiring(kvn_track_services& services, const kvn_built_engine_objects& built);
    ~kvn_track_wiring();
    kvn_track_wiring(const kvn_track_wiring&) = delete;
    kvn_track_wiring& operator=(const kvn_track_wiring&) = delete;

    // Fills the two slots of objects and installs the layers' active-track
    // source.
    void install(kvn_engine_objects& objects);
    // Empties the two slots and removes what install installed (the
    // objects must be destroyed first).
    void uninstall(kvn_engine_objects& objects);

    // The host whose right-hand group shows the managers' panels (it
    // outlives this object; null: none).
    void attach_layout_host(kvn_shell_layout_host* host) { layout_host_ = host; }

    // The objects while they exist, else null.
    kvn_trackmanager* track_manager() const;
    kvn_layermanager* layer_manager() const;

    // After a show was loaded: the tracks rebuild their programs and publish
    // their state (nothing without a track manager).
    void update_tracks_after_show_load();

private:
    void create_track_manager();
    void create_layer_manager();
    void destroy_track_manager();
    void destroy_layer_manager();

    kvn_track_services& services_;
    const kvn_built_engine_objects& built_;
    kvn_shell_layout_host* layout_host_ = nullptr;
    // The widget registry owns top-layer widgets and deletes them when it
    // goes at shut-down; these only refer to them.
    kvn_wptr<kvn_trackmanager> track_manager_;
    kvn_wptr<kvn_layermanager> layer_manager_;
};
