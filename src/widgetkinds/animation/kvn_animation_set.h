// kvn_animation_set: what an animation controller offers the objects it
// animates (kvn_animateablebase): an object that goes leaves the
// controller's animation set through it.
//
// GUI thread only.
#pragma once

class kvn_animateablebase;

class kvn_animation_set {
public:
    virtual ~kvn_animation_set() = default;

    // Called by the object's destructor on the GUI thread; required. The
    // object may not be in the set (nothing happens then).
    virtual void remove_animateable(kvn_animateablebase* object) = 0;
};
