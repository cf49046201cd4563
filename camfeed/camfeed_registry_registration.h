// camfeed_registry_registration: the library's registration in the registry
// configuration: for each factory entry its class (name, module path,
// threading model) under /Classes/CLSID/<class>/ and its filter data (name,
// merit, pin and media type) in the default filter category,
// /Classes/CLSID/<default filter category>/Instance/<class>/. The video
// input device category is not touched: the program adds that entry while
// its camera is on. The user scope writes the user's file; the machine
// scope the machine's file, for root only (else E_ACCESSDENIED, nothing
// written).
// Threads: the caller's.
#pragma once
#include <string>

#include "camfeed_server_registration.h"

class camfeed_registry_registration : public camfeed_server_registration {
public:
    HRESULT register_server(camfeed_registry_scope scope) override;
    HRESULT unregister_server(camfeed_registry_scope scope) override;

    static std::string class_path(const std::string& class_id);
    static std::string filter_path(const std::string& class_id);
};
