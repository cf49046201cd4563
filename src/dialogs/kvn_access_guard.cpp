#include "dialogs/kvn_access_guard.h"

#include "dialogs/kvn_password_protector.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

bool kvn_access_granted(kvn_modal_dialogs& dialogs, wxWindow* parent) {
    kvn_password_protector protector(parent);
    if (protector.load_password()) return true;
    // However the dialog ends (Enter, OK, Cancel, its close box), only the
    // typed text decides.
    dialogs.show_modal_dialog(protector);
    return protector.load_password();
}
