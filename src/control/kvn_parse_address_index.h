// parse_address_index: reads one number token of a remote-control address.
//
// Numbers in addresses count from 1; the result counts from 0. A token that
// is not wholly a base-10 integer (leading white space and a sign allowed,
// nothing may follow, no overflow of a long) gives no_address_index, which
// the address grammar reads as "the active or selected element".
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/system/kvn_no_index.h"

inline constexpr std::int32_t no_address_index = kvn_no_index;

// "1" gives 0, "0" gives -1, " 7" and "+7" give 6, "-1" gives -2;
// "active", "", "3x" and "99999999999" give no_address_index.
std::int32_t parse_address_index(const wxString& token);

// Whether a token of an address is the keyword: address words ignore case.
inline bool is_address_keyword(const wxString& token, const char* keyword) { return token.IsSameAs(keyword, false); }
