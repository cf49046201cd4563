/*
 * Connects the file handling of kvn_filesaveable to a window set-up: saving writes the set-up's
 * current document as it stands, while loading reads into a local document and hands it to the
 * set-up only after a successful read.
 */
#include "outwin/kvn_outputwindowsetup.h"

#include <tinyxml.h>

#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_translation.h"
#include "outwin/kvn_window_setup.h"
#include "outwin/kvn_window_setup_file.h"

kvn_outputwindowsetup::kvn_outputwindowsetup(kvn_window_setup& setup)
    : kvn_filesaveable(setup.config(), setup.dialogs(), "tessaro_windowsetup", "*.tsowindows",
                       translate("Select a Tessaro Setup File")),
      setup_(setup) {}

bool kvn_outputwindowsetup::save_file(wxFileName file) {
    return kvn_write_window_setup_file(setup_.current(), kvn_native_path(file));
}

bool kvn_outputwindowsetup::load_file(wxFileName file) {
    TiXmlDocument document;
    if (kvn_read_window_setup_file(kvn_native_path(file), document)) setup_.accept_window_setup(document);
    return false;
}
