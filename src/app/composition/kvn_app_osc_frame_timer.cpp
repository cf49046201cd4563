/*
 * Loads the canvas pointer once per nudge, so the null test and the shift see the same canvas.
 */
#include "app/composition/kvn_app_osc_frame_timer.h"

#include "app/kvnGLCanvas.h"
#include "audio/kvn_audiomanager.h"

double kvn_app_osc_frame_timer::steady_clock_ms() { return kvn_audiomanager::clock_ms(); }

void kvn_app_osc_frame_timer::shift_frame_deadline(double ms) {
    if (kvnGLCanvas* canvas = canvas_.load()) canvas->frame_clock().shift_deadline(ms);
}
