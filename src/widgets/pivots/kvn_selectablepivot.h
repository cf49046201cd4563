// kvn_selectablepivot<T>: a pivot that is selected as one of a group of its
// kind (keystone elements, keystone pivots, UV pivots). T derives from
// kvn_selectablepivot<T>. Each T has one kind selection of weak references,
// kept by the pivot selection of the application context
// (kvn_pivot_selection::kind_selection); after every change the pivot
// selection is made equal to it, so dragging any selected object moves all
// selected objects of that kind, and selecting one kind drops every other
// pivot from the pivot selection. A member that lost its object is dropped
// when the pivot selection is rebuilt.
//
// Control (kvn_is_ctrl_down) adds to a selection where it would otherwise
// be replaced. Destroying any object of kind T empties the whole kind
// selection (the pivot selection is not rebuilt then).
//
// Operations that take a weak reference to an object (select, deselect,
// is_selected) throw std::runtime_error "No strong pointer yet" when the
// object has no strong owner.
//
// GUI thread only; the kind selections have no lock.
#pragma once
#include <functional>
#include <set>
#include <vector>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_pivot.h"

// Orders weak references by their owner record first, so that one that
// goes empty keeps its place in the set.
template <class T>
struct kvn_selectablepivot_order {
    bool operator()(const kvn_wptr<T>& a, const kvn_wptr<T>& b) const {
        if (a.owner_record() != b.owner_record())
            return std::less<const kvn_ptrbase*>{}(a.owner_record(), b.owner_record());
        return a < b;
    }
};

template <class T>
class kvn_selectablepivot : public kvn_pivot {
public:
    using kind_selection_set = std::set<kvn_wptr<T>, kvn_selectablepivot_order<T>>;

    kvn_selectablepivot() : kvn_pivot(false) {}
    ~kvn_selectablepivot() override { kind_selection().clear(); }

    // Joins the kind selection; exclusive (without Control) first empties it
    // unless the object is selected already.
    static void select(kvn_selectablepivot* object, bool exclusive) {
        const kvn_wptr<T> reference = reference_to(object);
        kind_selection_set& selection = kind_selection();
        if (!selection.contains(reference) && exclusive && !kvn_is_ctrl_down()) selection.clear();
        selection.insert(reference);
        sync_pivot_selection(selection);
    }

    static void deselect(kvn_selectablepivot* object) {
        kind_selection().erase(reference_to(object));
        sync_pivot_selection(kind_selection());
    }

    static void set_selected(kvn_selectablepivot* object, bool on) {
        if (on) {
            select(object, true);
        } else {
            deselect(object);
        }
    }

    static bool is_selected(kvn_selectablepivot* object) { return kind_selection().contains(reference_to(object)); }

    static std::vector<kvn_wptr<T>> get_all_selected() {
        return std::vector<kvn_wptr<T>>(kind_selection().begin(), kind_selection().end());
    }

    static kind_selection_set get_selection_copy() { return kind_selection(); }

    // Replaces the kind selection by the list (adds with Control held).
    static void select_list(std::vector<kvn_wptr<T>> objects) {
        if (!kvn_is_ctrl_down()) kind_selection().clear();
        kind_selection().insert(objects.begin(), objects.end());
        sync_pivot_selection(kind_selection());
    }

    // With empty (and without Control) the kind selection is emptied; the
    // pivot selection is rebuilt from it in every case.
    static void deselect_all(bool empty) {
        if (empty && !kvn_is_ctrl_down()) kind_selection().clear();
        sync_pivot_selection(kind_selection());
    }

    // Makes the pivot selection hold the pivots of the live members of
    // members; the members that lost their object leave the kind selection.
    static void sync_pivot_selection(kind_selection_set members) {
        kvn_pivot::clear_selection();
        for (const kvn_wptr<T>& member : members) {
            if (T* object = member.target()) {
                kvn_pivot::set_selected(object, true);
            } else {
                kind_selection().erase(member);
            }
        }
    }

private:
    static kind_selection_set& kind_selection() {
        return kvn_app_context::current().pivot_selection().kind_selection<kind_selection_set>();
    }

    static kvn_wptr<T> reference_to(kvn_selectablepivot* object) { return kvn_wptr<T>(static_cast<T*>(object)); }
};
