// The media opener of the application context: the media cache while the
// composition has it entered there.
//
// Threads: GUI thread.
#pragma once
#include "foundation/gldraw/kvn_media_opener.h"

// The application context's media opener, or null.
kvn_media_opener* media_opener();
