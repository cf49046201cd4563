/*
 * Counts strong references and lists weak ones under one lock, emptying the listed ones inside the
 * same locked step that ends the last strong reference.
 */
#include "widgets/kvn_ptrbase.h"

#include "widgets/kvn_wptr_base.h"

namespace {
// Most objects never have more weak references than this.
constexpr std::size_t initial_weak_room = 8;
}  // namespace

kvn_ptrbase::kvn_ptrbase() { weak_list_.reserve(initial_weak_room); }

void kvn_ptrbase::add_strong_ref() {
    std::lock_guard guard(lock_);
    ++strong_count_;
}

void kvn_ptrbase::release_strong_ref() {
    std::lock_guard guard(lock_);
    // The post-decrement yields the old count: 2 returns here with 1 left, 1 goes on to the weak
    // references.
    if (strong_count_-- != 1) return;
    for (kvn_wptr_base* weak : weak_list_) weak->target_ = nullptr;
}

std::int32_t kvn_ptrbase::strong_count() const {
    std::lock_guard guard(lock_);
    return strong_count_;
}

std::size_t kvn_ptrbase::weak_count() const {
    std::lock_guard guard(lock_);
    return weak_list_.size();
}
