// The text that names the exception being handled, for reports written
// inside a catch block: "<type>: <message>", with the type's demangled name
// ("std::runtime_error: no such file"). A standard exception gives its
// what(); a hardware fault turned into an SE_Exception gives the name of
// its structured-exception code ("SE_Exception: ACCESS_VIOLATION"); a
// string literal thrown as such gives the string; anything else "no
// message". Outside a catch block: "no exception".
//
// Threads: any.
#pragma once
#include <string>

std::string kvn_current_exception_text();
