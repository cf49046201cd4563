// kvn_address_preloadbank: the current preload bank as the remote-control
// addresses see it (implemented by the preload bank of the preload
// subsystem), and the grammar of the addresses below "/kvn/fixture":
// "/kvn/fixture/n/layer/..." (kvn_layer_address below the layer that last
// received preload n, else its own layer settings) and
// "/kvn/fixture/n/name". It lives here, below the preload subsystem,
// because the layers (a remote "load" of a preload) and the editor
// ("/kvn/preload/...") look into the bank as well.
//
// Remote input must not change the show: find_preload only looks. Unlike
// the bank's own place lookup, which enlarges the bank until the place
// exists, it never creates places, so an address such as
// "/kvn/fixture/65535/trigger" cannot double the bank.
//
// Threads: GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include <wx/string.h>
#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_preload.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/kvn_widget.h"

class kvn_widgetregistry;

class kvn_address_preloadbank : public kvn_address_subresolver {
public:
    // The number of places the current bank has now.
    virtual std::int32_t get_place_count() const = 0;
    // The preload at the place (from 0), with or without media (a remote
    // "file" or "load" may fill an empty place); empty below 0 or past the
    // bank's places. Creates nothing.
    virtual kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const = 0;

    // Enters the bank into the registry as the current one: it resolves the
    // addresses below "/kvn/fixture" (any case) and names the widgets of its
    // preloads' own layer settings before a parent's own address.
    void enter_addresses(kvn_widgetregistry& registry);
    // The bank the registry resolves "/kvn/fixture" with; null when none.
    static kvn_address_preloadbank* entered_in(const kvn_widgetregistry& registry);

    // kvn_address_subresolver: the tokens after "fixture"; a number past the
    // bank names nothing.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;
    // "/kvn/preload/p/layer/..." for the first place of the bank whose own
    // layer settings hold the widget (below parent); empty text when none
    // does.
    wxString address_below(const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget) const override;
};
