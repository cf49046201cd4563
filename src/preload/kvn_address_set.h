// kvn_address_set: the set as the remote-control addresses see it
// (implemented by the set of the preload subsystem), and the grammar of
// "/kvn/set" (the set), "/kvn/set/name" (its named children, "play",
// "next", ...) and "/kvn/patch/n" (its patch n, from 1). Both keywords are
// case-sensitive.
//
// Threads: GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include <wx/tokenzr.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/kvn_widget.h"

class kvn_widgetregistry;

class kvn_address_set : public kvn_address_subresolver {
public:
    // The patch at the index (from 0); empty below 0 or past the last patch.
    virtual kvn_wptr<kvn_widget> get_patch(std::int32_t index) const = 0;

    // Enters the set into the registry: it resolves "/kvn/set/..." and
    // numbers its patches by "/kvn/patch/n".
    void enter_addresses(kvn_widgetregistry& registry);

    // kvn_address_subresolver: the set itself, or its child the token after
    // "set" names.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;
    kvn_wptr<kvn_widget> get_numbered_part(std::int32_t index) const override { return get_patch(index); }
};
