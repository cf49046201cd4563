/*
 * Makes the keystone editor, connects it to the parts of the program that use it, and answers its
 * questions from those parts. The editor and the output windows can appear in either order, so
 * making the one and attaching the other both end in the same linking step. Destruction undoes the
 * connections before the object goes. Answers are fetched from their owners at each question, with
 * a neutral value where an owner is absent; only the content sources are cached.
 */
#include "app/composition/kvn_keystone_wiring.h"

#include <algorithm>

#include "app/composition/kvn_dmx_composition.h"
#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_outwin_composition.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_iodmx.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone_master_content_sources.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/addresses/kvn_widgetregistry.h"

kvn_keystone_wiring::kvn_keystone_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                                         kvn_master_output_wiring& master_output, kvn_app_render_size& render_size,
                                         const kvn_built_engine_objects& built)
    : config_(config),
      dialogs_(dialogs),
      tracks_(tracks),
      master_output_(master_output),
      render_size_(render_size),
      built_(built) {}

kvn_widgetregistry* kvn_keystone_wiring::widget_registry() { return built_.widget_registry(); }

// Defined here, where the content sources' type is complete, because the header only declares it
// and the unique_ptr needs the full type to delete it.
kvn_keystone_wiring::~kvn_keystone_wiring() = default;

kvn_keystone2* kvn_keystone_wiring::keystone() const { return keystone_.target(); }

void kvn_keystone_wiring::attach_outputs(kvn_outwin_composition* outputs) {
    // Another output part must let go of the editor before it is replaced. Attaching the same part
    // again skips this and merely links anew.
    if (outputs_ && outputs_ != outputs) outputs_->keystone_output_link().attach_editor(nullptr);
    outputs_ = outputs;
    link_outputs();
}

void kvn_keystone_wiring::attach_preloads(kvn_keystone_preload_link* preloads) { preloads_ = preloads; }

void kvn_keystone_wiring::rename_mapping_element(const wxString& old_name, const wxString& new_name) {
    if (preloads_) preloads_->rename_mapping_element(old_name, new_name);
}

bool kvn_keystone_wiring::names_mapping_element(const wxString& name) {
    return preloads_ && preloads_->names_mapping_element(name);
}

// Covers each combination of the two. With an editor but no outputs, the editor loses its window
// set-up link; with outputs but no editor, the outputs are given null. Only with both are the
// proxies rebuilt, after the editor is attached.
void kvn_keystone_wiring::link_outputs() {
    kvn_keystone2* made = keystone();
    if (made) made->set_window_setup(outputs_ ? this : nullptr);
    if (!outputs_) return;
    outputs_->keystone_output_link().attach_editor(made);
    if (made) made->rebuild_output_proxies();
}

void kvn_keystone_wiring::make_editor_keystone(kvn_editor& editor) {
    // A second call changes nothing, even if it names another editor.
    if (keystone()) return;
    // keystone_ follows the object, which is deleted explicitly through destroy_target in
    // destroy_editor_keystone.
    keystone_ = kvn_wptr<kvn_keystone2>(new kvn_keystone2(*this));
    kvn_keystone2* made = keystone();
    // The animation controller's slider answers "/kvn/keystone_io_animator"
    // from the start.
    made->animation_controller();
    editor.set_tab_content(kvn_editor::keystone, this);
    editor_ = &editor;
    editor.show_parts().install(kvn_show_part::keystone, made);
    // The registry may be absent, and then no address is entered. It gets a kvn_wptr rather than a
    // plain pointer, and destroy_editor_keystone has no step that withdraws it.
    if (kvn_widgetregistry* registry = built_.widget_registry())
        registry->enter_address_resolver("keystone", kvn_wptr<kvn_address_subresolver>(made));
    master_output_.render_services().attach_keystone(made);
    // Outputs attached before the editor existed are linked now; later ones are linked by
    // attach_outputs.
    link_outputs();
}

void kvn_keystone_wiring::destroy_editor_keystone(kvn_editor& editor) {
    kvn_keystone2* made = keystone();
    if (!made) return;
    // The tab is emptied only if it still shows this object, so content set by someone else stays.
    if (editor.get_tab_content(kvn_editor::keystone) == this) editor.set_tab_content(kvn_editor::keystone, nullptr);
    editor.show_parts().remove(kvn_show_part::keystone, made);
    master_output_.render_services().attach_keystone(nullptr);
    if (outputs_) outputs_->keystone_output_link().attach_editor(nullptr);
    made->set_window_setup(nullptr);
    // By now the tab, show parts, master output and output windows have let go. The content
    // sources are freed afterwards, since the editor received a plain pointer to them.
    keystone_.destroy_target();
    editor_ = nullptr;
    sources_.reset();
    sources_render_ = nullptr;
    sources_tracks_ = nullptr;
}

void kvn_keystone_wiring::draw_tab(const kvn_rect& /*imgui_rect*/) {
    if (kvn_keystone2* made = keystone()) made->draw();
}

void kvn_keystone_wiring::on_tab_activated() {
    if (kvn_keystone2* made = keystone()) made->on_tab_activated();
}

void kvn_keystone_wiring::release_exclusive_delivery() {
    // The qualified name selects the release of the key event base class and calls exactly that
    // one, without virtual dispatch.
    if (kvn_keystone2* made = keystone()) made->kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>::release();
}

std::int32_t kvn_keystone_wiring::track_count() const {
    const kvn_trackmanager* manager = tracks_.track_manager();
    return manager ? manager->track_count() : 0;
}

std::int32_t kvn_keystone_wiring::layer_count() const { return kvn_track::layer_count(); }

// The result belongs to this object and holds until a later call replaces or drops the sources, or
// the editor is destroyed; callers should ask again rather than keep it.
kvn_keystone_content_sources* kvn_keystone_wiring::content_sources() {
    kvn_render* render = master_output_.master_output();
    kvn_trackmanager* manager = tracks_.track_manager();
    if (!render || !manager) {
        // The sources refer to both objects, so they go as soon as either is missing. The
        // remembered pointers may stay, because an empty sources_ forces a new making anyway.
        sources_.reset();
        return nullptr;
    }
    // Compared by address: a new track manager with the same master output still leads to new
    // sources.
    if (!sources_ || render != sources_render_ || manager != sources_tracks_) {
        sources_ = std::make_unique<kvn_keystone_master_content_sources>(*render, *manager, render_size_);
        sources_render_ = render;
        sources_tracks_ = manager;
    }
    return sources_.get();
}

std::pair<int, int> kvn_keystone_wiring::render_size() {
    const auto [width, height] = render_size_.render_size();
    // Each side is raised to at least 1, so a size of 0 x 1080 becomes 1 x 1080 and callers never
    // get zero or a negative side.
    return {std::max(width, 1), std::max(height, 1)};
}

bool kvn_keystone_wiring::queue_artnet_output(int universe, int first_channel_offset,
                                              const std::vector<std::uint8_t>& bytes) {
    kvn_iodmx* dmx = dmx_ ? dmx_->dmx() : nullptr;
    // False also for an empty list, which is not sent. The result otherwise is the receiver's own.
    if (!dmx || bytes.empty()) return false;
    return dmx->queue_output(universe, first_channel_offset, static_cast<int>(bytes.size()), bytes.data());
}

kvn_dmx_channel_writer* kvn_keystone_wiring::channel_writer() { return dmx_ ? dmx_->dmx() : nullptr; }

kvn_modal_dialogs& kvn_keystone_wiring::dialogs() { return dialogs_; }

kvn_output_display_targets* kvn_keystone_wiring::display_targets() {
    return outputs_ ? outputs_->keystone_output_link().display_targets() : nullptr;
}

// Without output windows the answer is a default-made value.
kvn_render_size_value kvn_keystone_wiring::setup_render_size() {
    return outputs_ ? outputs_->keystone_output_link().setup_render_size() : kvn_render_size_value{};
}

bool kvn_keystone_wiring::is_shutting_down() { return kvn_shell::is_shutting_down(); }

// False while no editor is known, which includes the moment in make_editor_keystone when the tab
// content is being set, as editor_ is assigned after it.
bool kvn_keystone_wiring::is_keystone_tab_active() {
    return editor_ && editor_->get_current_tab() == kvn_editor::keystone;
}

TiXmlElement kvn_keystone_wiring::window_setup_to_xml(bool include_monitors) {
    // Without output windows an element with no content is returned, so the caller still has one
    // to work with.
    if (!outputs_) return TiXmlElement("TSOGeneralInfo");
    return outputs_->windows().setup().window_setup_to_xml(include_monitors);
}

void kvn_keystone_wiring::apply_window_setup(const TiXmlDocument& document) {
    // Without output windows the document's set-up is ignored, not kept for a later attachment.
    if (outputs_) outputs_->windows().setup().apply_window_setup(document);
}
