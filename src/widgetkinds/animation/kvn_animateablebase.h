// kvn_animateablebase: the mixin of every object an animation controller
// moves between stored states. The controller stores the current state of
// each object of its set under a state number, clears the stored states,
// and applies a position between them (0 is state 0, 1 is state 1, and so
// on).
//
// The object leaves its controller's set when it is destroyed.
//
// GUI thread only.
#pragma once
#include <cstdint>

class kvn_animation_set;

class kvn_animateablebase {
public:
    explicit kvn_animateablebase(kvn_animation_set* controller = nullptr) : controller_(controller) {}
    // Removes the object from its controller's set, when it has a controller.
    virtual ~kvn_animateablebase();
    kvn_animateablebase(const kvn_animateablebase&) = delete;
    kvn_animateablebase& operator=(const kvn_animateablebase&) = delete;

    // Stores the current state as state number n; a negative n stores
    // nothing.
    virtual void store_state(std::int32_t n) = 0;
    // Forgets every stored state.
    virtual void clear_states() = 0;
    // Takes the interpolation of the stored states at position x.
    virtual void apply_position(float x) = 0;

    kvn_animation_set* get_controller() const { return controller_; }
    // The controller that now holds the object in its set, or null.
    void set_controller(kvn_animation_set* controller) { controller_ = controller; }

private:
    kvn_animation_set* controller_ = nullptr;  // not owning
};
