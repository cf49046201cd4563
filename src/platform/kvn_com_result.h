// Result codes in the form the component-object world uses: 32-bit signed,
// negative for a failure. Layers that stand in for such interfaces on this
// system answer with the same codes their callers expect.
#pragma once
#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// A system error "file not found" in result form: what deleting an entry
// that is not there answers.
inline constexpr HRESULT kvn_result_not_found = static_cast<HRESULT>(0x80070002u);
