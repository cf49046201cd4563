/*
 * Builds the grid in one double loop: each pass works out the cell's texture origin, has the
 * registry create an element centred on zero, then moves it to the cell's centre and names it.
 */
#include "keystone/kvn_keystone_grid.h"

#include <algorithm>

#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_keystone2element.h"
#include "keystone/kvn_keystone2element_registry.h"

std::vector<kvn_wptr<kvn_keystone2element>> kvn_keystone_grid::make_cells(kvn_keystone2element_registry& registry,
                                                                          kvn_keystone_editor_link& editor,
                                                                          std::int32_t columns, std::int32_t rows) {
    // Clamped before the divisions below, so a count of 0 gives one full-width cell instead of a
    // division by zero.
    const std::int32_t c = std::clamp(columns, 1, max_cells_per_side);
    const std::int32_t r = std::clamp(rows, 1, max_cells_per_side);
    const float w = 1.0f / static_cast<float>(c);
    const float h = 1.0f / static_cast<float>(r);
    std::vector<kvn_wptr<kvn_keystone2element>> made;
    for (std::int32_t i = 0; i < c; ++i) {
        // With 2 rows, row runs 1, 0: the column's first element starts at v 0.5, its second at v
        // 0.
        for (std::int32_t row = r - 1; row >= 0; --row) {
            const float tu1 = static_cast<float>(i) * w;
            const float tv1 = static_cast<float>(row) * h;
            kvn_keystone2element& element = registry.create<kvn_keystone2element>(
                editor, t_kvn_keystone2element_base::rect4{-0.5f * w, -0.5f * h, 0.5f * w, 0.5f * h},
                t_kvn_keystone2element_base::rect4{tu1, tv1, tu1 + w, tv1 + h}, 2, 16,
                kvn_keystone2element::type_plain);
            element.move_to_d({tu1 + 0.5 * w, tv1 + 0.5 * h});
            element.keystone_element_name =
                translate(element.get_type_label()) + " " + wxString::Format("%d", static_cast<int>(made.size()) + 1);
            made.emplace_back(&element);
        }
    }
    return made;
}
