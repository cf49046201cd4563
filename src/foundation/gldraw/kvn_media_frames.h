// kvn_media_frames: what drawing code above the media (widgets, skin
// pictures, keystone rasters) sees of a media object of the global media
// cache, which implements it. The cache owns the object; it lives as long
// as the cache.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_clip;

class kvn_media_frames {
public:
    virtual ~kvn_media_frames() = default;

    // Size in pixels. A picture reports width 1 until its loader thread has
    // decoded it.
    // Safe to call on any thread.
    virtual int frame_width() const = 0;
    virtual int frame_height() const = 0;

    // frame: the frame index in, the name of the texture that holds that
    // frame out. clip may be empty; offset is a frame offset.
    virtual void loadFrameIntoTexture(unsigned& frame, kvn_wptr<kvn_clip> clip, int offset) = 0;
};
