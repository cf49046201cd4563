/*
 * Keeps one program-wide pointer to the set's services, which kvn_install_set_services writes and
 * kvn_get_set_services reads anew at each call.
 */
#include "preload/kvn_set_services.h"

#include "widgets/kvn_mapfacet.h"

namespace {

// A function-local static is initialised on first use, so installing works even while other
// globals are being constructed.
kvn_set_services*& installed_set_services() {
    static kvn_set_services* services = nullptr;
    return services;
}

}  // namespace

void kvn_set_services::set_show_name(const wxString& /*path*/) {}

void kvn_set_services::mark_show_modified(bool /*modified*/) {}

void kvn_set_services::store_render(TiXmlElement& /*render*/) {}

void kvn_set_services::load_render(const TiXmlElement& /*element*/, std::int32_t /*engine_time_ms*/) {}

void kvn_set_services::drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& /*cell*/,
                                                   const TiXmlElement& /*patch*/) {}

void kvn_set_services::connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& set,
                                      const wxString& /*address*/, std::int32_t /*delta*/) {
    // A key that is not a kvn_mapfacet is passed over, since the cast yields null.
    if (auto* facet = dynamic_cast<kvn_mapfacet*>(key.target())) facet->connect_widget(set);
}

// Only the pointer is stored, so the object has to outlive its use here.
void kvn_install_set_services(kvn_set_services* services) { installed_set_services() = services; }

kvn_set_services& kvn_get_set_services() {
    static kvn_set_services defaults;
    kvn_set_services* services = installed_set_services();
    return services ? *services : defaults;
}
