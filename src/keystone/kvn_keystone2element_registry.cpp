#include "keystone/kvn_keystone2element_registry.h"

#include "keystone/kvn_keystone2element.h"

void kvn_keystone2element_registry::clear() {
    // Elements released one by one: a destructor may look at the registry.
    while (!elements_.empty()) {
        std::shared_ptr<kvn_keystone2element> doomed = *elements_.begin();
        elements_.erase(elements_.begin());
        doomed.reset();
    }
}
