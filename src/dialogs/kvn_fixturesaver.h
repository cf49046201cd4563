// kvn_fixturesaver: the fixture file of the DMX grabber dialog. It gives the
// dialog's fixture (kvn_dmx_fixture, which owns the file format) the file
// dialogs and the remembered last file and folder of kvn_filesaveable,
// under the settings name "fixture" and the wildcard "*.kvn_dmx_fixture".
// After a successful load it refreshes the dialog's controls. The dialog
// makes one for the duration of a "Load Fixture" or "Save Fixture".
//
// GUI thread only.
#pragma once
#include "foundation/files/kvn_filesaveable.h"

class kvn_dialogdmxgrabber;
class kvn_dmx_fixture;

class kvn_fixturesaver : public kvn_filesaveable {
public:
    // The store, the dialogs, the fixture and the dialog must outlive the saver.
    kvn_fixturesaver(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_dmx_fixture& fixture,
                     kvn_dialogdmxgrabber& dialog);

protected:
    // Writes the fixture; false (reported by the fixture) when it cannot.
    bool save_file(wxFileName file) override;
    // Reads the file into the fixture and refreshes the dialog. False when
    // the file is not loaded (reported by the fixture; fixture and dialog
    // stay as they were), so it does not become the remembered file.
    bool load_file(wxFileName file) override;

private:
    kvn_dmx_fixture& fixture_;
    kvn_dialogdmxgrabber& dialog_;
};
