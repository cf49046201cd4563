// kvn_pivot_selection: the selected pivots of the program and the kind
// selections of the selectable pivots (kvn_selectablepivot<T>). It is part
// of the application context (kvn_app_context), as pivots are made from
// files and have no owner to ask.
//
// The pivot selection is one set of pivots ordered by address. It owns
// nothing; a pivot leaves it in its destructor.
//
// A kind selection is one set per type of set, made empty on first use and
// kept for the life of the context; its kind (kvn_selectablepivot<T>)
// decides what it holds and keeps the pivot selection equal to it.
//
// Threads: GUI thread only; no lock.
#pragma once
#include <any>
#include <set>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class kvn_pivot;

class kvn_pivot_selection {
public:
    using pivot_set = std::set<kvn_pivot*>;

    kvn_pivot_selection() = default;
    kvn_pivot_selection(const kvn_pivot_selection&) = delete;
    kvn_pivot_selection& operator=(const kvn_pivot_selection&) = delete;

    const pivot_set& pivots() const { return pivots_; }
    bool contains(const kvn_pivot* pivot) const;
    void set_selected(kvn_pivot* pivot, bool on);
    // Empties the pivot selection; the kind selections stay.
    void clear() { pivots_.clear(); }
    // Makes the pivot selection a copy of pivots (its own set included).
    void assign(const pivot_set& pivots);

    // The kind selection of type Selection.
    template <class Selection>
    Selection& kind_selection() {
        std::any& held = kinds_[std::type_index(typeid(Selection))];
        if (!held.has_value()) held.emplace<Selection>();
        return std::any_cast<Selection&>(held);
    }

private:
    pivot_set pivots_;
    // Nodes keep their place, so a kind selection's address stays.
    std::unordered_map<std::type_index, std::any> kinds_;
};
