// The canonical remote-control address of a widget: its own address, else
// what the resolvers of the show's parts or its parent's address give it.
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_address_translation_source.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget.h"

wxString kvn_widgetregistry::address_below(const kvn_wptr<kvn_widget>& parent, const kvn_wptr<kvn_widget>& widget,
                                           bool before_parent) const {
    for (const auto& [lower, entry] : address_keywords_) {
        if (entry.rules.names_before_parent != before_parent || !entry.resolver) continue;
        if (wxString address = entry.resolver->address_below(parent, widget); !address.empty()) return address;
    }
    return {};
}

wxString kvn_widgetregistry::address_of(const kvn_wptr<kvn_widget>& widget) const {
    const kvn_widget& object = *widget;  // "Null pointer" for an empty reference
    if (object.has_address()) return object.get_address();
    const kvn_wptr<kvn_widget> parent = object.get_parent();
    if (!parent) return {};

    if (wxString address = address_below(parent, widget, true); !address.empty()) return address;
    if (parent->has_address()) return parent->get_address() + "/" + object.get_name().BeforeFirst(':');
    return address_below(parent, widget, false);
}
