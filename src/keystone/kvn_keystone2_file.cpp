// The keystone file of the editor: not read or written yet.
#include "keystone/kvn_keystone2.h"

bool kvn_keystone2::write_file(const wxString& /*path*/) { return false; }

bool kvn_keystone2::read_file(const wxString& /*path*/) { return false; }

bool kvn_keystone2::check_file(const wxFileName& /*file*/) { return false; }

bool kvn_keystone2::save_file(wxFileName file) { return write_file(file.GetFullPath()); }

bool kvn_keystone2::load_file(wxFileName file) { return read_file(file.GetFullPath()); }
