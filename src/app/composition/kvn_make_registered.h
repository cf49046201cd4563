// kvn_make_registered: a new widget that the widget registry (which must
// exist) holds from then on; the caller keeps a weak reference. The
// registry deletes it when it goes, with its other top-layer widgets.
//
// GUI thread only.
#pragma once
#include <memory>
#include <utility>

#include "foundation/refs/kvn_wptr.h"

template <class T, class... Args>
kvn_wptr<T> kvn_make_registered(Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    kvn_wptr<T> ref(made.get());
    made.release();  // the registry's strong reference keeps it from here on
    return ref;
}
