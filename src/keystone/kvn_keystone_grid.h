// kvn_keystone_grid: the elements of a C x R grid of plain warp elements
// that together show the whole source picture over the whole unit square of
// the mapping, one element per cell.
//
// The cells are made column by column from the lowest u, and in each
// column from the highest v down; the n-th element made (from 1) is named
// "Element n". A cell's element covers (-0.5 / C, -0.5 / R)-(0.5 / C,
// 0.5 / R) around its base pivot, which sits at the cell centre, shows the
// texture range of its cell, and has 2 pivots per side and precision 16.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "widgets/kvn_wptr.h"

class kvn_keystone2element;
class kvn_keystone2element_registry;
class kvn_keystone_editor_link;

class kvn_keystone_grid {
public:
    static constexpr std::int32_t max_cells_per_side = 8;

    // columns and rows are clamped to 1..max_cells_per_side. The elements
    // are made through registry for editor; none is put in a list.
    static std::vector<kvn_wptr<kvn_keystone2element>> make_cells(kvn_keystone2element_registry& registry,
                                                                  kvn_keystone_editor_link& editor,
                                                                  std::int32_t columns, std::int32_t rows);
};
