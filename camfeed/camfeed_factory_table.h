// The library's class factory table (the camera filter, its one entry) and
// the calls a host makes to create an object of a listed class and to ask
// whether the library is still in use.
// Threads: any.
#pragma once
#include <span>

#include "kvn_filter_setup.h"

std::span<const CFactoryTemplate> camfeed_factory_templates();

// A new object of class_id, referenced once (the caller releases it), or
// the failure: E_POINTER, the not-available class code, or the creation's.
HRESULT DllGetClassObject(const GUID& class_id, CUnknown** object);
// S_OK when no object of the library is alive, else S_FALSE.
HRESULT DllCanUnloadNow();

inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
