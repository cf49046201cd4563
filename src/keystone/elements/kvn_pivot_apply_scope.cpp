/*
 * Counts live scopes, so nested ones keep notifications off until the last ends.
 */
#include "keystone/elements/kvn_pivot_apply_scope.h"

#include "keystone/elements/kvn_keystone2pivot.h"

kvn_pivot_apply_scope::kvn_pivot_apply_scope() { ++kvn_keystone2pivot::pivot_apply_counter; }

kvn_pivot_apply_scope::~kvn_pivot_apply_scope() { --kvn_keystone2pivot::pivot_apply_counter; }
