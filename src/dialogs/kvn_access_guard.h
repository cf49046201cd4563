// kvn_access_granted: the guard in front of the protected commands. It
// builds a password dialog (kvn_password_protector.h); when the stored
// password does not accept its empty entry, the dialog is shown once through
// the modal dialogs and the typed text is checked. True when access is
// granted (no password stored, or the right one typed); how the dialog was
// ended does not count.
//
// GUI thread only.
#pragma once

class kvn_modal_dialogs;
class wxWindow;

bool kvn_access_granted(kvn_modal_dialogs& dialogs, wxWindow* parent = nullptr);
