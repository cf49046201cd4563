/*
 * Gives each object a colour made from its id and turns the colour of one pixel back into the id.
 * The program and the reader sit in one heap object that instances share, so its methods need at
 * least one live instance. The order is bind, set_id, draw, then read_id, which leaves no program
 * bound.
 */
#include "foundation/glsl/kvn_object_selection_render_helper.h"

#include <memory>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/glsl/kvn_glslproxy.h"

namespace {

struct shared_picking_objects {
    kvn_pixel_pack_reader reader;
    kvn_glslproxy program;
};

std::unique_ptr<shared_picking_objects>& shared_picking() {
    static std::unique_ptr<shared_picking_objects> objects;
    return objects;
}

}  // namespace

kvn_object_selection_render_helper::kvn_object_selection_render_helper() {
    // The counting base is constructed before this body runs, so the first instance already sees a
    // count of 1.
    if (live_count() != 1) return;
    shared_picking() = std::make_unique<shared_picking_objects>();
    shared_picking()->reader.resize(1, 1, GL_RGBA);
    shared_picking()->program.load("kvn_object_selection_render_helper id_shader",
                                   "shaders/general/general_object_select.vert",
                                   "shaders/general/general_object_select.frag");
}

kvn_object_selection_render_helper::~kvn_object_selection_render_helper() {
    if (live_count() != 1) return;
    shared_picking()->reader.resize(0, 0, GL_RGBA);
    // The shared program is itself a kvn_glslproxy, so this reset can end the last live proxy,
    // which writes the shader cache to disk and empties it.
    shared_picking().reset();
}

void kvn_object_selection_render_helper::bind() { kvn_gl.UseProgram(shared_picking()->program.get_program()); }

void kvn_object_selection_render_helper::set_id(int id) {
    const GLint location = shared_picking()->program.get_uniform_location("picking_color", true);
    // Id 66051 (0x010203) gives red 3, green 2, blue 1, and read_id computes 3 + 256 * 2 + 65536 *
    // 1 = 66051. Bits above the 24th are dropped.
    glUniform4f(location, static_cast<float>(id & 0xFF) / 255.0f, static_cast<float>((id >> 8) & 0xFF) / 255.0f,
                static_cast<float>((id >> 16) & 0xFF) / 255.0f, 1.0f);
}

int kvn_object_selection_render_helper::read_id(int x, int y) {
    kvn_gl.UseProgram(0);
    const unsigned char* pixel = shared_picking()->reader.read(x, y);
    // A failed read counts as black and so ends as no_object. The bytes are used before unmap()
    // because pixel belongs to the reader.
    const int id = pixel == nullptr ? 0 : pixel[0] + 256 * pixel[1] + 65536 * pixel[2];
    shared_picking()->reader.unmap();
    return id == 0 ? no_object : id;
}
