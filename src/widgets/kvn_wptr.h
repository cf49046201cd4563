// kvn_wptr<T>: the program's weak reference, two pointers passed by value.
//
// It refers to an object that carries an owner record (kvn_ptrbase) and
// becomes empty when the object loses its last strong reference. Only
// objects with a strong owner can be referred to. Two references compare
// by the address of their targets, so they can key ordered containers.
//
// Threads: copying and destroying take the target's lock and may happen on
// any thread; reading the target takes no lock.
#pragma once
#include <compare>
#include <stdexcept>

#include "widgets/kvn_ptrbase.h"
#include "widgets/kvn_wptr_base.h"

template <class T>
class kvn_wptr : public kvn_wptr_base {
public:
    kvn_wptr() = default;
    // Null gives an empty reference. Throws std::runtime_error
    // "No strong pointer yet" when the object has no strong owner.
    explicit kvn_wptr(T* object) : kvn_wptr_base(object, object) {}

    // Throws std::runtime_error "Null pointer" when empty.
    T* get() const {
        if (!raw_target()) throw std::runtime_error("Null pointer");
        return static_cast<T*>(raw_target());
    }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }

    explicit operator bool() const { return raw_target() != nullptr; }

    friend bool operator==(const kvn_wptr& a, const kvn_wptr& b) { return a.target() == b.target(); }
    friend std::strong_ordering operator<=>(const kvn_wptr& a, const kvn_wptr& b) {
        return std::compare_three_way{}(a.target(), b.target());
    }

private:
    T* target() const { return static_cast<T*>(raw_target()); }
};
