/*
 * Makes a dying object leave its controller's set, which holds plain pointers.
 */
#include "widgetkinds/animation/kvn_animateablebase.h"

#include "widgetkinds/animation/kvn_animation_set.h"

kvn_animateablebase::~kvn_animateablebase() {
    if (controller_) controller_->remove_animateable(this);
}
