#include "foundation/refs/kvn_ptrbase.h"

#include <array>

#include "foundation/refs/kvn_wptr_base.h"

namespace {

// The record locks: enough that unrelated objects seldom share one, each on
// its own cache line. Constant-initialised and never destroyed in practice
// (a mutex needs no clean-up), so they serve during static destruction too.
constexpr std::size_t record_lock_count = 128;

struct alignas(64) record_lock {
    std::mutex lock;
};

std::array<record_lock, record_lock_count> record_locks;

}  // namespace

std::mutex& kvn_ptrbase::lock_of(const kvn_ptrbase* record) {
    // Mix the address (less its alignment bits, always zero) so that
    // neighbouring objects spread over the table.
    const auto line = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record) / alignof(kvn_ptrbase));
    const std::uint64_t mixed = line * 0x9E3779B97F4A7C15ull;
    return record_locks[(mixed >> 32) % record_lock_count].lock;
}

void kvn_ptrbase::add_strong_ref() {
    std::lock_guard guard(lock_of(this));
    ++strong_count_;
}

void kvn_ptrbase::release_strong_ref() {
    std::lock_guard guard(lock_of(this));
    if (strong_count_-- != 1) return;
    kvn_wptr_base* weak = first_weak_;
    while (weak) {
        // Read the link first: once emptied, the reference may be destroyed
        // by its thread without taking the lock.
        kvn_wptr_base* const next = weak->next_;
        weak->target_.store(nullptr, std::memory_order_release);
        weak = next;
    }
    first_weak_ = nullptr;
    weak_count_ = 0;
}

std::int32_t kvn_ptrbase::strong_count() const {
    std::lock_guard guard(lock_of(this));
    return strong_count_;
}

std::size_t kvn_ptrbase::weak_count() const {
    std::lock_guard guard(lock_of(this));
    return weak_count_;
}

void kvn_ptrbase::link(kvn_wptr_base& weak) {
    weak.previous_ = nullptr;
    weak.next_ = first_weak_;
    if (first_weak_) first_weak_->previous_ = &weak;
    first_weak_ = &weak;
    ++weak_count_;
}

void kvn_ptrbase::unlink(kvn_wptr_base& weak) {
    if (weak.previous_)
        weak.previous_->next_ = weak.next_;
    else
        first_weak_ = weak.next_;
    if (weak.next_) weak.next_->previous_ = weak.previous_;
    --weak_count_;
}

void kvn_ptrbase::replace(kvn_wptr_base& registered, kvn_wptr_base& replacement) {
    replacement.previous_ = registered.previous_;
    replacement.next_ = registered.next_;
    if (replacement.previous_)
        replacement.previous_->next_ = &replacement;
    else
        first_weak_ = &replacement;
    if (replacement.next_) replacement.next_->previous_ = &replacement;
}
