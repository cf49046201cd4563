// The master output in the application: the engine slot "master output"
// (made after the track and layer managers when the main canvas's OpenGL
// starts; the widget registry deletes it with its other top-layer widgets
// at shut-down; it draws its frame as a top-layer widget), the texture the
// output windows show. It is made with the program's render services and
// composes the tracks of the track wiring.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_render_services.h"
#include "foundation/refs/kvn_wptr.h"
#include "platform/kvn_ndi_null_runtime.h"
#include "platform/kvn_spout_null_runtime.h"
#include "render/kvn_virtual_sender_sink.h"

class kvn_built_engine_objects;
class kvn_engine_objects;
class kvnApp;
class kvn_render;
class kvn_config;
class kvn_shell_layout_host;
class kvn_track_wiring;

class kvn_master_output_wiring {
public:
    // All outlive this object; built gives the effect renderer and the
    // widget registry.
    kvn_master_output_wiring(kvn_config& config, kvn_track_wiring& tracks, kvn_built_engine_objects& built,
                             kvn_render_size_source& render_size);
    ~kvn_master_output_wiring();
    kvn_master_output_wiring(const kvn_master_output_wiring&) = delete;
    kvn_master_output_wiring& operator=(const kvn_master_output_wiring&) = delete;

    // Fills the slot of objects.
    void install(kvn_engine_objects& objects);
    // Empties the slot (the master output must be destroyed first).
    void uninstall(kvn_engine_objects& objects);

    // The master output while it exists, else null.
    kvn_render* master_output() const;

    // Binds, as the 2D texture of the current texture unit, the master
    // output's final output texture (true) or its mapped output (false); 0
    // without a master output.
    void bind_output_texture(bool final_output) const;

    // The host whose right-hand panels take the master output's window
    // "Output" (null: none); it outlives this object.
    void attach_layout_host(kvn_shell_layout_host* host) { layout_host_ = host; }

    // The master output's services (the keystone wiring attaches its
    // editor's mapping pass to them).
    kvn_app_render_services& render_services() { return services_; }

private:
    // The master output composes the track manager's tracks: it is made
    // after it.
    void create_master_output();
    // Destroys it, then closes the virtual senders and the camera's frame
    // block.
    void destroy_master_output();

    kvn_config& config_;
    kvn_track_wiring& tracks_;
    kvn_app_render_services services_;
    kvn_wptr<kvn_render> render_;

    // NDI and Spout senders of the widgets chosen in the media settings:
    // opened with the master output, closed before it goes.
    void open_virtual_senders(kvn_render& render);
    kvn_ndi_null_runtime ndi_runtime_;
    kvn_spout_null_runtime spout_runtime_;
    kvn_shell_layout_host* layout_host_ = nullptr;
    kvn_virtual_sender_sink virtual_senders_;
};
