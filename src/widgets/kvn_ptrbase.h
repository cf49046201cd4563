// kvn_ptrbase: the intrusive owner record of every widget and show object.
//
// It counts the strong references to its object and lists the weak
// references (kvn_wptr) registered with it. When the last strong reference
// goes, every registered weak reference is emptied; the object itself is
// deleted by its owner afterwards.
//
// Threads: any thread. The record's own re-entrant lock guards the strong
// count and the weak list; weak references take it while they register and
// unregister.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

class kvn_wptr_base;

// Objects with an owner record, and the record inside them, sit on 64-byte
// boundaries.
class alignas(64) kvn_ptrbase {
public:
    kvn_ptrbase();
    kvn_ptrbase(const kvn_ptrbase&) = delete;
    kvn_ptrbase& operator=(const kvn_ptrbase&) = delete;
    // Registered weak references are left alone: they were emptied when the
    // last strong reference went.
    ~kvn_ptrbase() = default;

    void add_strong_ref();
    // When the count falls from 1 to 0, every registered weak reference is
    // emptied; the entries stay in the list.
    void release_strong_ref();

    std::int32_t strong_count() const;
    std::size_t weak_count() const;

private:
    friend class kvn_wptr_base;

    std::int32_t strong_count_ = 0;
    std::vector<kvn_wptr_base*> weak_list_;
    mutable std::recursive_mutex lock_;
};
