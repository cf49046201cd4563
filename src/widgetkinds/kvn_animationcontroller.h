// kvn_animationcontroller: moves a set of animateable objects (the keystone
// pivots) between their two stored states. "State 1" and "State 2" store
// every object's current state as its state 0 and 1; the position slider
// (0..1, remote-control address "/kvn/keystone_io_animator") then drives
// every object of the set from its first state to its second, once a frame
// when the position changed. The curve from position to state position is
// the straight line for now.
//
// Stored as "AnimationController" (attribute "animationtitle", one
// "AnimateableRef" with the "id" of each object of the set that is a
// widget); a load finds the objects among the widgets of the same load.
//
// Kind number 40. The keystone editor owns one. GUI thread only.
#pragma once
#include <cstdint>
#include <set>

#include <wx/string.h>

#include "widgetkinds/kvn_animation_set.h"
#include "widgetkinds/kvn_slider.h"
#include "widgets/kvn_widget.h"

class kvn_animateablebase;

class kvn_animationcontroller : public kvn_widget, public kvn_animation_set {
public:
    static constexpr int kind = 40;
    static constexpr const char* position_address = "/kvn/keystone_io_animator";

    // Registers the controller for the per-frame update.
    kvn_animationcontroller();
    ~kvn_animationcontroller() override;
    kvn_animationcontroller(const kvn_animationcontroller&) = delete;
    kvn_animationcontroller& operator=(const kvn_animationcontroller&) = delete;

    // Stores the current state of every object of the set as state n.
    void store_state(std::int32_t n);
    // Every object forgets its states; the objects stay in the set.
    void clear_all_states();
    void add_animateable(kvn_animateablebase* object);
    void remove_animateable(kvn_animateablebase* object) override;
    const std::set<kvn_animateablebase*>& animation_set() const { return animated_; }

    const wxString& get_title() const { return title_; }
    void set_title(const wxString& title) { title_ = title; }
    kvn_slider& position_slider() { return position_; }

    int get_type_id() const override { return kind; }
    // Applies the position to every object of the set when it changed
    // since the last application.
    void update() override;
    // Moves the position slider.
    void setValue(float value) override;
    // Appends "AnimationController" to parent.
    void store_xml(TiXmlNode* parent) override;
    // Reads the first "AnimationController" child of parent (nothing
    // without one).
    void load_xml(const TiXmlElement* parent, std::int32_t load_mode) override;

private:
    kvn_slider position_;
    wxString title_;
    double last_position_ = -1.0;
    std::set<kvn_animateablebase*> animated_;
};
