// The keystone editor in the application: the editor makes the one keystone
// editor as the content of its Keystone tab (through its shell's
// make_keystone, from its constructor) and destroys it when it goes. While
// it exists the keystone editor is the show's keystone part, the target of
// "/kvn/keystone" addresses, the master output's mapping pass and the
// output windows' proxies, and its keystone file stores and applies the
// output windows' set-up. The wiring answers the editor's questions
// (kvn_keystone2_services) with the tracks, the master output, the render
// size, the output windows and the DMX receiver.
//
// GUI thread only.
#pragma once
#include <memory>

#include "editor/kvn_editor_tab_content.h"
#include "foundation/refs/kvn_wptr.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/grabbers/kvn_keystone_dmx_output.h"
#include "keystone/kvn_keystone_preload_link.h"
#include "keystone/outputs/kvn_keystone_window_setup_link.h"

class kvn_app_render_size;
class kvn_built_engine_objects;
class kvn_config;
class kvn_modal_dialogs;
class kvn_dmx_composition;
class kvn_editor;
class kvn_keystone2;
class kvn_keystone_master_content_sources;
class kvn_master_output_wiring;
class kvn_outwin_composition;
class kvn_render;
class kvn_track_wiring;
class kvn_trackmanager;
class kvn_widgetregistry;

class kvn_keystone_wiring : private kvn_editor_tab_content,
                            private kvn_keystone2_services,
                            private kvn_keystone_preload_link,
                            private kvn_keystone_dmx_output,
                            private kvn_keystone_window_setup_link {
public:
    // All outlive this object (built: the engine objects whose widget
    // registry the editor enters its addresses in).
    kvn_keystone_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                        kvn_master_output_wiring& master_output, kvn_app_render_size& render_size,
                        const kvn_built_engine_objects& built);
    ~kvn_keystone_wiring() override;
    kvn_keystone_wiring(const kvn_keystone_wiring&) = delete;
    kvn_keystone_wiring& operator=(const kvn_keystone_wiring&) = delete;

    // The output windows' part of the composition (null takes it back); it
    // outlives its attachment.
    void attach_outputs(kvn_outwin_composition* outputs);
    // The output windows' part while it is attached, else null.
    kvn_outwin_composition* outputs() const { return outputs_; }
    // The preload bank's answers about the mapping elements its preloads
    // name (null takes them back); they outlive their attachment.
    void attach_preloads(kvn_keystone_preload_link* preloads);
    // The DMX part of the composition, to which the grabbers send (null
    // takes it back); it outlives its attachment.
    void attach_dmx(kvn_dmx_composition* dmx) { dmx_ = dmx; }

    // Makes the keystone editor (a registered widget) and hands it to the
    // editor's Keystone tab, the show parts, the addresses, the master
    // output and the output windows (nothing when it exists).
    void make_editor_keystone(kvn_editor& editor);
    // Takes it back from all of them and destroys it.
    void destroy_editor_keystone(kvn_editor& editor);

    // The keystone editor while it exists, else null.
    kvn_keystone2* keystone() const;

private:
    // ---- the Keystone tab --------------------------------------------------------------
    void draw_tab(const kvn_rect& imgui_rect) override;
    void on_tab_activated() override;
    void release_exclusive_delivery() override;

    // ---- the editor's services ----------------------------------------------------------
    kvn_keystone_preload_link& preloads() override { return *this; }
    std::int32_t track_count() const override;
    std::int32_t layer_count() const override;
    kvn_keystone_content_sources* content_sources() override;
    std::pair<int, int> render_size() override;
    kvn_modal_dialogs& dialogs() override;
    kvn_output_display_targets* display_targets() override;
    kvn_render_size_value setup_render_size() override;
    bool is_shutting_down() override;
    bool is_keystone_tab_active() override;
    kvn_keystone_dmx_output* dmx_output() override { return this; }
    kvn_config& config() override { return config_; }
    // The built engine objects' widget registry, null while there is none.
    kvn_widgetregistry* widget_registry() override;

    // ---- the grabbers' output ------------------------------------------------------------
    // Through the DMX receiver; false while there is none.
    bool queue_artnet_output(int universe, int first_channel_offset, const std::vector<std::uint8_t>& bytes) override;
    kvn_dmx_channel_writer* channel_writer() override;

    // The attached preload bank's answers; without one no preload names an
    // element.
    void rename_mapping_element(const wxString& old_name, const wxString& new_name) override;
    bool names_mapping_element(const wxString& name) override;

    // ---- the output windows' set-up ------------------------------------------------------
    TiXmlElement window_setup_to_xml(bool include_monitors) override;
    void apply_window_setup(const TiXmlDocument& document) override;

    // Hands the editor to the output windows (or takes it back) as both
    // exist or either goes.
    void link_outputs();

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_track_wiring& tracks_;
    kvn_master_output_wiring& master_output_;
    kvn_app_render_size& render_size_;
    const kvn_built_engine_objects& built_;
    kvn_outwin_composition* outputs_ = nullptr;
    kvn_keystone_preload_link* preloads_ = nullptr;
    kvn_dmx_composition* dmx_ = nullptr;
    // The editor whose Keystone tab shows the keystone editor, while it
    // does.
    kvn_editor* editor_ = nullptr;
    kvn_wptr<kvn_keystone2> keystone_;
    // Made for the master output and track manager that exist; made anew
    // when either changed.
    std::unique_ptr<kvn_keystone_master_content_sources> sources_;
    kvn_render* sources_render_ = nullptr;
    kvn_trackmanager* sources_tracks_ = nullptr;
};
