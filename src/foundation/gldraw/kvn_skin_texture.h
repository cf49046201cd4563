// kvn_skin_texture: a further skin picture as a texture, as
// kvn_skin_load_texture hands it out. All zeros: no picture available.
#pragma once
#include <cstdint>

class kvn_media_frames;

struct kvn_skin_texture {
    int32_t texture = 0;  // frame index 0 towards the media, then the texture name
    double width = 0.0;   // pixels
    double height = 0.0;  // pixels
    double scale_x = 0.0;
    double scale_y = 0.0;
    kvn_media_frames* media = nullptr;  // owned by the global media cache
};
