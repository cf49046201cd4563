/*
 * Moves one counted reference between handles by exchanging the pointer for null, so a move leaves
 * the count alone and a moved-from handle releases nothing.
 */
#include "widgets/kvn_strong_ref.h"

#include <utility>

kvn_strong_ref::kvn_strong_ref(kvn_ptrbase& record) : record_(&record) { record_->add_strong_ref(); }

kvn_strong_ref::kvn_strong_ref(kvn_strong_ref&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}

kvn_strong_ref& kvn_strong_ref::operator=(kvn_strong_ref&& other) noexcept {
    // Without this test a self-move would give up the handle's own reference.
    if (this != &other) {
        release();
        record_ = std::exchange(other.record_, nullptr);
    }
    return *this;
}

void kvn_strong_ref::release() {
    if (record_) std::exchange(record_, nullptr)->release_strong_ref();
}
