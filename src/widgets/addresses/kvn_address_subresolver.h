// kvn_address_subresolver: an object that resolves its own part of the
// remote-control address space, the addresses below one keyword
// ("/kvn/<keyword>/..."). The folder that owns the part implements it and
// enters the object into the widget registry by its keyword
// (kvn_widgetregistry::enter_address_resolver); the registry knows nothing
// of what the part holds.
//
// Remote input must not change the show: resolution only looks and creates
// nothing (a preload place past the bank names nothing).
//
// Threads: called on the GUI thread, with the address context held.
#pragma once
#include <cstddef>
#include <cstdint>

#include <wx/string.h>
#include <wx/tokenzr.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_subresolver : public virtual kvn_widget {
public:
    // tokens stands after the object's keyword ("/" separated, empty tokens
    // skipped); token_count is the number of tokens of the whole address.
    // Returns the widget the remaining tokens name, empty when none.
    virtual kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) = 0;
    // The part a keyword that numbers parts names ("/kvn/<keyword>/n"), by
    // its index from 0; empty below 0, past the last part and for an object
    // that numbers none.
    virtual kvn_wptr<kvn_widget> get_numbered_part(std::int32_t /*index*/) const { return {}; }
    // The address this part of the address space gives a widget below
    // parent that has no address of its own; empty text when it names none.
    virtual wxString address_below(const kvn_wptr<kvn_widget>& /*parent*/,
                                   const kvn_wptr<kvn_widget>& /*widget*/) const {
        return {};
    }
};
