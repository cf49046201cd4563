// kvn_wptr<T>: the program's weak reference, two pointers passed by value.
//
// It refers to an object that carries an owner record (kvn_ptrbase) and
// becomes empty when the object loses its last strong reference. Only
// objects with a strong owner can be referred to. Two references compare
// by the address of their targets, so they can key ordered containers
// (a reference that goes empty moves to the front of such an order; keep
// only live references there, or order by owner_record()).
//
// Whatever T is, the owner record is the one of the object's kvn_widget
// base, so references of different types to one object share one record;
// a reference converts to a reference of a base type.
//
// Threads: copying and destroying take the target's lock and may happen on
// any thread; reading the target takes no lock.
#pragma once
#include <compare>
#include <concepts>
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

    // A reference to the same object as a base type; registers like a copy.
    template <class U>
        requires(std::convertible_to<U*, T*> && !std::same_as<U, T>)
    kvn_wptr(const kvn_wptr<U>& other)  // NOLINT(google-explicit-constructor): widening like a pointer
        : kvn_wptr_base(other, static_cast<T*>(other.target())) {}

    // Throws std::runtime_error "Null pointer" when empty.
    T* get() const {
        if (!raw_target()) throw std::runtime_error("Null pointer");
        return target();
    }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }

    // The target, or null when empty; never throws.
    T* target() const { return static_cast<T*>(raw_target()); }

    explicit operator bool() const { return raw_target() != nullptr; }

    // Deletes the target (through its virtual destructor) when there is one,
    // and leaves this reference empty. The object's owner releases its
    // strong reference in the destructor, which empties every other
    // reference to it.
    void destroy_target() {
        T* doomed = target();
        reset();
        delete doomed;
    }

    friend bool operator==(const kvn_wptr& a, const kvn_wptr& b) { return a.target() == b.target(); }
    friend std::strong_ordering operator<=>(const kvn_wptr& a, const kvn_wptr& b) {
        return std::compare_three_way{}(a.target(), b.target());
    }
};
