// kvn_wptr<T>: the program's weak reference, a small value passed by value.
//
// It refers to an object that carries an owner record (kvn_ptrbase) and
// becomes empty when the object loses its last strong reference. Only
// objects with a strong owner can be referred to. Two references compare
// by the address of their targets, so they can key ordered containers
// (a reference that goes empty moves to the front of such an order; keep
// only live references there, or order by owner_record()).
//
// Whatever T is, the owner record is the object's one kvn_ptrbase base
// (for widgets and show objects, the one of their kvn_widget base), so
// references of different types to one object share one record; a
// reference converts to a reference of a base type.
//
// Copies register with the target's owner record and moves take over the
// source's registration, both in constant time (kvn_wptr_base.h); a
// moved-from reference is empty.
//
// Threads: making, copying, moving, assigning and destroying a reference may
// happen on any thread, also while the GUI thread releases or deletes the
// target: they take the lock of the target's owner record, which lives
// outside the object (kvn_ptrbase.h), and touch nothing of a target that has
// gone (making one from a raw pointer needs the object alive, like any use
// of the pointer). One reference object is a value like any other: several
// threads may copy it at once, but none may copy or read it while another
// assigns to it, moves from it or destroys it. Reading the target (target(), get(),
// operator bool, comparisons) takes no lock and may happen on any thread,
// but the answer may be out of date at once; widgets are released and
// deleted on the GUI thread only, so dereference the target there only.
#pragma once
#include <compare>
#include <concepts>
#include <stdexcept>

#include "foundation/refs/kvn_ptrbase.h"
#include "foundation/refs/kvn_wptr_base.h"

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
        : kvn_wptr_base(other, &as_base<U>) {}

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

private:
    // The target of a kvn_wptr<U> as a T*. A virtual base is found through
    // the object, so this runs under the record's lock, while it exists.
    template <class U>
    static void* as_base(void* object) {
        return static_cast<T*>(static_cast<U*>(object));
    }
};
