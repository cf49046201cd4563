/*
 * Makes grid pivots and keeps a shared pointer to each in one set, handing callers only weak
 * references, so a pivot lives at least until its entry leaves the set.
 */
#include "keystone/elements/kvn_keystone2pivot_registry.h"

#include <utility>

#include "keystone/elements/kvn_keystone2pivot.h"

kvn_keystone2pivot_registry::~kvn_keystone2pivot_registry() { empty(); }

kvn_wptr<kvn_keystone2pivot> kvn_keystone2pivot_registry::create(kvn_keystone2pivot_owner* owner, std::int32_t number) {
    auto pivot = std::make_shared<kvn_keystone2pivot>(owner, number);
    kept.insert(pivot);
    return kvn_wptr<kvn_keystone2pivot>(pivot.get());
}

void kvn_keystone2pivot_registry::release_pivots_of(const std::set<const kvn_keystone2pivot_owner*>& owners) {
    // Taken out first, as empty does.
    pivot_set released;
    // erase returns the next position, so the loop never steps from an erased entry; the copy in
    // released keeps the pivot alive until the loop ends.
    for (auto pivot = kept.begin(); pivot != kept.end();) {
        if (owners.contains((*pivot)->get_owner())) {
            released.insert(*pivot);
            pivot = kept.erase(pivot);
        } else {
            ++pivot;
        }
    }
    released.clear();
}

void kvn_keystone2pivot_registry::empty() {
    // Taken out first: a pivot that goes may not find itself half removed.
    pivot_set released = std::exchange(kept, pivot_set{});
    released.clear();
}
