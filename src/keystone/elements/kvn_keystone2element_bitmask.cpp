/*
 * Sets up the base element with the bitmask type and supplies its two small overrides: a type
 * label in the interface language, and opaque black as the drawing colour in place of the one the
 * base would use.
 */
#include "keystone/elements/kvn_keystone2element_bitmask.h"

#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_translation.h"

kvn_keystone2element_bitmask::kvn_keystone2element_bitmask(kvn_keystone_editor_link& editor, const rect4& output_rect,
                                                           const rect4& texture_rect, std::int32_t pivots_per_side,
                                                           std::int32_t precision)
    : kvn_keystone2element(editor, output_rect, texture_rect, pivots_per_side, precision, type_bitmask) {}

wxString kvn_keystone2element_bitmask::get_type_label() const { return translate("Bitmask"); }

void kvn_keystone2element_bitmask::set_draw_colour() { set_color(kvn_color{0.0f, 0.0f, 0.0f, 1.0f}); }
