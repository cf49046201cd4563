/*
 * Compares an address with two fixed prefixes and, when the setting allows it, swaps the matching
 * one for the prefix of a numbered fixture.
 */
#include "control/kvn_address_translation.h"

#include <array>

#include "foundation/config/kvn_config.h"

namespace {

constexpr std::array<const char*, 2> active_prefixes{"/kvn/track/active/layer/active/", "/kvn/fixture/active/"};

}  // namespace

wxString translate_active_address(kvn_config& config, const wxString& address,
                                  const std::function<std::uint32_t()>& active_fixture) {
    for (const char* prefix : active_prefixes) {
        if (!address.StartsWith(prefix)) continue;
        if (!config.get(kvn_settings::io_translate_active_to_fixture_mode)) return address;
        wxString translated = address;
        // If active_fixture gives 7, "/kvn/fixture/active/x" becomes "/kvn/fixture/7/layer/x".
        translated.Replace(prefix, wxString::Format("/kvn/fixture/%u/layer/", active_fixture()));
        return translated;
    }
    return address;
}
