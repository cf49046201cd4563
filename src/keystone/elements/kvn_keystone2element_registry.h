// kvn_keystone2element_registry: keeps every keystone element it made alive
// until it is emptied. Removing an element from the editor's list does not
// free it, so weak references held by undo states and preloads stay valid.
// The keystone editor owns one, makes its elements through it and empties
// it (with the pivots' registry) when it goes; after a show load, which
// empties the undo history, it frees the elements its list no longer holds.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <memory>
#include <set>
#include <utility>

class kvn_keystone2element;
class kvn_keystone2pivot_registry;

class kvn_keystone2element_registry {
public:
    kvn_keystone2element_registry() = default;
    kvn_keystone2element_registry(const kvn_keystone2element_registry&) = delete;
    kvn_keystone2element_registry& operator=(const kvn_keystone2element_registry&) = delete;
    ~kvn_keystone2element_registry() { clear(); }

    // Makes an element of kind T and keeps it.
    template <class T, class... Args>
    T& create(Args&&... args) {
        auto element = std::make_shared<T>(std::forward<Args>(args)...);
        T& made = *element;
        elements_.insert(std::move(element));
        return made;
    }

    // Frees every element (each one's destructor runs here).
    void clear();
    // Frees every element not among kept, with its grid pivots (taken out
    // of the pivots' registry first).
    void release_all_but(const std::set<const kvn_keystone2element*>& kept, kvn_keystone2pivot_registry& pivots);
    std::size_t size() const { return elements_.size(); }

private:
    std::set<std::shared_ptr<kvn_keystone2element>> elements_;
};
