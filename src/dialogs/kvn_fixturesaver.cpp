/*
 * Joins the dialog's fixture to the base class's load and save steps: both overrides turn the file
 * name into a native path for the fixture, and the controls are refreshed only once a load has
 * succeeded.
 */
#include "dialogs/kvn_fixturesaver.h"

#include <wx/intl.h>

#include "control/kvn_dmx_fixture.h"
#include "dialogs/kvn_dialogdmxgrabber.h"
#include "foundation/files/kvn_native_path.h"

kvn_fixturesaver::kvn_fixturesaver(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_dmx_fixture& fixture,
                                   kvn_dialogdmxgrabber& dialog)
    : kvn_filesaveable(config, dialogs, "fixture", "*.kvn_dmx_fixture", wxGetTranslation("Select a Fixture File")),
      fixture_(fixture),
      dialog_(dialog) {}

bool kvn_fixturesaver::save_file(wxFileName file) { return fixture_.save_file(kvn_native_path(file)); }

bool kvn_fixturesaver::load_file(wxFileName file) {
    if (!fixture_.load_file(kvn_native_path(file))) return false;
    dialog_.update_controls();
    return true;
}
