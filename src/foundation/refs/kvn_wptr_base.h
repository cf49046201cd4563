// kvn_wptr_base: the part of the weak reference kvn_wptr<T> that does not
// depend on the target type: the target address, the target's owner record
// and the reference's links in that record's list of weak references (see
// kvn_ptrbase).
//
// Every reference to a living target is one node of its record's
// doubly-linked list, so registering (a copy) and unregistering (a drop or
// a reassignment) take the same short time however many references the
// target has. A move hands the source's place in the list to the new
// reference and leaves the source empty: nothing registers anew. A
// reference whose target has gone (or that never had one) registers and
// unregisters nothing.
//
// Threads: see kvn_wptr.h.
#pragma once
#include <atomic>

class kvn_ptrbase;

class kvn_wptr_base {
public:
    // The target's owner record. It stays set after the target has gone and
    // must then not be touched; it tells dead references to different objects
    // apart. Empty after a move from the reference.
    const kvn_ptrbase* owner_record() const { return record_; }

protected:
    // Turns the target, as the source reference holds it, into the target
    // as this reference holds it (the same object seen as another type).
    using retype_fn = void* (*)(void*);

    kvn_wptr_base() = default;
    // Registers with the record of a non-null target. Throws
    // std::runtime_error "No strong pointer yet" when the target has no
    // strong reference; nothing is registered then.
    kvn_wptr_base(void* target, kvn_ptrbase* record);
    // A copy of other that holds the same object through as_type, which is
    // called under the record's lock, while the object surely exists.
    kvn_wptr_base(const kvn_wptr_base& other, retype_fn as_type);
    kvn_wptr_base(const kvn_wptr_base& other);
    kvn_wptr_base(kvn_wptr_base&& other) noexcept;
    kvn_wptr_base& operator=(const kvn_wptr_base& other);
    kvn_wptr_base& operator=(kvn_wptr_base&& other) noexcept;
    ~kvn_wptr_base() { detach(); }

    // Null when the reference is empty. Read without a lock.
    void* raw_target() const { return target_.load(std::memory_order_acquire); }

    // Unregisters and leaves the reference empty.
    void reset() { detach(); }

private:
    friend class kvn_ptrbase;  // links the references and empties them when the last strong reference goes

    // This reference is empty and unlinked when these are called.
    void copy_from(const kvn_wptr_base& other, retype_fn as_type);
    void take_from(kvn_wptr_base& other) noexcept;
    void detach() noexcept;

    // Written under the record's lock only; set to null (with release order)
    // once and for all when the target's last strong reference goes.
    std::atomic<void*> target_{nullptr};
    kvn_ptrbase* record_ = nullptr;
    kvn_wptr_base* previous_ = nullptr;
    kvn_wptr_base* next_ = nullptr;
};
