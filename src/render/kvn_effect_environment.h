// kvn_effect_environment: what an effect reads of the program around it
// while it binds a pass: the render size and the master output's pictures
// (the output of this or of an earlier frame, and its luminance). The
// effect manager hands the program's implementation to every effect it
// makes; an effect without one sees a render size of 0 x 0, the pool's
// transparent texture for every output and a luminance of 0.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include "clips/kvn_render_size_source.h"

class kvn_effect_environment : public kvn_render_size_source {
public:
    // The master output of -delay frames ago (delay 0: this frame's
    // output so far, delay < 0: earlier frames); 0 while there is no
    // master output.
    virtual GLuint output_texture_delayed(int delay) = 0;
    // The mean luminance of the master output's last measurements, 0..1.
    virtual float output_luminance_average() = 0;
};
