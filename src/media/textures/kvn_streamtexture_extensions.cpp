/*
 * Keeps two static records, the flags in use and the withheld ones, and detect combines them with
 * the driver's answers.
 */
#include "media/textures/kvn_streamtexture_extensions.h"

#include <GL/glew.h>

namespace {

// Starts with all flags false, so before the first detect the fallback paths apply.
kvn_streamtexture_extensions& streamtexture_flags_in_use() {
    static kvn_streamtexture_extensions flags;
    return flags;
}

kvn_streamtexture_extensions& streamtexture_flags_withheld() {
    static kvn_streamtexture_extensions flags;
    return flags;
}

bool streamtexture_driver_has(const char* name) { return glewIsSupported(name) == GL_TRUE; }

}  // namespace

const kvn_streamtexture_extensions& kvn_streamtexture_extensions::current() { return streamtexture_flags_in_use(); }

// Each flag is assigned afresh, so an earlier true does not linger.
void kvn_streamtexture_extensions::detect() {
    const kvn_streamtexture_extensions& absent = streamtexture_flags_withheld();
    kvn_streamtexture_extensions& flags = streamtexture_flags_in_use();
    flags.sync = !absent.sync && streamtexture_driver_has("GL_ARB_sync");
    flags.map_buffer_range = !absent.map_buffer_range && streamtexture_driver_has("GL_ARB_map_buffer_range");
    flags.direct_state_access = !absent.direct_state_access && streamtexture_driver_has("GL_ARB_direct_state_access");
    flags.invalidate_subdata = !absent.invalidate_subdata && streamtexture_driver_has("GL_ARB_invalidate_subdata");
}

// Replaces the whole record: withholding sync and then only map_buffer_range makes sync available
// again at the next detect.
void kvn_streamtexture_extensions::withhold(const kvn_streamtexture_extensions& absent) {
    streamtexture_flags_withheld() = absent;
}
