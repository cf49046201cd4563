/*
 * Hands out one weak reference shared by counted users: the first acquire creates it, and the
 * release that brings the count to zero drops it.
 */
#include "clips/kvn_clip_sync_reference.h"

#include <memory>
#include <mutex>

#include "widgets/kvn_widget.h"

namespace {
std::mutex reference_lock;
std::unique_ptr<kvn_wptr<kvn_widget>> reference;
int users = 0;
}  // namespace

kvn_wptr<kvn_widget>* kvn_shared_wptr_acquire() {
    std::lock_guard<std::mutex> hold(reference_lock);
    if (users++ == 0) reference = std::make_unique<kvn_wptr<kvn_widget>>();
    return reference.get();
}

void kvn_shared_wptr_release() {
    // Declared outside the locked block, so the reference is destroyed after the mutex is free
    // again.
    std::unique_ptr<kvn_wptr<kvn_widget>> last;
    {
        std::lock_guard<std::mutex> hold(reference_lock);
        if (users == 0) return;
        if (--users == 0) last = std::move(reference);
    }
}

kvn_wptr<kvn_widget>* kvn_shared_wptr() {
    std::lock_guard<std::mutex> hold(reference_lock);
    return reference.get();
}
