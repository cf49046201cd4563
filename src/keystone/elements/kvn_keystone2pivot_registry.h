// kvn_keystone2pivot_registry: the grid pivots of one keystone editor's
// elements. It holds the one strong reference to each pivot it made, so
// that a pivot left out of a rebuilt grid stays for the undo states until
// the registry is emptied (when the editor goes).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include "foundation/refs/kvn_wptr.h"

class kvn_keystone2pivot;
class kvn_keystone2pivot_owner;

class kvn_keystone2pivot_registry {
public:
    using pivot_set = std::set<std::shared_ptr<kvn_keystone2pivot>>;

    kvn_keystone2pivot_registry() = default;
    ~kvn_keystone2pivot_registry();
    kvn_keystone2pivot_registry(const kvn_keystone2pivot_registry&) = delete;
    kvn_keystone2pivot_registry& operator=(const kvn_keystone2pivot_registry&) = delete;

    // Makes a pivot of owner named by number (the element passes
    // column * n + row + 1), keeps it and returns a weak reference to it.
    // Needs a widget registry; owner must outlive the pivot.
    kvn_wptr<kvn_keystone2pivot> create(kvn_keystone2pivot_owner* owner, std::int32_t number);
    // Every pivot made and not yet released.
    const pivot_set& pivots() const { return kept; }
    // Releases every pivot.
    void empty();
    // Releases the pivots of these owners (their elements are about to go).
    void release_pivots_of(const std::set<const kvn_keystone2pivot_owner*>& owners);

private:
    pivot_set kept;
};
