// The playlist wiring's answers to the device-command cells: the editor's
// project paths and keystone part, the IO receivers, the OSC sender.
#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_playlist_wiring.h"
#include "editor/kvn_editor.h"
#include "foundation/files/kvn_filesaveable.h"
#include "net/osc/kvn_osc.h"
#include "showfile/kvn_show_parts.h"

// With no editor the path comes back as it was given, so a caller gets a usable string either way.
wxString kvn_playlist_wiring::make_path_relative(const wxString& path) {
    return editor_ ? editor_->make_path_relative(path) : path;
}

wxString kvn_playlist_wiring::resolve_project_path(const wxString& path) {
    return editor_ ? editor_->resolve_project_path(path) : path;
}

// The keystone part is reached through the editor's show parts. If the editor or the installed
// part is absent, the request ends here without a report.
void kvn_playlist_wiring::load_keystone_file(const wxString& path) {
    kvn_filesaveable* keystone = editor_ ? editor_->show_parts().get(kvn_show_part::keystone) : nullptr;
    if (keystone) keystone->load_from(path);
}

// A missing composition is the one case that gives null here.
kvn_io_receivers* kvn_playlist_wiring::io_receivers() {
    return composition_ ? &composition_->io_composition().receivers() : nullptr;
}

kvn_cell_script_engine* kvn_playlist_wiring::cell_scripts() {
    return composition_ ? &composition_->script_composition().engine() : nullptr;
}

// Null when the composition or its OSC object is absent, so a caller has to test the result before
// sending.
kvn_osc_sender* kvn_playlist_wiring::osc_sender() {
    kvn_osc* osc = composition_ ? composition_->osc_composition().osc() : nullptr;
    return osc ? &osc->sender() : nullptr;
}
