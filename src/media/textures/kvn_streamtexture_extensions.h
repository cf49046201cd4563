// The GL extensions stream textures use when the driver has them, tested
// when a stream texture is made while no other one is alive. Without them
// the stream textures take their fallback paths: plain glMapBuffer with
// orphaning, no fences, no named-buffer unmapping at destruction.
//
// Threads: GUI thread only; written only while no stream texture is alive.
#pragma once

struct kvn_streamtexture_extensions {
    bool sync = false;                 // GL_ARB_sync
    bool map_buffer_range = false;     // GL_ARB_map_buffer_range
    bool direct_state_access = false;  // GL_ARB_direct_state_access
    bool invalidate_subdata = false;   // GL_ARB_invalidate_subdata

    // The flags in use.
    static const kvn_streamtexture_extensions& current();
    // Asks the driver (GLEW must be initialised), minus the withheld ones.
    static void detect();
    // Extensions set here count as absent at every later detect(), so tests
    // can take the fallback paths on a driver that has everything. An
    // empty record withholds nothing.
    static void withhold(const kvn_streamtexture_extensions& absent);
};
