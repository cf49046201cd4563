// kvn_wptr_base: the part of the weak reference kvn_wptr<T> that does not
// depend on the target type: the target address and the target's owner
// record, and the registration of the reference's own address in that
// record (see kvn_ptrbase).
//
// A reference registers by its own address, so every copy registers anew and
// every destroyed or reassigned reference unregisters itself. A reference
// whose target has gone (or that never had one) registers and unregisters
// nothing.
#pragma once

class kvn_ptrbase;

class kvn_wptr_base {
public:
    // The target's owner record. It stays set after the target has gone and
    // must then not be touched; it tells dead references to different objects
    // apart.
    const kvn_ptrbase* owner_record() const { return record_; }

protected:
    kvn_wptr_base() = default;
    // Registers with the record of a non-null target. Throws
    // std::runtime_error "No strong pointer yet" when the target has no
    // strong reference; nothing is registered then.
    kvn_wptr_base(void* target, kvn_ptrbase* record);
    // A copy of other that holds target, the same object seen as another
    // type (null when other is empty).
    kvn_wptr_base(const kvn_wptr_base& other, void* target);
    kvn_wptr_base(const kvn_wptr_base& other);
    kvn_wptr_base& operator=(const kvn_wptr_base& other);
    ~kvn_wptr_base() { detach(); }

    // Null when the reference is empty. Read without a lock.
    void* raw_target() const { return target_; }

    // Unregisters and leaves the reference empty.
    void reset() { detach(); }

private:
    friend class kvn_ptrbase;  // empties target_ when the last strong reference goes

    void attach_locked();  // the caller holds the record's lock
    void attach();
    void detach();

    void* target_ = nullptr;
    kvn_ptrbase* record_ = nullptr;
};
