// kvn_animateable<T>: an animateable object that keeps its stored states
// as a list of T, indexed from 0. The class captures, applies, saves and
// loads the states; the template stores and clears them.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "widgetkinds/animation/kvn_animateablebase.h"

class TiXmlElement;
class TiXmlNode;

template <class T>
class kvn_animateable : public kvn_animateablebase {
public:
    using kvn_animateablebase::kvn_animateablebase;

    // The current state is appended until the list holds more than n states,
    // then it becomes state n: storing state 1 into an empty list stores it
    // as states 0 and 1. A negative n stores nothing.
    void store_state(std::int32_t n) override {
        if (n < 0) return;
        const T current = capture_state();
        const auto index = static_cast<std::size_t>(n);
        while (states.size() <= index) states.push_back(current);
        states[index] = current;
    }
    void clear_states() override { states.clear(); }

    // The object's state now.
    virtual T capture_state() const = 0;
    // Appends the stored states to parent as the object's XML.
    virtual void save_animateable(TiXmlNode* parent) const = 0;
    // Appends the states stored in element (the object's own element).
    virtual void load_animateable(const TiXmlElement* element, std::int32_t load_mode) = 0;

    const std::vector<T>& get_states() const { return states; }

protected:
    std::vector<T> states;
};
