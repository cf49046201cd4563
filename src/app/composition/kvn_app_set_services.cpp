/*
 * Passes what a set asks of the program on to the part that can do it: the attached editor, the
 * track wiring, the master output or the built engine objects. The editor and the master output
 * may be absent, so they are tested on each call; a command is then dropped and a path comes back
 * unchanged. Requests aimed at a widget arrive as general widget references and are narrowed to
 * the expected kind here.
 */
#include "app/composition/kvn_app_set_services.h"

#include <tinyxml.h>

#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_built_engine_objects.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_shell.h"
#include "playlist/kvn_playlistitem.h"
#include "render/kvn_render.h"
#include "widgets/pivots/kvn_mapfacet.h"

kvn_app_set_services::kvn_app_set_services(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                                           kvn_master_output_wiring& master_output,
                                           const kvn_built_engine_objects& built)
    : config_(config), dialogs_(dialogs), tracks_(tracks), master_output_(master_output), built_(built) {}

kvn_trackmanager* kvn_app_set_services::track_manager() { return tracks_.track_manager(); }

kvn_widgetregistry* kvn_app_set_services::registry() { return built_.widget_registry(); }

// The test is a plain substring match on the whole path, so a folder whose name contains the
// marker also keeps the show name from changing.
void kvn_app_set_services::set_show_name(const wxString& path) {
    if (path.Contains("kvn_saved")) return;
    if (editor_) editor_->shell().set_show_name(path);
}

void kvn_app_set_services::mark_show_modified(bool modified) {
    if (editor_) editor_->shell().mark_show_modified(!modified);
}

// Without a master output the element is left as it was, so the set file then carries no output
// settings from here.
void kvn_app_set_services::store_render(TiXmlElement& render) {
    if (kvn_render* output = master_output_.master_output()) output->store_xml(&render);
}

void kvn_app_set_services::load_render(const TiXmlElement& element, std::int32_t engine_time_ms) {
    if (kvn_render* output = master_output_.master_output()) output->load_xml(&element, engine_time_ms);
}

// The cast gives null for a null target as well as for a widget that is not a playlist item, and
// the drop is then ignored.
void kvn_app_set_services::drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& cell, const TiXmlElement& patch,
                                                       std::int32_t fade_in_ms) {
    if (auto* target = dynamic_cast<kvn_playlistitem*>(cell.target())) target->drop_patch(patch, fade_in_ms);
}

// The set reference is not used: the address text and delta alone say where the key leads. A key
// that is not a map facet is ignored.
void kvn_app_set_services::connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& /*set*/,
                                          const wxString& address, std::int32_t delta) {
    // The line goes to the set's address with the patch's index.
    if (auto* facet = dynamic_cast<kvn_mapfacet*>(key.target())) facet->connect_patch(address, delta);
}

// Must be paired with project_resolved_path(): a name made relative by an editor needs an editor
// again to be resolved, while without one both hand the text through.
wxString kvn_app_set_services::project_relative_path(const wxString& path) {
    return editor_ ? editor_->make_path_relative(path) : path;
}

wxString kvn_app_set_services::project_resolved_path(const wxString& stored) {
    return editor_ ? editor_->resolve_project_path(stored) : stored;
}
