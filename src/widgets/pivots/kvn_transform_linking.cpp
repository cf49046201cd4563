/*
 * Clears the guard flag and sets it again at scope end, without counting: of nested guards, the
 * first to end raises it.
 */
#include "widgets/pivots/kvn_transform_linking.h"

kvn_transform_linking::guard_down::guard_down(kvn_transform_linking& linking) : linking_(linking) {
    linking_.guard_raised_ = false;
}

kvn_transform_linking::guard_down::~guard_down() { linking_.guard_raised_ = true; }
