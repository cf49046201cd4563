// foreach_vector<T>: a vector with a cursor that list walks keep their
// place with. Assigning new content (from another foreach_vector or a plain
// vector) moves the cursor back to the first entry; copies take the
// source's cursor.
//
// No lock; the owner's thread only.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

template <class T>
class foreach_vector : public std::vector<T> {
public:
    foreach_vector() = default;
    foreach_vector(const foreach_vector&) = default;
    foreach_vector(foreach_vector&&) noexcept = default;
    explicit foreach_vector(std::vector<T> content) : std::vector<T>(std::move(content)) {}
    ~foreach_vector() = default;

    foreach_vector& operator=(const foreach_vector& other) {
        if (this != &other) std::vector<T>::operator=(other);
        reset_cursor();
        return *this;
    }
    foreach_vector& operator=(foreach_vector&& other) noexcept {
        std::vector<T>::operator=(std::move(other));
        reset_cursor();
        return *this;
    }
    foreach_vector& operator=(const std::vector<T>& content) {
        std::vector<T>::operator=(content);
        reset_cursor();
        return *this;
    }

    void reset_cursor() { cursor = 0; }
    // True while the cursor stands on an entry.
    bool at_entry() const { return cursor < this->size(); }
    // A copy of the entry at the cursor; throws std::out_of_range "foreach_vector
    // cursor past the end" when the cursor stands on none.
    T current() const {
        if (!at_entry()) throw std::out_of_range("foreach_vector cursor past the end");
        return (*this)[cursor];
    }

    std::size_t cursor = 0;
};
