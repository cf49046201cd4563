// The library's registration entry points. DllRegisterServer and
// DllUnregisterServer work on the machine's registration; DllInstall on
// the current user's when its command line begins with "user" (any case),
// else on the machine's, and a failed install is undone before its failure
// is returned.
// Threads: the caller's.
#pragma once
#include "camfeed_server_registration.h"

HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
HRESULT DllInstall(bool install, const wchar_t* command_line);

// DllInstall over a given registration.
HRESULT camfeed_install(bool install, const wchar_t* command_line, camfeed_server_registration& registration);
