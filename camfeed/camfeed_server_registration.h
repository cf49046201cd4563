// camfeed_server_registration: what installing and removing the library's
// registration does, for DllInstall (the registry-backed one in use, fakes
// in tests).
// Threads: the caller's.
#pragma once
#include "kvn_com_codes.h"

enum class camfeed_registry_scope { user, machine };

class camfeed_server_registration {
public:
    virtual ~camfeed_server_registration() = default;
    // Registers the class and the filter data of every factory entry.
    virtual HRESULT register_server(camfeed_registry_scope scope) = 0;
    // Removes them.
    virtual HRESULT unregister_server(camfeed_registry_scope scope) = 0;
};
