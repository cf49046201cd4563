#include "dialogs/kvn_access_guard.h"

#include "dialogs/kvn_password_protector.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

bool kvn_access_granted(kvn_modal_dialogs& dialogs, wxWindow* parent) {
    kvn_password_protector protector(parent);
    while (!protector.load_password()) {
        if (dialogs.show_modal_dialog(protector) != wxID_OK) return false;
    }
    return true;
}
