// The fixture translation of remote-control addresses: with the setting
// /io/ translate_active_to_fixture_mode on, addresses through the active
// track's selected layer ("/kvn/track/active/layer/active/...") and through
// the active fixture ("/kvn/fixture/active/...") are taken as addresses of
// the fixture that this layer is, and the prefix becomes
// "/kvn/fixture/F/layer/". Fixtures are the preloads, numbered track after
// track: F = active track index x layers per track + selected layer index
// + 1, which the resolver that knows the show works out.
#pragma once
#include <cstdint>
#include <functional>

#include <wx/string.h>

class kvn_config;

// The address, translated when it begins with one of the two prefixes and
// the setting is on in the store; otherwise unchanged. The setting is read only for
// addresses with one of the prefixes; active_fixture (F) is called only when
// translating, and what it throws passes on.
wxString translate_active_address(kvn_config& config, const wxString& address,
                                  const std::function<std::uint32_t()>& active_fixture);
