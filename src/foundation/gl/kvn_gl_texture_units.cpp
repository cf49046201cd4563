/*
 * Walks the texture units from the limit kept in the shadow down to unit 0, then leaves GL and the
 * shadow agreeing on the matrix mode.
 */
#include "foundation/gl/kvn_gl_texture_units.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"

namespace {

int get_int(GLenum name) {
    GLint value = 0;
    kvn_gl.GetIntegerv(name, &value);
    return value;
}

int texture_unit_limit(int layer_count) {
    int& limit = gl_shadow().texture_unit_limit;
    if (limit == 0) {
        const int units = std::min(get_int(GL_MAX_TEXTURE_UNITS), get_int(GL_MAX_TEXTURE_IMAGE_UNITS));
        // With 8 units, 32 image units and 5 layers the limit is 4. Once above 0 it is kept, and
        // later layer counts are ignored.
        limit = std::min(units, layer_count) - 1;
    }
    return limit;
}

}  // namespace

void reset_texture_units(int layer_count) {
    const int limit = texture_unit_limit(layer_count);
    // Selected before the loop so that load_identity_matrix acts on the texture matrix of each
    // active unit.
    matrix_mode_texture();
    for (int unit = limit; unit >= 0; --unit) {
        kvn_gl.ActiveTexture(GL_TEXTURE0 + unit);
        kvn_gl.Disable(GL_TEXTURE_2D);
        kvn_gl.Disable(GL_TEXTURE_RECTANGLE);
        load_identity_matrix();
    }
    kvn_gl.ActiveTexture(GL_TEXTURE0);
    kvn_gl.MatrixMode(GL_MODELVIEW);
    // The direct MatrixMode call does not update the shadow, so it is done here.
    gl_shadow().matrix_mode = GL_MODELVIEW;
}
