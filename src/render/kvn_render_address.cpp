// The master output's remote-control addresses below /kvn/render.
#include "clips/kvn_effect_renderer.h"
#include "control/kvn_osc_received_message.h"
#include "control/kvn_parse_address_index.h"
#include "render/kvn_render.h"
#include "render/kvn_render_services.h"

// Turns the address parts below the master output into a widget, and catches one OSC command
// before the base class handles the rest. One remaining part is a plain child lookup. A longer
// path must start with "effect", and its parts are read strictly in order from one tokenizer, so
// skipping a read would shift slot, kind and number. An empty pointer answers whatever does not
// resolve, including a colour address without a child part.
kvn_wptr<kvn_widget> kvn_render::resolve_address(wxStringTokenizer& tokens, std::size_t token_count) {
    if (!tokens.HasMoreTokens()) return {};
    const wxString token = tokens.GetNextToken();
    if (!tokens.HasMoreTokens()) return get_child(token);
    // /kvn/render/effect/<slot>/<kind>/<number>: the master output has one
    // final effect, so the slot is not read.
    if (token_count <= 5 || token != "effect") return {};
    tokens.GetNextToken();
    const wxString kind_token = tokens.GetNextToken();
    const std::int32_t number = parse_address_index(tokens.GetNextToken());
    kvn_effect_renderer* renderer = services.effect_renderer();
    if (!renderer || number < 0) return {};
    if (kind_token == "param") return renderer->get_parameter_widgets(final_effect_name, self(), number);
    // ".../color/<number>/<child>": a slider of the colour picker.
    if (kind_token == "color") {
        const kvn_wptr<kvn_widget> colour = renderer->get_colour_widget(final_effect_name, self(), number);
        return colour && tokens.HasMoreTokens() ? colour->get_child(tokens.GetNextToken()) : kvn_wptr<kvn_widget>();
    }
    return {};
}

bool kvn_render::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    // A non-empty id moves the test one argument on: "preview" is expected at index 1 then, and at
    // index 0 without an id.
    const std::size_t first = id.empty() ? 0 : 1;
    if (message.argument_count() > first && osc_arg_is_string(message, first, "preview")) {
        send_preview_image(message, id);
        return true;
    }
    return kvn_widget::osc_message(message, id);
}
