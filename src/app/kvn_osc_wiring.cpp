/*
 * Registers how the OSC object is made and destroyed, and fills the hooks through which OSC code
 * reaches the application.
 */
#include "app/kvn_osc_wiring.h"

#include <memory>

#include "app/kvnApp.h"
#include "app/kvn_engine_objects.h"
#include "net/kvn_osc.h"
#include "net/kvn_osc_hooks.h"
#include "showfile/kvn_show_loading.h"

namespace {

std::unique_ptr<kvn_osc> owned_osc;

void create_osc_object() {
    owned_osc = std::make_unique<kvn_osc>();
    set_kvn_osc_instance(owned_osc.get());
}

void destroy_osc_object() {
    // The shared pointer is cleared before the object is deleted, so that it does not point to a
    // destroyed object.
    set_kvn_osc_instance(nullptr);
    owned_osc.reset();
}

}  // namespace

void kvn_install_osc_wiring() {
    kvn_engine_objects::instance().install(kvn_engine_object::osc, {create_osc_object, destroy_osc_object, {}});

    kvn_osc_hooks& hooks = osc_hooks();
    // A hook that is already set is kept, so installing again does not replace it.
    if (!hooks.render_size) {
        hooks.render_size = [] {
            kvnApp* app = kvn_get_app();
            // Without an application object the size is reported as 0 by 0.
            if (!app) return std::pair<int, int>{0, 0};
            const wxSize size = app->get_render_size();
            return std::pair<int, int>{size.x, size.y};
        };
    }
    if (!hooks.load_showfile) {
        // A remote load never waits for anyone at the machine.
        hooks.load_showfile = [](const std::string& path) {
            kvn_load_showfile(wxString::FromUTF8(path), kvn_show_load_origin::remote);
        };
    }
}
