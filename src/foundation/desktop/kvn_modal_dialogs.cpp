/*
 * Hands out the dialogs set last, or, while that pointer is null, one toolkit object that all
 * callers share.
 */
#include "foundation/desktop/kvn_modal_dialogs.h"

#include "foundation/desktop/kvn_toolkit_dialogs.h"

namespace {
kvn_modal_dialogs* installed_dialogs = nullptr;
}  // namespace

kvn_modal_dialogs& modal_dialogs() {
    static kvn_toolkit_dialogs toolkit;
    return installed_dialogs ? *installed_dialogs : toolkit;
}

void set_modal_dialogs(kvn_modal_dialogs* dialogs) { installed_dialogs = dialogs; }
