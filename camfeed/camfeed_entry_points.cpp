/*
 * Turns a host's registration calls into work on a camfeed_registry_registration.
 * DllRegisterServer and DllUnregisterServer go straight to the machine scope, while DllInstall
 * hands its registration object to camfeed_install, which picks the scope from the command line
 * and undoes a failed install in that same scope.
 */
#include "camfeed_entry_points.h"

#include <cwctype>

#include "camfeed_registry_registration.h"

namespace {

// Compares four characters and stops at the terminator, so "us" is refused without reading past
// its end. "USER" matches, and so does any longer text that starts that way.
bool entry_is_user_command(const wchar_t* command_line) {
    if (!command_line) return false;
    const wchar_t* word = L"user";
    for (int i = 0; i < 4; ++i) {
        if (command_line[i] == L'\0' ||
            std::towlower(static_cast<wint_t>(command_line[i])) != static_cast<wint_t>(word[i]))
            return false;
    }
    return true;
}

}  // namespace

HRESULT DllRegisterServer() {
    camfeed_registry_registration registration;
    return registration.register_server(camfeed_registry_scope::machine);
}

HRESULT DllUnregisterServer() {
    camfeed_registry_registration registration;
    return registration.unregister_server(camfeed_registry_scope::machine);
}

HRESULT DllInstall(bool install, const wchar_t* command_line) {
    camfeed_registry_registration registration;
    return camfeed_install(install, command_line, registration);
}

HRESULT camfeed_install(bool install, const wchar_t* command_line, camfeed_server_registration& registration) {
    const camfeed_registry_scope scope =
        entry_is_user_command(command_line) ? camfeed_registry_scope::user : camfeed_registry_scope::machine;
    if (!install) return registration.unregister_server(scope);
    const HRESULT result = registration.register_server(scope);
    // A partial registration is taken back; the registration's failure counts.
    if (!kvn_succeeded(result)) registration.unregister_server(scope);
    return result;
}
