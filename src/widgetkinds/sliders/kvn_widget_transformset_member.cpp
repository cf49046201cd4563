/*
 * Sets a slider's value and carries the same change to the sliders linked to it. The linked
 * members move first, each through its own setValue, and the slider's own value is set last. Every
 * function that fills or edits the link set ends in remove_self, so a slider is not left among the
 * members it moves.
 */
#include "widgetkinds/sliders/kvn_widget_transformset_member.h"

#include <iterator>
#include <vector>

#include "widgets/kvn_app_context.h"

kvn_widget_transformset_member::~kvn_widget_transformset_member() { transform_set.clear(); }

void kvn_widget_transformset_member::setValue(float v) {
    if (!transform_set.empty() && kvn_app_context::current().transform_linking().moves_linked_members()) {
        // Has to be read before the base class takes v, or the difference would be lost.
        const float old = get_value();
        move_linked_members(v - old);
    }
    last_value = v;
    kvn_widget::setValue(v);
    if (!keep_requested_value) last_value = get_value();
}

void kvn_widget_transformset_member::move_linked_members(float difference) {
    // Dead members are dropped first: a set keyed by target address must
    // hold only live references.
    std::erase_if(transform_set, [](const member_ref& member) { return !member; });
    // The set is copied: a member's own setValue may relink the group.
    const std::vector<member_ref> members(transform_set.begin(), transform_set.end());
    const double d = difference;
    const kvn_transform_linking::guard_down guard(kvn_app_context::current().transform_linking());
    for (const member_ref& member : members) {
        // Starts from last_value, not the clamped value: a member asked for 1.2 that stopped at 1
        // goes to 0.9 on a move of -0.3, not to 0.7.
        if (kvn_widget_transformset_member* m = member.target())
            m->setValue(static_cast<float>(static_cast<double>(m->last_value) + d));
    }
}

void kvn_widget_transformset_member::clear_transform_set() { transform_set.clear(); }

void kvn_widget_transformset_member::add_to_transform_set(member_ref member) {
    if (member) transform_set.insert(std::move(member));
    remove_self();
}

void kvn_widget_transformset_member::remove_from_transform_set(member_ref member) {
    transform_set.erase(member);
    remove_self();
}

// The parameter is a copy, so clearing the own set first is harmless even when a caller passes
// that same set.
void kvn_widget_transformset_member::set_transform_set(member_set members) {
    transform_set.clear();
    for (const member_ref& member : members) {
        if (member) transform_set.insert(member);
    }
    remove_self();
}

void kvn_widget_transformset_member::remove_self() { transform_set.erase(member_ref(this)); }
