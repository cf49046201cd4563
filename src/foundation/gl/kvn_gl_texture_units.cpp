#include "foundation/gl/kvn_gl_texture_units.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"

namespace {

int configured_layer_count() {
    kvn_config_ref cfg;
    return cfg->get(kvn_settings::windows_misc_layer_count);
}

kvn_layer_count_source layer_count_source = &configured_layer_count;

int get_int(GLenum name) {
    GLint value = 0;
    kvn_gl.GetIntegerv(name, &value);
    return value;
}

int texture_unit_limit() {
    int& limit = gl_shadow().texture_unit_limit;
    if (limit == 0) {
        const int units = std::min(get_int(GL_MAX_TEXTURE_UNITS), get_int(GL_MAX_TEXTURE_IMAGE_UNITS));
        limit = std::min(units, layer_count_source()) - 1;
    }
    return limit;
}

}  // namespace

void set_layer_count_source(kvn_layer_count_source source) {
    layer_count_source = source ? source : &configured_layer_count;
}

void reset_texture_units() {
    const int limit = texture_unit_limit();
    matrix_mode_texture();
    for (int unit = limit; unit >= 0; --unit) {
        kvn_gl.ActiveTexture(GL_TEXTURE0 + unit);
        kvn_gl.Disable(GL_TEXTURE_2D);
        kvn_gl.Disable(GL_TEXTURE_RECTANGLE);
        load_identity_matrix();
    }
    kvn_gl.ActiveTexture(GL_TEXTURE0);
    kvn_gl.MatrixMode(GL_MODELVIEW);
    gl_shadow().matrix_mode = GL_MODELVIEW;
}
