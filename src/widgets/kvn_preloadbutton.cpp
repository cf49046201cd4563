/*
 * Passes a dropped patch to the delegate's target; dynamic_cast gives null for a missing or
 * differently typed target.
 */
#include "widgets/kvn_preloadbutton.h"

#include "control/kvn_patch_place.h"

bool kvn_preloadbutton::store_patch(const TiXmlElement& patch) {
    auto* place = dynamic_cast<kvn_patch_place*>(delegate.target());
    return place ? place->store_patch_at_place(patch) : false;
}
