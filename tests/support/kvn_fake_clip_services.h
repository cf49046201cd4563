// Clip services for tests: the answers of a program with no Live Editor
// (no rectangle, no canvas, no clips),
// no media cache, no tracks, no synchronised positions and no media library
// (which reports IO009), the effect renderer and library a test puts in
// (none: no renderer, the library's defaults) and the project paths a test
// puts in (none: every path as it is), the settings store a test points it
// at (else a scratch store of its own) and the widget registry a test made
// (it enters the context's slot). Tests override what they watch.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_library.h"
#include "clips/kvn_effect_renderer.h"
#include "foundation/report/kvn_report.h"
#include "kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

namespace kvn_test {

class default_clip_services : public kvn_clip_services {
public:
    double has_clip_sync(const std::string& /*sync_key*/) override { return -33.0; }
    void remove_clip_sync(const std::string& /*sync_key*/) override {}
    bool editor_exists() override { return false; }
    void remove_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) override {}
    void raise_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) override {}
    kvn_wptr<kvn_clip> top_live_clip() override { return {}; }
    kvn_rect live_editor_screen_rect() override { return {}; }
    float live_editor_width() override { return 0.0f; }
    void clamp_to_live_canvas(float& /*x*/, float& /*y*/, float /*w*/, float /*h*/) override {}
    void center_live_view_on(float /*x*/, float /*y*/) override {}
    kvn_wptr<kvn_layer> place_on_active_track(const kvn_wptr<kvn_clip>& /*clip*/,
                                              std::int32_t /*layer_index*/) override {
        return {};
    }
    kvn_wptr<kvn_layer> selected_layer() override { return {}; }
    bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& /*layer*/) override { return false; }
    kvn_effect_renderer* effect_renderer() override { return renderer; }
    kvn_effect_library& effect_library() override { return library ? *library : default_library; }
    void detach_effect_owner(const kvn_wptr<kvn_clip>& clip) override {
        if (renderer) renderer->detach_owner(kvn_wptr<kvn_widget>(clip));
    }
    void drop_owner_parameters(const kvn_wptr<kvn_clip>& clip) override {
        if (renderer) renderer->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
    }
    double layer_level(const kvn_wptr<kvn_widget>& /*layer*/) override { return 1.0; }
    double master_opacity() override { return 1.0; }
    int audio_output_count() override { return 2; }
    kvn_globalmediacache* media_cache() override { return nullptr; }
    wxString library_media_name(int /*folder*/, int /*file*/) override {
        KVN_ERROR("IO009:No CITP Media Server open, check CITP/Art-Net configuration");
        return {};
    }
    wxString project_relative_path(const wxString& path) override { return make_relative ? make_relative(path) : path; }
    wxString project_resolved_path(const wxString& path) override { return resolve ? resolve(path) : path; }
    kvn_config& config() override { return store ? *store : *own_store; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }

    kvn_effect_renderer* renderer = nullptr;
    std::function<wxString(const wxString&)> make_relative;
    std::function<wxString(const wxString&)> resolve;
    kvn_effect_library* library = nullptr;
    kvn_effect_library default_library;
    // The store the clips read; null: own_store.
    kvn_config* store = nullptr;
    scratch_config own_store;
};

}  // namespace kvn_test
