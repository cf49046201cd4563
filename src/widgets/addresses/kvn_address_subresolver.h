// kvn_address_subresolver: an object that resolves its own part of the
// remote-control address space (implemented by the keystone editor for
// "/kvn/keystone/...", the master output for "/kvn/render/...", the
// playlist for "/kvn/playlist/..." and the editor for "/kvn/preload/...").
//
// Remote input must not change the show: resolution only looks and creates
// nothing (a preload place past the bank names nothing).
//
// Threads: called on the GUI thread, with the address context held.
#pragma once
#include <cstddef>

#include <wx/tokenzr.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_subresolver : public virtual kvn_widget {
public:
    // tokens stands after the object's keyword ("/" separated, empty tokens
    // skipped); token_count is the number of tokens of the whole address.
    // Returns the widget the remaining tokens name, empty when none.
    virtual kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) = 0;
};
