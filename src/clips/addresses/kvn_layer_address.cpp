/*
 * Follows address tokens from a layer down to a widget, and appends a widget's place below a layer
 * to an address. Resolution hands one tokenizer from the layer to its clip and on to an effect,
 * each step consuming its own tokens, so the order of the reads is the grammar. Building compares
 * the parent with the layer first and then with its current clip. Both directions use the clip the
 * layer holds at the time of the call.
 */
#include "clips/addresses/kvn_layer_address.h"

#include <cstdint>

#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_clip.h"
#include "control/kvn_parse_address_index.h"

namespace {

// The name a parent finds a child by (kvn_widget::get_child): up to the
// first ":".
wxString child_name_of(const kvn_widget& widget) { return widget.get_name().BeforeFirst(':'); }

// Two empty references do not count as the same widget, so an empty effect slot or a layer without
// a clip never matches.
bool same_widget(const kvn_wptr<kvn_widget>& a, const kvn_wptr<kvn_widget>& b) { return a && a == b; }

// "param/n" and "color/n/name" after "clip/effect/s"; the effect itself for
// anything else.
kvn_wptr<kvn_widget> resolve_effect_part(kvn_address_clip& clip, std::int32_t slot, wxStringTokenizer& tokens) {
    // The check also covers the selected slot that resolve_clip_part puts in for a missing number.
    if (slot < 0 || slot >= clip.get_effect_slot_count()) return {};
    const wxString part = tokens.GetNextToken();
    if (is_address_keyword(part, "param")) {
        const std::int32_t index = parse_address_index(tokens.GetNextToken());
        return index < 0 ? kvn_wptr<kvn_widget>() : clip.get_effect_param_widget(slot, index);
    }
    if (is_address_keyword(part, "color")) {
        const std::int32_t index = parse_address_index(tokens.GetNextToken());
        if (index < 0) return {};
        const kvn_wptr<kvn_widget> color = clip.get_effect_color_widget(slot, index);
        // The colour widget is only a step on the way: the token after its number picks one of its
        // children.
        return color ? color->get_child(tokens.GetNextToken()) : kvn_wptr<kvn_widget>();
    }
    return clip.get_effect(slot);
}

// The tokens after "clip".
kvn_wptr<kvn_widget> resolve_clip_part(const kvn_wptr<kvn_address_clip>& clip, wxStringTokenizer& tokens) {
    if (!clip || !tokens.HasMoreTokens()) return clip;
    const wxString part = tokens.GetNextToken();
    // "clip/media" names the clip itself, and tokens after it are not read.
    if (is_address_keyword(part, "media")) return clip;
    if (is_address_keyword(part, "channel")) {
        const std::int32_t index = parse_address_index(tokens.GetNextToken());
        return index < 0 ? kvn_wptr<kvn_widget>() : clip->get_output_channel(index);
    }
    if (!is_address_keyword(part, "effect")) return clip->get_child(part);
    // "clip/effect" without a slot gives the selected effect; "clip/effect/x/param/2" also takes
    // the selected slot, but goes on to its parameter.
    if (!tokens.HasMoreTokens()) return clip->get_effect(clip->get_selected_effect_slot());
    std::int32_t slot = parse_address_index(tokens.GetNextToken());
    if (slot == no_address_index) slot = clip->get_selected_effect_slot();
    return resolve_effect_part(*clip, slot, tokens);
}

// "clip/effect/s" or "clip/effect/s/param/n" when the widget is an effect of
// the clip or one of its parameter widgets; empty text otherwise.
wxString effect_part_of(kvn_address_clip& clip, const kvn_wptr<kvn_widget>& widget) {
    for (std::int32_t slot = 0; slot < clip.get_effect_slot_count(); ++slot) {
        if (same_widget(clip.get_effect(slot), widget)) return wxString::Format("clip/effect/%d", slot + 1);
        // The parameter count is not asked for: the first empty parameter widget ends the slot's
        // list, so the parameters must be numbered without gaps.
        for (std::int32_t index = 0;; ++index) {
            const kvn_wptr<kvn_widget> param = clip.get_effect_param_widget(slot, index);
            if (!param) break;
            if (param == widget) return wxString::Format("clip/effect/%d/param/%d", slot + 1, index + 1);
        }
    }
    return {};
}

}  // namespace

kvn_wptr<kvn_widget> kvn_layer_address::resolve_below(const kvn_wptr<kvn_address_layer>& layer,
                                                      wxStringTokenizer& tokens) {
    if (!layer || !tokens.HasMoreTokens()) return layer;
    const wxString part = tokens.GetNextToken();
    if (!is_address_keyword(part, "clip")) return layer->get_child(part);
    return resolve_clip_part(layer->get_current_clip(), tokens);
}

void kvn_layer_address::build_below(wxString& output, const kvn_wptr<kvn_address_layer>& layer,
                                    const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget) {
    // Emptying the output, prefix included, is the sign for "not here" that the searching callers
    // test for.
    if (!layer || !parent || !widget) {
        output.clear();
        return;
    }
    if (same_widget(parent, layer)) {
        output += child_name_of(*widget);
        return;
    }
    const kvn_wptr<kvn_address_clip> clip = layer->get_current_clip();
    if (!same_widget(parent, clip)) {
        output.clear();
        return;
    }
    // The clip can be dereferenced here, since same_widget has just matched it with a parent that
    // is not empty. Effects and parameters are tried first because they are addressed by number;
    // any other widget gets "clip/" and its name.
    const wxString effect_part = effect_part_of(*clip, widget);
    output += effect_part.empty() ? "clip/" + child_name_of(*widget) : effect_part;
}
