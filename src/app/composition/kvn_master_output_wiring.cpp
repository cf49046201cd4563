/*
 * Makes and takes down the program's master output and everything fed by it. The install step
 * hands the engine slot callbacks, so the slot decides when the master output comes and goes. Each
 * finished frame goes to the virtual senders first and then to the virtual camera, as sinks added
 * in that order. The registry owns the master output, so this object reaches it through a weak
 * reference that can turn null.
 */
#include "app/composition/kvn_master_output_wiring.h"

#include <GL/glew.h>

#include <stdexcept>

#include "app/composition/kvn_make_registered.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_engine_objects.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "render/kvn_render.h"
#include "render/kvn_render_panel.h"
#include "render/kvn_virtual_sender_entries.h"

kvn_master_output_wiring::kvn_master_output_wiring(kvn_track_wiring& tracks, kvn_built_engine_objects& built,
                                                   kvn_render_size_source& render_size, kvn_config& config)
    : tracks_(tracks), config_(config), services_(built, render_size) {}

kvn_master_output_wiring::~kvn_master_output_wiring() = default;

void kvn_master_output_wiring::create_master_output() {
    const kvn_trackmanager* tracks = tracks_.track_manager();
    // Checked before anything is made, so a call in the wrong order leaves no half-built output
    // behind.
    if (!tracks) throw std::logic_error("The master output is made after the track manager");
    render_ = kvn_make_registered<kvn_render>(services_, *tracks);
    open_virtual_senders(*render_.target());
    // The master output's construction opened the camera's frame block; the
    // camera takes each frame after the senders.
    if (kvn_virtual_camera_writer* camera = services_.camera_writer()) render_->add_output_sink(camera);
    if (layout_host_)
        layout_host_->set_right_panel_member(kvn_right_panel::master_output, &render_->get_panel(),
                                             kvn_wptr<kvn_widget>(render_.target()));
}

void kvn_master_output_wiring::open_virtual_senders(kvn_render& render) {
    const int frame_rate = config_.get(kvn_settings::performance_framerate);
    // Size and rate are read once, when the senders open; a later change of either does not reach
    // them from here.
    const auto [width, height] = services_.render_size();
    virtual_senders_.open(make_ndi_sender_entry(), make_spout_sender_entry(), width, height, frame_rate);
    render.add_output_sink(&virtual_senders_);
}

void kvn_master_output_wiring::destroy_master_output() {
    // The host holds a pointer to a panel inside the master output, so it must let go before the
    // target is destroyed.
    if (layout_host_) layout_host_->set_right_panel_member(kvn_right_panel::master_output, nullptr);
    // Null when the registry has already deleted the master output; the senders and the camera
    // memory are closed even then.
    if (kvn_render* render = master_output()) render->remove_output_sink(&virtual_senders_);
    virtual_senders_.close();
    render_.destroy_target();
    services_.close_virtual_camera_memory();
}

void kvn_master_output_wiring::bind_output_texture(bool final_output) const {
    const kvn_render* render = master_output();
    glBindTexture(GL_TEXTURE_2D, render ? render->get_output_texture(final_output) : 0);
}

kvn_render* kvn_master_output_wiring::master_output() const { return render_.target(); }

void kvn_master_output_wiring::install(kvn_engine_objects& objects) {
    // The callbacks capture this object, and the destructor does not empty the slot: uninstall
    // must run before this object goes.
    objects.install(kvn_engine_object::master_output,
                    {[this] { create_master_output(); }, [this] { destroy_master_output(); },
                     [this] { return static_cast<kvn_widget*>(master_output()); }});
}

void kvn_master_output_wiring::uninstall(kvn_engine_objects& objects) {
    objects.clear(kvn_engine_object::master_output);
}
