// kvn_layer_address: the part of a remote-control address below a layer
// ("/kvn/track/t/layer/l/...", "/kvn/fixture/f/layer/...",
// "/kvn/preload/p/layer/..."): the layer's children, its clip, the clip's
// children, audio output channels, effects, effect parameters and effect
// colour controls. Resolution and address building are each other's
// inverse.
//
// Threads: GUI thread only.
#pragma once
#include <wx/string.h>
#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_layer.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_layer_address {
public:
    // The widget that the tokens after a layer name; empty for an empty
    // layer or when they name nothing.
    static kvn_wptr<kvn_widget> resolve_below(const kvn_wptr<kvn_address_layer>& layer, wxStringTokenizer& tokens);
    // Appends to output the part of an address below the layer ("name",
    // "clip/name", "clip/effect/s", "clip/effect/s/param/n") or empties
    // output when the widget does not belong to the layer.
    static void build_below(wxString& output, const kvn_wptr<kvn_address_layer>& layer,
                            const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget);
};
