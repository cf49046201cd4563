// foreach_vector<T>: a vector with a cursor that list walks use to keep
// their place. Assigning new content puts the cursor back to the first
// entry. It holds the keystone editor's element list, its selection list
// and the list's undo states.
//
// Not thread-safe; GUI thread only where the keystone editor uses it.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
class foreach_vector : public std::vector<T> {
public:
    foreach_vector() = default;
    foreach_vector(std::vector<T> entries) : std::vector<T>(std::move(entries)) {}  // NOLINT implicit on purpose

    foreach_vector& operator=(std::vector<T> entries) {
        std::vector<T>::operator=(std::move(entries));
        cursor = 0;
        return *this;
    }

    std::size_t cursor = 0;
};
