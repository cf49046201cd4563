/*
 * Two keywords lead to one resolver, the set itself; "patch" alone is entered as numbered.
 */
#include "preload/kvn_address_set.h"

#include "widgets/addresses/kvn_widgetregistry.h"

void kvn_address_set::enter_addresses(kvn_widgetregistry& registry) {
    const kvn_wptr<kvn_address_subresolver> resolver(this);
    registry.enter_address_resolver("set", resolver,
                                    {.any_case = false, .numbered = false, .names_before_parent = false});
    registry.enter_address_resolver("patch", resolver,
                                    {.any_case = false, .numbered = true, .names_before_parent = false});
}

kvn_wptr<kvn_widget> kvn_address_set::resolve_address(wxStringTokenizer& tokens, std::size_t) {
    if (!tokens.HasMoreTokens()) return self();
    // Takes a single token; whatever follows the child's name stays in the tokenizer.
    return get_child(tokens.GetNextToken());
}
