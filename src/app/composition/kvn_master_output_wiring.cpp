#include "app/composition/kvn_master_output_wiring.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>

#include "app/composition/kvn_app_render_services.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_engine_objects.h"
#include "render/kvn_render.h"
#include "widgets/kvn_wptr.h"

namespace {

kvn_wptr<kvn_render>& master_output_ref() {
    static kvn_wptr<kvn_render> ref;
    return ref;
}

kvn_app_render_services& master_output_services() {
    static kvn_app_render_services services;
    return services;
}

// The master output composes the track manager's tracks: it is made after
// it.
void create_master_output() {
    const kvn_trackmanager* tracks = engine_track_manager();
    if (!tracks) throw std::logic_error("The master output is made after the track manager");
    auto made = std::make_unique<kvn_render>(master_output_services(), *tracks);
    master_output_ref() = kvn_wptr<kvn_render>(made.get());
    made.release();  // the widget registry's strong reference keeps it from here on
}

}  // namespace

void kvn_bind_master_output_texture(bool final_output) {
    const kvn_render* render = engine_master_output();
    glBindTexture(GL_TEXTURE_2D, render ? render->get_output_texture(final_output) : 0);
}

kvn_render* engine_master_output() { return master_output_ref().target(); }

void kvn_render_master_output_frame() {
    if (kvn_render* render = engine_master_output()) render->draw();
}

void kvn_install_master_output_wiring(kvn_engine_objects& objects, const kvnApp* app) {
    master_output_services().attach(app);
    objects.install(kvn_engine_object::master_output,
                    {create_master_output, [] { master_output_ref().destroy_target(); },
                     [] { return static_cast<kvn_widget*>(engine_master_output()); }});
}

void kvn_uninstall_master_output_wiring(kvn_engine_objects& objects) {
    objects.clear(kvn_engine_object::master_output);
    master_output_services().attach(nullptr);
}
