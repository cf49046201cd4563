// The keystone editor's grid creation: a grid of plain warp elements that
// share the unit square of the mapping between them.
#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_bitmask.h"
#include "keystone/kvn_keystone2.h"
#include "widgets/undo_suspend_scope.h"

void kvn_keystone2::create_grid(std::int32_t columns, std::int32_t rows, bool /*softedges*/, bool /*blacklevels*/) {
    // Soft edges and black levels are not built yet: the grid is made of
    // plain elements only.
    clear_elements();
    if (columns < 1 || rows < 1) return;
    const float c = static_cast<float>(columns);
    const float r = static_cast<float>(rows);
    std::int32_t number = 0;
    std::vector<kvn_wptr<kvn_keystone2element>> made;
    for (std::int32_t column = 0; column < columns; ++column) {
        for (std::int32_t row = rows - 1; row >= 0; --row) {
            ++number;
            const float u1 = static_cast<float>(column) / c;
            const float u2 = static_cast<float>(column + 1) / c;
            const float v1 = static_cast<float>(row) / r;
            const float v2 = static_cast<float>(row + 1) / r;
            kvn_keystone2element& element = make_element<kvn_keystone2element>(
                *this, t_kvn_keystone2element_base::rect4{-0.5f / c, -0.5f / r, 0.5f / c, 0.5f / r},
                t_kvn_keystone2element_base::rect4{u1, v1, u2, v2}, 2, 16, kvn_keystone2element::type_plain);
            element.move_to_d({u1 + 0.5 / c, v1 + 0.5 / r});
            element.keystone_element_name = translate("Element") + wxString::Format(" %d", number);
            made.emplace_back(&element);
        }
    }
    for (const kvn_wptr<kvn_keystone2element>& element : made) append_element(element);
    rebuild_output_proxies();
    if (element_list.size() == 1) element_list.front().target()->set_edit_mode(1);
    bitmask().fit_to_render_size();
}

void kvn_keystone2::create_grid_with_undo(std::int32_t columns, std::int32_t rows, bool softedges, bool blacklevels) {
    {
        const undo_suspend_scope suspended;
        create_grid(columns, rows, softedges, blacklevels);
    }
    store_undo_state(0);
}
