// kvn_strong_ref: one strong reference to an object with an owner record,
// held for as long as the handle lives (or until release()). While an
// object has a strong reference, weak references to it can be taken; when
// its last one goes they all become empty. The handle does not delete the
// object: its owner releases the reference first and deletes it after.
#pragma once
#include "foundation/refs/kvn_ptrbase.h"

class kvn_strong_ref {
public:
    explicit kvn_strong_ref(kvn_ptrbase& record);
    kvn_strong_ref(kvn_strong_ref&& other) noexcept;
    kvn_strong_ref& operator=(kvn_strong_ref&& other) noexcept;
    kvn_strong_ref(const kvn_strong_ref&) = delete;
    kvn_strong_ref& operator=(const kvn_strong_ref&) = delete;
    ~kvn_strong_ref() { release(); }

    // Gives the reference up now; later calls do nothing.
    void release();

private:
    kvn_ptrbase* record_;
};
