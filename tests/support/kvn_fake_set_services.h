// Set services for tests: the answers of a program with no show name to
// keep, no master output and no playlist, where an IO map key connects the
// patch to the set's address, and the track manager the test puts in `tracks`.
// Tests override what they watch.
#pragma once
#include <tinyxml.h>

#include "preload/kvn_set_services.h"
#include "widgets/kvn_mapfacet.h"

namespace kvn_test {

class default_set_services : public kvn_set_services {
public:
    kvn_trackmanager* track_manager() override { return tracks; }
    void set_show_name(const wxString& /*path*/) override {}
    void mark_show_modified(bool /*modified*/) override {}
    void store_render(TiXmlElement& /*render*/) override {}
    void load_render(const TiXmlElement& /*element*/, std::int32_t /*engine_time_ms*/) override {}
    void drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& /*cell*/, const TiXmlElement& /*patch*/) override {}
    void connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& /*set*/, const wxString& address,
                        std::int32_t delta) override {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(key.target())) facet->connect_patch(address, delta);
    }

    kvn_trackmanager* tracks = nullptr;
};

}  // namespace kvn_test
