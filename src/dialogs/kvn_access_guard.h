// kvn_access_granted: the guard in front of the protected commands. It
// builds a password dialog (kvn_password_protector.h); while the stored
// password does not accept the entry, the dialog is shown through the
// modal dialogs and checked again. True when access is granted (no password
// stored, or the right one entered); false when the user cancelled.
//
// GUI thread only.
#pragma once

class kvn_modal_dialogs;
class wxWindow;

bool kvn_access_granted(kvn_modal_dialogs& dialogs, wxWindow* parent = nullptr);
