// Set services for tests: the answers of a program with no show name to
// keep, no master output and no playlist, where an IO map key connects the
// patch to the set's address, the track manager the test puts in `tracks`,
// and project paths that keep every name unless the test sets them.
// Tests override what they watch.
#pragma once
#include <tinyxml.h>

#include <functional>

#include "preload/kvn_set_services.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace kvn_test {

class default_set_services : public kvn_set_services {
public:
    kvn_trackmanager* track_manager() override { return tracks; }
    void set_show_name(const wxString& /*path*/) override {}
    void mark_show_modified(bool /*modified*/) override {}
    void store_render(TiXmlElement& /*render*/) override {}
    void load_render(const TiXmlElement& /*element*/, std::int32_t /*engine_time_ms*/) override {}
    void drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& /*cell*/, const TiXmlElement& /*patch*/,
                                     std::int32_t /*fade_in_ms*/) override {}
    void connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& /*set*/, const wxString& address,
                        std::int32_t delta) override {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(key.target())) facet->connect_patch(address, delta);
    }

    // The show's project paths: as they stand unless a test sets them.
    wxString project_relative_path(const wxString& path) override { return make_relative ? make_relative(path) : path; }
    wxString project_resolved_path(const wxString& stored) override { return resolve ? resolve(stored) : stored; }
    kvn_config& config() override { return *store; }
    // The registry the test made (it enters the context for its life) and
    // the dialogs the test installed there (else the toolkit's).
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }

    kvn_trackmanager* tracks = nullptr;
    // A store of the services' own unless a test hands its own.
    kvn_test::scratch_config own_store;
    kvn_config* store = &own_store.store();
    std::function<wxString(const wxString&)> make_relative;
    std::function<wxString(const wxString&)> resolve;
};

}  // namespace kvn_test
