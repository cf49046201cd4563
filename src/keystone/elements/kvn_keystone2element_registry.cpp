#include "keystone/elements/kvn_keystone2element_registry.h"

#include <vector>

#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_registry.h"

void kvn_keystone2element_registry::clear() {
    // Elements released one by one: a destructor may look at the registry.
    while (!elements_.empty()) {
        std::shared_ptr<kvn_keystone2element> doomed = *elements_.begin();
        elements_.erase(elements_.begin());
        doomed.reset();
    }
}

void kvn_keystone2element_registry::release_all_but(const std::set<const kvn_keystone2element*>& kept,
                                                    kvn_keystone2pivot_registry& pivots) {
    std::set<const kvn_keystone2pivot_owner*> doomed_owners;
    std::vector<std::shared_ptr<kvn_keystone2element>> doomed;
    for (const std::shared_ptr<kvn_keystone2element>& element : elements_) {
        if (kept.contains(element.get())) continue;
        doomed_owners.insert(element.get());
        doomed.push_back(element);
    }
    // The pivots go while their elements still exist.
    pivots.release_pivots_of(doomed_owners);
    for (const std::shared_ptr<kvn_keystone2element>& element : doomed) elements_.erase(element);
    // One by one, as clear does.
    while (!doomed.empty()) doomed.pop_back();
}
