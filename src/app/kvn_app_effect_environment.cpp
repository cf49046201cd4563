/*
 * Forwards the effects' picture and luminance queries to the master output, which is looked up
 * anew on each call.
 */
#include "app/kvn_app_effect_environment.h"

#include "render/kvn_render.h"

GLuint kvn_app_effect_environment::output_texture_delayed(int delay) {
    // Calling an empty std::function would throw, so it counts as no output.
    kvn_render* output = master_output_ ? master_output_() : nullptr;
    return output ? output->get_output_texture_delayed(delay) : 0;
}

float kvn_app_effect_environment::output_luminance_average() {
    kvn_render* output = master_output_ ? master_output_() : nullptr;
    return output ? output->get_output_luminance_average() : 0.0f;
}
