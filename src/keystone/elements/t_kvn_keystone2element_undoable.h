// t_kvn_keystone2element_undoable: one undo state of a keystone element:
// its geometric state (the pivot list as weak references) and the position
// of its element pivot.
#pragma once
#include "keystone/elements/t_kvn_keystone2element_base.h"

struct t_kvn_keystone2element_undoable : t_kvn_keystone2element_base {
    double element_x = 0.0;
    double element_y = 0.0;
};
