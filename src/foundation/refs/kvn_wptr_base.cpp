/*
 * Registers, copies, moves and drops weak references by editing the list in the target's owner
 * record under that record's lock. Copying, moving and detaching look at the target twice: once
 * without the lock, to leave early when it is empty, and again under the lock, because the last
 * strong reference may have gone in between. Only the second look permits touching the record.
 */
#include "foundation/refs/kvn_wptr_base.h"

#include <mutex>
#include <stdexcept>

#include "foundation/refs/kvn_ptrbase.h"

kvn_wptr_base::kvn_wptr_base(void* target, kvn_ptrbase* record) {
    if (!target) return;
    std::lock_guard guard(kvn_ptrbase::lock_of(record));
    // The count cannot fall to 0 between this check and link(), since releasing a strong reference
    // takes the same lock.
    if (record->strong_count_ <= 0) throw std::runtime_error("No strong pointer yet");
    record_ = record;
    target_.store(target, std::memory_order_release);
    record->link(*this);
}

kvn_wptr_base::kvn_wptr_base(const kvn_wptr_base& other, retype_fn as_type) { copy_from(other, as_type); }

kvn_wptr_base::kvn_wptr_base(const kvn_wptr_base& other) { copy_from(other, nullptr); }

kvn_wptr_base::kvn_wptr_base(kvn_wptr_base&& other) noexcept { take_from(other); }

kvn_wptr_base& kvn_wptr_base::operator=(const kvn_wptr_base& other) {
    if (this == &other) return *this;
    // Must come before copy_from(), which overwrites the record_ that detach() needs. Each call
    // takes and drops its own lock; two records may share one, so holding both could deadlock.
    detach();
    copy_from(other, nullptr);
    return *this;
}

kvn_wptr_base& kvn_wptr_base::operator=(kvn_wptr_base&& other) noexcept {
    if (this == &other) return *this;
    detach();
    take_from(other);
    return *this;
}

void kvn_wptr_base::copy_from(const kvn_wptr_base& other, retype_fn as_type) {
    // Copied even from an emptied source, so that owner_record() still tells dead references
    // apart.
    record_ = other.record_;
    // An emptied reference stays empty: no lock, and its record is not touched.
    if (!record_ || !other.target_.load(std::memory_order_acquire)) return;
    std::lock_guard guard(kvn_ptrbase::lock_of(record_));
    void* const target = other.target_.load(std::memory_order_relaxed);
    if (!target) return;  // emptied meanwhile; the object may be gone
    target_.store(as_type ? as_type(target) : target, std::memory_order_release);
    record_->link(*this);
}

void kvn_wptr_base::take_from(kvn_wptr_base& other) noexcept {
    record_ = other.record_;
    other.record_ = nullptr;
    if (!record_ || !other.target_.load(std::memory_order_acquire)) return;
    std::lock_guard guard(kvn_ptrbase::lock_of(record_));
    void* const target = other.target_.load(std::memory_order_relaxed);
    if (!target) return;
    record_->replace(other, *this);
    target_.store(target, std::memory_order_release);
    other.target_.store(nullptr, std::memory_order_release);
}

void kvn_wptr_base::detach() noexcept {
    if (!record_ || !target_.load(std::memory_order_acquire)) return;
    std::lock_guard guard(kvn_ptrbase::lock_of(record_));
    if (!target_.load(std::memory_order_relaxed)) return;  // emptied meanwhile; the record may be gone
    record_->unlink(*this);
    target_.store(nullptr, std::memory_order_release);
}
