// kvn_animationcontroller: moves a set of animateable objects (the keystone
// pivots) between their two stored states. "State 1" and "State 2" store
// every object's current state as its state 0 and 1; the position slider
// (0..1, remote-control address "/kvn/keystone_io_animator") then drives
// every object of the set from its first state to its second, once a frame
// when the position changed, through the animation curve (position in,
// state position out; Catmull through the diagonal when new).
//
// Stored as "AnimationController" (attribute "animationtitle", the curve's
// "SplineCurve", one "AnimateableRef" with the "id" of each object of the set
// that is a widget); a load finds the objects among the widgets of the same
// load.
//
// Notifications (index, kind): (0, -1) the slider moves, (5, -1) the
// curve's position line moves, (1, 1) "State 1", (2, 1) "State 2", (3, 1)
// "Set Selection", (4, 1) "Show". Records reach it from remote control too,
// so "Set Selection" asks the operator only when the record is the pointer's
// release of the panel's own button; from any other record, with a
// non-empty set or nothing selected, it changes nothing (logged once).
//
// Its OpenGL panel (draw), origin at the top left corner, rows growing
// downwards: the open/closed triangle and the editable title; while open
// "Set Selection" and "Show", "State 1" and "State 2", the position slider
// and a number field showing and editing the position; the animation curve
// to the right of the title (a strip of 1 unit while closed). A pointer
// press of its "Set Selection" asks through the dialogs it was given.
//
// Kind number 40. The keystone editor owns one. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <wx/string.h>

#include "widgetkinds/animation/kvn_animation_set.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgetkinds/buttons/kvn_editabletextbutton.h"
#include "widgetkinds/kvn_openpanelchoice.h"
#include "widgetkinds/sliders/kvn_edge_strip_slider.h"
#include "widgetkinds/sliders/kvn_spinctrl.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget.h"

class kvn_animateablebase;
class kvn_modal_dialogs;

class kvn_animationcontroller : public kvn_widget, public kvn_animation_set {
public:
    static constexpr int kind = 40;
    static constexpr const char* position_address = "/kvn/keystone_io_animator";
    // The target indices of the controller's parts.
    static constexpr std::int32_t slider_index = 0;
    static constexpr std::int32_t state1_index = 1;
    static constexpr std::int32_t state2_index = 2;
    static constexpr std::int32_t set_selection_index = 3;
    static constexpr std::int32_t show_index = 4;
    static constexpr std::int32_t curve_index = 5;

    // The panel's extent (width, height) in widget units, by which its
    // rows are laid out.
    static constexpr float panel_width = 14.25f;
    static constexpr float panel_height = 5.8f;

    // Registers the controller for the per-frame update. dialogs (may be
    // null) asks the questions of a pointer press of "Set Selection" on the
    // OpenGL panel; it outlives the controller.
    explicit kvn_animationcontroller(kvn_modal_dialogs* dialogs = nullptr);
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

    // The objects now selected for animation (the keystone editor installs
    // its selected pivots); none without a source.
    using selection_source = std::function<std::vector<kvn_animateablebase*>()>;
    void set_selection_source(selection_source source) { selection_ = std::move(source); }
    // "Set Selection": replaces the set by the selected objects. With
    // dialogs (a pointer press) a non-empty set is changed only after Yes
    // (its states are cleared; its members stay) and an empty selection is
    // shown; without dialogs (a remote press) neither question is asked and
    // nothing changes in those cases.
    void set_animation_set(kvn_modal_dialogs* dialogs);
    // "Show": the members that are pivots become the pivot selection.
    void select_animation_set();
    void set_curve_type(std::int32_t type) { curve_.set_curve_type(type); }
    kvn_splinecontrol& animation_curve() { return curve_; }
    void receive_notification(const t_widget_notification& notification) override;

    wxString get_title() const { return title_.get_text(); }
    void set_title(const wxString& title) { title_.set_text(title); }
    kvn_slider& position_slider() { return position_; }
    kvn_spinctrl& position_field() { return position_field_; }
    kvn_openpanelchoice& open_choice() { return open_; }
    kvn_editabletextbutton& title_button() { return title_; }
    kvn_textbutton& set_selection_button() { return set_selection_; }
    kvn_textbutton& show_button() { return show_; }
    kvn_textbutton& state1_button() { return state1_; }
    kvn_textbutton& state2_button() { return state2_; }
    // The panel counts as open while the triangle's value is above 0.5.
    bool is_open() const { return open_.get_value() > 0.5f; }

    int get_type_id() const override { return kind; }
    // The OpenGL panel.
    void draw() override;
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
    void draw_rows();
    void draw_curve();

    kvn_modal_dialogs* dialogs_;
    kvn_openpanelchoice open_;
    kvn_editabletextbutton title_;
    kvn_textbutton set_selection_;
    kvn_textbutton show_;
    kvn_textbutton state1_;
    kvn_textbutton state2_;
    kvn_edge_strip_slider position_;
    kvn_spinctrl position_field_;
    kvn_splinecontrol curve_;
    selection_source selection_;
    double last_position_ = -1.0;
    std::set<kvn_animateablebase*> animated_;
};
