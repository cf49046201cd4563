// The canonical remote-control address of a widget: its own address, else
// its place in a preload's layer settings, below a parent with an address,
// or in a layer of a track.
#include <cstdint>

#include "widgets/addresses/kvn_address_show.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

namespace {

// "/kvn/track/t/layer/l/..." for the first layer of a track that holds the
// widget; empty text when none does.
wxString track_layer_address(const kvn_address_show& show, const kvn_wptr<kvn_widget>& parent,
                             const kvn_wptr<kvn_widget>& widget) {
    if (!show.trackmanager) return {};
    const kvn_address_trackmanager& tracks = *show.trackmanager;
    for (std::int32_t t = 0; t < tracks.get_track_count(); ++t) {
        const kvn_wptr<kvn_widget> track = tracks.get_track_widget(t);
        if (!track) continue;
        for (std::int32_t l = 0; l < tracks.get_layer_count_of(track); ++l) {
            wxString address = wxString::Format("/kvn/track/%d/layer/%d/", t + 1, l + 1);
            kvn_widgetregistry::build_clip_address(address, tracks.get_layer_of(track, l), parent, widget);
            if (!address.empty()) return address;
        }
    }
    return {};
}

}  // namespace

wxString kvn_widgetregistry::preload_layer_address_of(const kvn_wptr<kvn_widget>& parent,
                                                      const kvn_wptr<kvn_widget>& widget) const {
    const kvn_wptr<kvn_address_preloadbank>& bank = address_show_.preloads;
    if (!bank) return {};
    for (std::int32_t place = 0; place < bank->get_place_count(); ++place) {
        const kvn_wptr<kvn_address_preload> preload = bank->find_preload(place);
        if (!preload) continue;
        wxString address = wxString::Format("/kvn/preload/%u/layer/", static_cast<unsigned>(place + 1));
        build_clip_address(address, preload->get_own_layer(), parent, widget);
        if (!address.empty()) return address;
    }
    return {};
}

wxString kvn_widgetregistry::address_of(const kvn_wptr<kvn_widget>& widget) const {
    const kvn_widget& object = *widget;  // "Null pointer" for an empty reference
    if (object.has_address()) return object.get_address();
    const kvn_wptr<kvn_widget> parent = object.get_parent();
    if (!parent) return {};

    const kvn_address_show& show = address_show_;
    if (wxString address = preload_layer_address_of(parent, widget); !address.empty()) return address;
    if (parent->has_address()) return parent->get_address() + "/" + object.get_name().BeforeFirst(':');
    return track_layer_address(show, parent, widget);
}
