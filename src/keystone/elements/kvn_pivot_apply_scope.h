// kvn_pivot_apply_scope: raises the process-wide pivot apply counter
// (kvn_keystone2pivot::pivot_apply_counter) for its lifetime, also when it
// is left by an exception. While the counter is above 0 the keystone
// pivots send no change notification: an element or pivot applying an
// undo state holds one.
//
// GUI thread only.
#pragma once

class kvn_pivot_apply_scope {
public:
    kvn_pivot_apply_scope();
    ~kvn_pivot_apply_scope();
    kvn_pivot_apply_scope(const kvn_pivot_apply_scope&) = delete;
    kvn_pivot_apply_scope& operator=(const kvn_pivot_apply_scope&) = delete;
};
