// kvn_widget_transformset_member: the base of every slider. Members can be
// linked into a transform set: when one member's value changes, every
// linked member moves by the same difference. Layers and the master output
// link the like sliders of their transforms this way; holding Control
// moves only the slider itself: the main canvas clears the linking byte of
// the application context (kvn_app_context::transform_linking) while
// Control is held.
//
// A change spreads exactly one step: while a member moves its linked
// members, the context's guard (kvn_transform_linking) keeps their own sets
// still. Each member
// remembers the value it was last asked for (last_value), so linked sliders
// keep their offsets when one of them runs into 0 or 1; with
// keep_requested_value cleared it remembers the clamped value instead.
//
// Links are weak: a member that has died is skipped and pruned from the set
// at the next move.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>
#include <set>

#include "widgets/kvn_widget.h"

class kvn_widget_transformset_member : public virtual kvn_widget {
public:
    using member_ref = kvn_wptr<kvn_widget_transformset_member>;
    using member_set = std::set<member_ref>;

    kvn_widget_transformset_member() = default;
    ~kvn_widget_transformset_member() override;

    // Moves the linked members by the change (unless the guard is down or
    // linking is off), then sets the own value.
    void setValue(float v) override;

    void clear_transform_set();
    // Insert or erase one member, then drop the member itself.
    void add_to_transform_set(member_ref member);
    void remove_from_transform_set(member_ref member);
    // Takes a copy of the group's set (unless it is this member's own set),
    // then drops the member itself.
    void set_transform_set(member_set members);
    // Erases the member itself from its own set; throws "No strong pointer
    // yet" without a strong owner.
    void remove_self();

    const member_set& get_transform_set() const { return transform_set; }
    float get_last_value() const { return last_value; }

    // When set, last_value is the requested value; when cleared, the value
    // after clamping (audio sliders clear it).
    std::uint8_t keep_requested_value = 1;

private:
    void move_linked_members(float difference);

    member_set transform_set;
    float last_value = 0.0f;
};
