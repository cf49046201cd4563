/*
 * Passes the check, save and load calls of the file base class on to the keystone file, giving it
 * the full path as text and handing its yes or no back unchanged.
 */
#include "keystone/kvn_keystone_file_part.h"

#include <wx/intl.h>

#include "keystone/kvn_keystone_file.h"
#include "widgets/kvn_app_context.h"

kvn_keystone_file_part::kvn_keystone_file_part(kvn_keystone_file& file)
    : kvn_filesaveable(kvn_app_context::current().modal_dialogs(), "keystone2", "*.kvnkeystone2",
                       wxGetTranslation("Select a Keystone File")),
      file_(file) {}

bool kvn_keystone_file_part::check_file(const wxFileName& file) { return file_.check_file(file.GetFullPath()); }

bool kvn_keystone_file_part::save_file(wxFileName file) { return file_.write_file(file.GetFullPath()); }

bool kvn_keystone_file_part::load_file(wxFileName file) { return file_.read_file(file.GetFullPath()); }
