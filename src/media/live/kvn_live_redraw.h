// request_live_redraw: asks the main canvas for a frame at once (its live
// update event) instead of waiting for the frame clock. Any thread: it only
// queues an event through the toolkit's thread-safe queue; nothing happens
// while there is no main canvas.
#pragma once

void request_live_redraw();
