// Placeholder definitions until the editor's addresses land; removed then.
#include "app/kvn_editor.h"

// Adds no addresses of its own; the answer is the base class's.
bool kvn_editor::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    return kvn_widget::osc_message(message, id);
}
// Both arguments go unread, so every address resolves to an empty pointer.
kvn_wptr<kvn_widget> kvn_editor::resolve_address(wxStringTokenizer&, std::size_t) { return {}; }
wxString kvn_editor::preload_layer_address_of(const kvn_wptr<kvn_widget>&, const kvn_wptr<kvn_widget>&) const {
    return {};
}
void kvn_editor::run_command(std::int32_t, float) {}
