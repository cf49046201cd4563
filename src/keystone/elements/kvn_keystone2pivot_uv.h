// kvn_keystone2pivot_uv: the UV handle of a keystone grid pivot, the second
// draggable handle whose position is the control point's texture position
// in the editor's UV view (relative to the element's UV-view handle). It
// is selected as one of the UV handles; its moves report to its grid pivot
// (target index 8), which tells the element.
//
// Kind number 61; stored as the pivot's "Pivot" element.
//
// GUI thread only.
#pragma once
#include "foundation/refs/kvn_wptr.h"
#include "widgets/pivots/kvn_selectablepivot.h"

class kvn_keystone2pivot;

class kvn_keystone2pivot_uv : public kvn_selectablepivot<kvn_keystone2pivot_uv> {
public:
    static constexpr int kind = kvn_widget_kind::pivot;

    kvn_keystone2pivot_uv() = default;
    // Drops the reference to its grid pivot first.
    ~kvn_keystone2pivot_uv() override;

    int get_type_id() const override { return kind; }
    // A press or release selects the handle among the UV handles; then the
    // pivot's own handling (dragging, undo states).
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The button frame only.
    void draw() override;
    // Marks the owner element's mesh dirty; sends no moving notification.
    // Throws std::runtime_error "Null pointer" without a grid pivot.
    void notify_moving() override;

    // The grid pivot that holds the handle.
    kvn_wptr<kvn_keystone2pivot> parent;
};
