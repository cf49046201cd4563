// kvn_ptrbase: the intrusive owner record of every widget and show object.
//
// It counts the strong references to its object and keeps the weak
// references (kvn_wptr) registered with it in a doubly-linked list through
// the references themselves, so a reference registers and unregisters in
// constant time. When the last strong reference goes, every registered weak
// reference is emptied and the list is cleared; the object itself is
// deleted by its owner afterwards.
//
// Threads: any thread. A record's counts and list, and the target and links
// of every weak reference registered with it, are guarded by the record's
// lock. That lock is not part of the record: it is one of a fixed table of
// locks, chosen by the record's address, which outlives every object. So a
// weak reference can take it without knowing whether its target still
// exists, and finds out under the lock (its target is emptied under it
// before the object can be deleted).
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

class kvn_wptr_base;

class kvn_ptrbase {
public:
    kvn_ptrbase() = default;
    kvn_ptrbase(const kvn_ptrbase&) = delete;
    kvn_ptrbase& operator=(const kvn_ptrbase&) = delete;
    // Registered weak references are left alone: they were emptied when the
    // last strong reference went.
    ~kvn_ptrbase() = default;

    void add_strong_ref();
    // When the count falls from 1 to 0, every registered weak reference is
    // emptied and the list is cleared (weak_count() gives 0 then).
    void release_strong_ref();

    std::int32_t strong_count() const;
    std::size_t weak_count() const;

private:
    friend class kvn_wptr_base;

    // The lock of the record at this address; it may be taken for a record
    // that no longer exists.
    static std::mutex& lock_of(const kvn_ptrbase* record);

    // List changes; the caller holds the record's lock.
    void link(kvn_wptr_base& weak);
    void unlink(kvn_wptr_base& weak);
    // Puts replacement in the list where registered is.
    void replace(kvn_wptr_base& registered, kvn_wptr_base& replacement);

    std::int32_t strong_count_ = 0;
    std::size_t weak_count_ = 0;
    kvn_wptr_base* first_weak_ = nullptr;
};
