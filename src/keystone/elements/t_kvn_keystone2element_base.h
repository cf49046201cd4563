// t_kvn_keystone2element_base: the undoable geometric state of a keystone
// element (its rectangles, its grid of pivots and how that grid is laid
// out, its edit mode). The element's undo snapshot copies exactly these
// fields (t_kvn_keystone2element_undoable).
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/refs/kvn_wptr.h"

class kvn_keystone2pivot;

// The edit modes of an element (construction_mode).
namespace kvn_keystone_edit_mode {
// "Lock": nothing can be dragged; the name label shows only on hover.
inline constexpr std::int32_t lock = 0;
// "Element Mode": a drag moves the whole element.
inline constexpr std::int32_t element = 1;
// "Pivot Mode": the grid pivots and their UV handles are shown and dragged.
inline constexpr std::int32_t pivot = 2;
inline constexpr std::int32_t count = 3;
}  // namespace kvn_keystone_edit_mode

struct t_kvn_keystone2element_base {
    using rect4 = std::array<float, 4>;  // x1, y1, x2, y2

    t_kvn_keystone2element_base() = default;
    t_kvn_keystone2element_base(const t_kvn_keystone2element_base&) = default;
    t_kvn_keystone2element_base& operator=(const t_kvn_keystone2element_base&) = default;
    virtual ~t_kvn_keystone2element_base() = default;

    // Stores the mode; the element also locks its UV handle in mode 0.
    virtual void set_edit_mode(std::int32_t mode) { construction_mode = mode; }

    // Spanned by the grid pivots' output positions (mapping view).
    rect4 output_rect{0.0f, 0.0f, 0.0f, 0.0f};
    // Spanned by the grid pivots' texture positions (UV view).
    rect4 texture_rect{0.0f, 0.0f, 0.0f, 0.0f};
    // Grade of the warp mesh: (iprecision + 1)^2 points; 2..128.
    std::int32_t iprecision = 0;
    // Pivots per side n; the grid has n x n pivots; 2..8.
    std::int32_t inumpivots = 0;
    // Scale of the pivot layout in percent, and the scale the pivot
    // positions reflect now.
    std::int32_t iscale = 100;
    std::int32_t applied_scale = 100;
    // Alpha of the surface in the editor's views.
    float fopacity = 0.2f;
    // Rotation of the pivot layout in hundredths of a degree, and the
    // rotation the pivot positions reflect now.
    float frotation = 0.0f;
    float applied_rotation = 0.0f;
    // Column-major: column c, row r at c * n + r.
    std::vector<kvn_wptr<kvn_keystone2pivot>> pivots;
    std::int32_t construction_mode = kvn_keystone_edit_mode::lock;
};
