/*
 * Keeps one process-wide flag; a reader gets the last value written.
 */
#include "widgets/kvn_ctrl_released.h"

namespace {
bool ctrl_released = true;
}  // namespace

bool kvn_ctrl_released() { return ctrl_released; }

void kvn_set_ctrl_released(bool released) { ctrl_released = released; }
