// kvn_keystone2pivot: one control point of a keystone element's warp
// surface, the grid pivot. It carries its pivot position (the offset of
// the control point from the element pivot in the mapping view), its UV
// handle (the texture position in the UV view), its grid place `uv`
// (column/(n-1), row/(n-1); not saved) and its vertex colour. It is also an
// animateable object whose states (position and colour) an animation
// controller interpolates.
//
// Grid pivots are made only through create, by the element's grid
// rebuild: the process-wide registry holds a strong reference to every one
// until the keystone editor empties it when it goes, so undo states may
// keep weak references to pivots that left their element's grid.
//
// Notifications to the target (the element): 48 changed (not while
// pivot_apply_counter is above 0), 47 moving; a UV handle change arrives
// as 48 with the pivot's own target index. Kind number 32; stored as a
// "Keystone2Pivot" element.
//
// GUI thread only; the registry and the counter have no lock.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "foundation/math/kvn_color.h"
#include "foundation/refs/kvn_wptr.h"
#include "keystone/elements/kvn_keystone2pivot_uv.h"
#include "keystone/elements/kvn_keystone_pivot_records.h"
#include "widgetkinds/animation/kvn_animateable.h"
#include "widgets/pivots/kvn_selectablepivot.h"

class kvn_keystone2pivot_owner;
class kvn_osc_reply;

class kvn_keystone2pivot : public kvn_animateable<t_keystone_pivot_animateable>,
                           public kvn_selectablepivot<kvn_keystone2pivot> {
public:
    static constexpr int kind = 32;
    // The target index under which the UV handle reports to the pivot.
    static constexpr std::int32_t uv_handle_index = 8;

    // Above 0 while an undo state is applied to a keystone element or pivot
    // (kvn_pivot_apply_scope raises it).
    inline static std::int32_t pivot_apply_counter = 0;

    // Made by the editor's pivot registry (kvn_keystone2pivot_registry),
    // which holds it; public only for the shared pointer that it makes.
    kvn_keystone2pivot(kvn_keystone2pivot_owner* owner, std::int32_t number);
    ~kvn_keystone2pivot() override;

    // ---- geometry ------------------------------------------------------------
    // Pivot position plus the owner's element pivot position.
    std::pair<double, double> get_output_position() const;
    // Pivot position <- position minus the element pivot position (floats);
    // then the change notification.
    void set_output_position(std::pair<double, double> position);
    // The UV handle's position.
    std::pair<double, double> get_base_position() const;
    double get_u() const { return uv_handle.get_x(); }
    double get_v() const { return uv_handle.get_y(); }
    // Sets the UV handle's position directly; then the change notification.
    void set_uv_position(std::pair<double, double> position);
    // Moves the UV handle recording its state in the handle's own history;
    // then the change notification.
    void move_uv_to(std::pair<double, double> position);
    std::pair<double, double> get_uv() const { return uv; }
    void set_uv(std::pair<double, double> value);
    const kvn_color& get_color() const { return color; }
    void set_color(const kvn_color& rgba);
    // True when the owner is in "Pivot Mode" (2).
    bool is_owner_in_pivot_mode() const;
    kvn_keystone2pivot_owner* get_owner() const { return owner; }
    kvn_keystone2pivot_uv& get_uv_handle() { return uv_handle; }
    const kvn_keystone2pivot_uv& get_uv_handle() const { return uv_handle; }

    // ---- drawing ---------------------------------------------------------------
    // The pivot's handle in the mapping view: grey, 9 x 9 pixels.
    void draw() override;
    // The UV handle in the UV view, green, 9 x 9 pixels, over the pivot's
    // widget rectangle.
    void draw_uv_handle();

    // ---- widget operations -----------------------------------------------------
    int get_type_id() const override { return kind; }
    // Press or release selects the pivot among the grid pivots; then the
    // pivot's own handling; a drag move then reports a change.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Kinds -1, 1 and 48 from the UV handle (index 8) become a change (48)
    // to the pivot's target; kind 4 is the pivot's; others are ignored.
    void receive_notification(const t_widget_notification& notification) override;
    // Pivot x, y, z, UV handle x, y, uv u, v (float32), then the colour as
    // one RGBA value, each channel clamped to 0..1 before it is scaled to
    // 0..255.
    void osc_append_reply(kvn_osc_reply& reply) override;
    void store_xml(TiXmlNode* parent) override;
    // A missing, NaN or infinite "u_coord" or "v_coord" reads as 0.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // ---- undo history ----------------------------------------------------------
    std::shared_ptr<void> get_undo_state() override;
    // Silent while applying; one change notification at the end (unless an
    // element applies its own state around it).
    void set_undo_state(std::shared_ptr<void> state) override;
    // The change notification (48), only while pivot_apply_counter <= 0.
    void notify_moved() override;
    // Marks the owner's mesh dirty, then the moving notification (47).
    void notify_moving() override;

    // ---- animation ---------------------------------------------------------------
    // store_state (n) is the animation state's; store_state (self, mode)
    // the undo history's.
    using kvn_animateable<t_keystone_pivot_animateable>::store_state;
    using kvn_undoable<std::shared_ptr<void>>::store_state;
    t_keystone_pivot_animateable capture_state() const override;
    // Between integer positions k and k + 1 the pivot goes linearly from
    // state k to state k + 1; nothing happens for a negative or NaN
    // position, an empty list or a position at or past the state count.
    void apply_position(float x) override;
    // "Animateable" with one "AnimateableState" per state (always written).
    void save_animateable(TiXmlNode* parent) const override;
    // Appends the states of the child "Animateable", when there is one. A
    // state without "transX" or "transY" (or with a NaN or infinite one)
    // keeps the pivot's coordinate.
    void load_animateable(const TiXmlElement* element, std::int32_t load_mode) override;

private:
    kvn_keystone2pivot_owner* owner;  // not owning; lives as long
    kvn_keystone2pivot_uv uv_handle;
    std::pair<double, double> uv{0.0, 0.0};
    kvn_color color;
};
