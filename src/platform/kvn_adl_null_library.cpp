/*
 * Hands out the installed display library, or a shared null one; the installed pointer is not
 * owned here.
 */
#include "platform/kvn_adl_null_library.h"

namespace {
kvn_adl_library* installed_library = nullptr;
}  // namespace

kvn_adl_library& kvn_adl_system_library() {
    static kvn_adl_null_library none;
    return installed_library ? *installed_library : none;
}

void kvn_set_adl_library(kvn_adl_library* library) { installed_library = library; }
