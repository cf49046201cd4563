// The fixture translation of remote-control addresses: with the setting
// /io/ translate_active_to_fixture_mode on, addresses through the active
// track's selected layer ("/kvn/track/active/layer/active/...") and through
// the active fixture ("/kvn/fixture/active/...") are taken as addresses of
// the fixture that this layer is: fixtures are the preloads, numbered track
// after track, F = active track index x layers per track + selected layer
// index + 1, and the prefix becomes "/kvn/fixture/F/layer/".
#pragma once
#include <wx/string.h>

#include "widgets/kvn_address_show.h"

// The address, translated when it begins with one of the two prefixes and
// the setting is on; otherwise unchanged. The setting is read only for
// addresses with one of the prefixes. Throws std::runtime_error
// "Null pointer" when the translation is on and there is no track manager,
// layer manager or active track.
wxString translate_active_address(const wxString& address, const kvn_address_show& show);
