// Quality warnings when the engine's frame rate (/performance/ framerate)
// does not fit a display's refresh rate or a medium's frame rate. An
// engine rate of 0 or less is invalid: then no comparison is made and a
// note says so once.
#pragma once
#include <wx/filename.h>

class kvn_config;

// For every display whose refresh rate is not a whole multiple of the
// engine rate. GUI thread.
void warn_monitor_framerate_mismatch(kvn_config& config);

// When the medium's frame duration (milliseconds) does not divide the
// engine's, both at two decimals. Any thread.
void warn_media_framerate_mismatch(kvn_config& config, double frame_duration_ms, const wxFileName& file_name);
