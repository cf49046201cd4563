/*
 * Creation ends in an exception, so callers get no null pointer.
 */
#include "platform/kvn_spout_null_runtime.h"

#include "platform/kvn_platform_unavailable.h"

std::unique_ptr<kvn_spout_library> kvn_spout_null_runtime::create_library() { throw kvn_platform_unavailable("Spout"); }
