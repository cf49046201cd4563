/*
 * Keeps the record's list of weak references in step with the references themselves. Constructors
 * and assignment add the reference's own address under the record's lock, and detach removes it. A
 * null target_ ends attach and detach before the record is touched, which makes a second detach
 * harmless.
 */
#include "widgets/kvn_wptr_base.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "widgets/kvn_ptrbase.h"

namespace {
// From this many entries on, the weak list is kept sorted and searched
// by bisection.
constexpr std::size_t sorted_list_size = 9;
}  // namespace

kvn_wptr_base::kvn_wptr_base(void* target, kvn_ptrbase* record) : target_(target), record_(record) {
    if (!target_) return;
    // The count is tested and the reference registered under one lock, so the count cannot change
    // between the two steps.
    std::lock_guard guard(record_->lock_);
    if (record_->strong_count_ <= 0) throw std::runtime_error("No strong pointer yet");
    attach_locked();
}

kvn_wptr_base::kvn_wptr_base(const kvn_wptr_base& other, void* target)
    : target_(other.target_ ? target : nullptr), record_(other.record_) {
    attach();
}

kvn_wptr_base::kvn_wptr_base(const kvn_wptr_base& other) : target_(other.target_), record_(other.record_) {
    attach();
}

kvn_wptr_base& kvn_wptr_base::operator=(const kvn_wptr_base& other) {
    if (this == &other) return *this;
    // Must run before the members are overwritten, because detach finds the old list through the
    // old record_.
    detach();
    target_ = other.target_;
    record_ = other.record_;
    attach();
    return *this;
}

void kvn_wptr_base::attach() {
    if (!target_ || !record_) return;
    std::lock_guard guard(record_->lock_);
    attach_locked();
}

void kvn_wptr_base::attach_locked() {
    auto& list = record_->weak_list_;
    // Taken before the insertion: with eight entries the search is linear, then the ninth entry
    // triggers the first sort.
    const bool sorted = list.size() >= sorted_list_size;
    const std::less<kvn_wptr_base*> by_address;
    const bool present = sorted ? std::binary_search(list.begin(), list.end(), this, by_address)
                                : std::find(list.begin(), list.end(), this) != list.end();
    if (!present) list.push_back(this);
    if (list.size() >= sorted_list_size) std::sort(list.begin(), list.end(), by_address);
}

void kvn_wptr_base::detach() {
    if (!target_ || !record_) return;
    std::lock_guard guard(record_->lock_);
    auto& list = record_->weak_list_;
    // Erasing keeps the order of the rest, so a sorted list stays sorted.
    if (auto it = std::find(list.begin(), list.end(), this); it != list.end()) list.erase(it);
    target_ = nullptr;
}
