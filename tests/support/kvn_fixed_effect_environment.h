// The environment of effects in tests: a render size the test sets (0 x 0
// until it does), no master output and a luminance of 0.
#pragma once
#include <GL/glew.h>

#include <utility>

#include "render/kvn_effect_environment.h"

namespace kvn_test {

struct fixed_effect_environment : kvn_effect_environment {
    std::pair<int, int> render_size() override { return size; }
    GLuint output_texture_delayed(int /*delay*/) override { return 0; }
    float output_luminance_average() override { return 0.0f; }
    std::pair<int, int> size{0, 0};
};

}  // namespace kvn_test
