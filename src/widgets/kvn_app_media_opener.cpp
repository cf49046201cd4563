/*
 * Reads the context's slot at each call, so later installs take effect.
 */
#include "widgets/kvn_app_media_opener.h"

#include "widgets/kvn_app_context.h"

kvn_media_opener* media_opener() { return kvn_app_context::current().media_opener(); }
