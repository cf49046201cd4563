/*
 * Rings the toolkit's bell and ignores the requested pitch and length.
 */
#include "foundation/report/kvn_toolkit_beeper.h"

#include <wx/utils.h>

void kvn_toolkit_beeper::beep(int /*frequency_hz*/, int /*duration_ms*/) { wxBell(); }
