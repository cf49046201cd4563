/*
 * Gathers the widgets sent under one event name and later turns them into addresses: notify fills
 * the set, and preload_addresses walks it, asking the registry about each widget.
 */
#include "widgets/events/kvn_eventlistener_t.h"

#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

void kvn_eventlistener_t<kvn_wptr<kvn_widget>>::notify(const std::string& name, const kvn_wptr<kvn_widget>& payload) {
    if (name == event_name()) recorded.insert(payload);
}

std::vector<std::string> kvn_eventlistener_t<kvn_wptr<kvn_widget>>::preload_addresses() const {
    std::vector<std::string> addresses;
    auto* registry = kvn_app_context::current().registry();
    if (!registry) return addresses;
    const kvn_addresscontext_ref context;
    for (const auto& widget : recorded) {
        if (!widget) continue;  // destroyed since it was recorded
        // A widget can be alive yet unregistered, so it is looked up again by identifier;
        // address_of would throw for the empty result.
        const kvn_wptr<kvn_widget> known = registry->get_widget(static_cast<std::int32_t>(widget->get_id()));
        if (!known) continue;
        const wxString address = registry->address_of(known);
        if (address.Contains("preload")) addresses.push_back(address.utf8_string());
    }
    return addresses;
}
