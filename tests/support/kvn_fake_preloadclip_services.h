// kvn_fake_preloadclip_services: preload clip services for tests. The
// tracks, the layer services and the Live Editor's copy maker are what the
// test points them at; the mapping elements are a list of names that
// records what each was given; the canvas and bank calls are counted or
// recorded.
#pragma once
#include <tinyxml.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_services.h"
#include "preload/kvn_preloadclip_services.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

class kvn_fake_preloadclip_services : public kvn_preloadclip_services {
public:
    kvn_trackmanager* track_manager() override { return tracks; }
    kvn_layer_services& layer_services() override { return *layers; }
    kvn_wptr<kvn_clip> add_live_clip_from(const kvn_wptr<kvn_clip>& source) override {
        return copy_maker ? copy_maker(source) : kvn_wptr<kvn_clip>();
    }
    bool assign_layer_to_mapping_element(const wxString& name, const kvn_wptr<kvn_layer>& layer) override {
        if (!element_names.count(name)) return false;
        assigned.emplace_back(name, layer.target());
        return true;
    }
    void invalidate_names() override { ++name_invalidations; }
    bool is_preview_tab_active() override { return preview_tab; }
    bool is_playlist_tab_active() override { return playlist_tab; }
    void ensure_free_place() override { ++free_place_requests; }
    bool import_patch(const TiXmlElement& patch, unsigned place_index) override {
        imported.emplace_back(patch.Value() ? patch.Value() : "", place_index);
        return true;
    }
    void open_media_files(const wxArrayString& names, unsigned place_index) override {
        opened.emplace_back(names, place_index);
    }
    const kvn_shift_key_reader& shift_key() override { return shift; }
    kvn_config& config() override { return *store; }
    // The registry the test made (it enters the context for its life).
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    std::vector<wxString> list_warp_element_names() override { return warp_names; }
    void show_assigned_layer_on_element(const wxString& name) override { elements_shown.push_back(name); }

    kvn_fake_shift_key shift;
    // A store of the services' own unless a test hands its own.
    kvn_test::scratch_config own_store;
    kvn_config* store = &own_store.store();
    kvn_trackmanager* tracks = nullptr;
    kvn_layer_services* layers = nullptr;
    std::function<kvn_wptr<kvn_clip>(const kvn_wptr<kvn_clip>&)> copy_maker;
    std::set<wxString> element_names;
    std::vector<std::pair<wxString, kvn_layer*>> assigned;
    std::vector<wxString> warp_names;
    std::vector<wxString> elements_shown;
    int name_invalidations = 0;
    bool preview_tab = false;
    bool playlist_tab = false;
    int free_place_requests = 0;
    std::vector<std::pair<std::string, unsigned>> imported;
    std::vector<std::pair<wxArrayString, unsigned>> opened;
};
