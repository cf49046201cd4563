// The master output's luminance: a 16 x 16 reduction of the composed
// output read back asynchronously (one measurement late) and averaged.
#include <numeric>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_render.h"

namespace {

constexpr int master_luminance_size = 16;

// The sum of the colour bytes of the 16 x 16 BGRA pixels over 1024 x 256:
// white measures 195840 / 262144.
float master_luminance_of(const unsigned char* pixels) {
    double sum = 0.0;
    for (int i = 0; i < master_luminance_size * master_luminance_size; ++i) {
        // Four bytes a pixel; the fourth, alpha, is left out of the sum.
        const unsigned char* pixel = pixels + 4 * i;
        sum += static_cast<double>(pixel[0]) + static_cast<double>(pixel[1]) + static_cast<double>(pixel[2]);
    }
    return static_cast<float>(sum * (1.0 / 1024.0) * (1.0 / 256.0));
}

}  // namespace

void kvn_render::measure_output_luminance() {
    // Costs nothing unless get_output_luminance_average() has been called since the last
    // measurement. Clearing the flag makes each measurement answer to a new request.
    if (!luminance_requested) return;
    luminance_requested = false;
    // Made on the first measurement and then reused, hence the kept usage instead of one_frame.
    if (luminance_texture == 0) {
        luminance_texture = acquire_pooled_texture(master_luminance_size, master_luminance_size,
                                                   kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
        luminance_reader.resize(master_luminance_size, master_luminance_size, GL_BGRA);
    }
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, luminance_texture, 0, 0);
    const kvn_rect saved_viewport = get_viewport_rect();
    set_viewport_int(0, 0, master_luminance_size, master_luminance_size);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        gl_identity_matrices_scope identity;
        matrix_mode_projection();
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();
        set_color(kvn_colors::white);
        // Drawing the whole output into the 16 x 16 viewport does the reduction on the GPU, so
        // just 256 pixels have to be read back.
        draw_textured_rect(kvn_rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0, 1.0, output_texture);
    }
    // Without pixels to read, the last measured value stays in force. The grey is stored as a
    // colour with three equal channels.
    if (const unsigned char* pixels = luminance_reader.read_next()) {
        const float l = master_luminance_of(pixels);
        measured_luminance = {l, l, l, 1.0f};
    }
    luminance_reader.unmap();
    // The attachment and the viewport go back to what draw_composition() had set, so that the rest
    // of the frame does not draw into the small texture.
    framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output_texture, 0, 0);
    set_viewport(saved_viewport);
}

float kvn_render::get_output_luminance_average() {
    luminance_requested = true;
    const kvn_color& c = measured_luminance;
    // The weights add up to 1, so a grey of 0.5 gives 0.5 again. One value is queued per call, not
    // per frame: several callers in one frame fill the queue faster and shorten the time the
    // average covers.
    luminance_queue.push_back(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
    const int limit = services.config().get(kvn_settings::performance_engine_output_luminance_averageing_queue);
    if (static_cast<int>(luminance_queue.size()) > limit) luminance_queue.pop_front();
    return std::accumulate(luminance_queue.begin(), luminance_queue.end(), 0.0f) /
           static_cast<float>(luminance_queue.size());
}
