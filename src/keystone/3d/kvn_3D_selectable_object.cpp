/*
 * Gives each pickable scene object its id, its colour-coded picking passes and its map of selected
 * vertices. Construction takes the id and enters the object in the picking registry; the first
 * live object also loads the programs and pixel reader that all of them share. Each picking pass
 * puts one shared program in use and calls a virtual drawing method, so a derived class supplies
 * geometry and inherits the picking. The current pick is read through picked_vertex() and
 * picked_facet(), which the markers, the facet highlight and toggle_picked_vertex() use. The
 * selection map feeds the markers and is what save() and load() carry.
 */
#include "keystone/3d/kvn_3D_selectable_object.h"

#include <cxxabi.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "keystone/3d/kvn_3D_picking.h"

namespace {

// The pick programs and the one-pixel reader that all selectable objects
// share while any of them lives.
struct selectable_gl_resources {
    kvn_glslproxy object_select;
    kvn_glslproxy vertex_select;
    kvn_glslproxy facet_select;
    kvn_glslproxy facet_render;
    kvn_pixel_pack_reader reader;
};

// The pointer starts out null, is filled by the constructor of the first live object and emptied
// by the destructor of the last. It can go through that cycle more than once, so callers test it
// instead of assuming it is set.
std::unique_ptr<selectable_gl_resources>& selectable_resources() {
    static std::unique_ptr<selectable_gl_resources> resources;
    return resources;
}

void load_selectable_programs(selectable_gl_resources& resources) {
    // A file that is missing or does not compile is reported by the proxy.
    resources.object_select.load("kvn_3D_selectable_object selection_shader_object",
                                 "shaders/keystone3D_object_select.vert", "shaders/keystone3D_object_select.frag");
    resources.vertex_select.load("kvn_3D_selectable_object selection_shader_vertex",
                                 "shaders/keystone3D_vertex_select.vert", "shaders/keystone3D_vertex_select.frag");
    resources.facet_select.load("kvn_3D_selectable_object selection_shader_facet",
                                "shaders/keystone3D_facet_select.vert", "shaders/keystone3D_facet_select.frag");
    resources.facet_render.load("kvn_3D_selectable_object render_shader_facet", "shaders/keystone3D_facet_render.vert",
                                "shaders/keystone3D_facet_render.frag");
    resources.reader.resize(1, 1, GL_RGBA);
}

// The member pointer chooses which of the four programs to hand out, so the null check is written
// once. The address is valid only until the last object releases the resources; fetch it per use
// and do not store it.
kvn_glslproxy* selectable_program(kvn_glslproxy selectable_gl_resources::*program) {
    const auto& resources = selectable_resources();
    return resources ? &((*resources).*program) : nullptr;
}

// Runs draw with program in use (nothing when no object lives).
template <class F>
void with_selectable_program(kvn_glslproxy* program, F&& draw) {
    // A null program skips only the switching: draw still runs, with whatever program is current.
    if (program != nullptr) program->use(true);
    draw();
    if (program != nullptr) program->use(false);
}

std::string demangled_class_name(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If demangling
    // fails, the mangled name is used, so the result is still a usable class name.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

constexpr kvn_color selected_outline_fill{1.0f, 1.0f, 1.0f, 0.8f};
constexpr kvn_color marker_orange{1.0f, 161.0f / 255.0f, 0.0f, 1.0f};
constexpr kvn_color marker_positioned{0.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

kvn_3D_selectable_object::kvn_3D_selectable_object() {
    // The counting base class is constructed before this body runs, so the count already includes
    // this object and 1 means it is the only one.
    if (live_count() == 1) {
        selectable_resources() = std::make_unique<selectable_gl_resources>();
        load_selectable_programs(*selectable_resources());
    }
    // The id comes from the number created, not the number alive. With objects 1, 2 and 3 made and
    // 1 destroyed, the next gets 4; the live count would give 3 again, which is still taken.
    object_id = static_cast<std::uint32_t>(created_count());
    register_selectable_object(object_id, this);
}

kvn_3D_selectable_object::~kvn_3D_selectable_object() {
    // By now the derived parts are already destroyed, so the registry entry goes before anything
    // else here is torn down.
    unregister_selectable_object(object_id);
    selected_vertices.clear();
    // The instance count drops after this body: this is the last object.
    if (live_count() == 1) selectable_resources().reset();
}

void kvn_3D_selectable_object::draw() {}

void kvn_3D_selectable_object::draw_with_outline(float line_width, const kvn_color& fill) {
    set_color(fill);
    glPolygonOffset(-4.0f, -4.0f);
    {
        // The inner scope ends this guard before the line pass, so only the fill is drawn under
        // it. Pulling the fill towards the viewer lets it win over the object's own surface at the
        // same depth.
        const gl_capability_guard offset(GL_POLYGON_OFFSET_FILL, true);
        draw();
    }
    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
    // The same draw() now yields triangle edges, so the outline needs no geometry of its own. The
    // mode is global GL state and must return to GL_FILL below, or later objects would be drawn as
    // wireframes.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    kvn_gl.LineWidth(line_width);
    set_color(kvn_colors::black);
    draw();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    kvn_gl.LineWidth(1.0f);
}

void kvn_3D_selectable_object::draw_selected() { draw_with_outline(8.0f, selected_outline_fill); }

void kvn_3D_selectable_object::draw_marker_point(std::int32_t vertex) { kvn_gl.DrawArrays(GL_POINTS, vertex, 1); }

void kvn_3D_selectable_object::draw_vertex_markers() {
    const gl_capability_guard smooth(GL_POINT_SMOOTH, true);
    // Without the depth test, later points cover earlier ones, which is why the sizes go down from
    // 42 to 30 to 24. A vertex that is highlighted, selected and picked shows an orange centre, a
    // green or dark red ring and an orange rim.
    const gl_capability_guard depth(GL_DEPTH_TEST, false);
    // Vertex indices start at 0, so the test rejects no_highlighted_vertex (-33) and every other
    // negative value.
    if (highlighted_vertex >= 0) {
        kvn_gl.PointSize(42.0f);
        set_color(marker_orange);
        draw_marker_point(highlighted_vertex);
    }
    kvn_gl.PointSize(30.0f);
    for (const auto& [vertex, selected] : selected_vertices) {
        set_color(selected.is_positioned ? marker_positioned : kvn_colors::dark_red);
        draw_marker_point(vertex);
    }
    kvn_gl.PointSize(24.0f);
    set_color(marker_orange);
    if (is_vertex_picked()) draw_marker_point(picked_vertex());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    kvn_gl.PointSize(1.0f);
}

void kvn_3D_selectable_object::draw_vertex_points() {}

void kvn_3D_selectable_object::draw_facets() { draw(); }

void kvn_3D_selectable_object::draw_facet_selection(int lookup_texture_edge_size) {
    draw_with_outline(8.0f, selected_outline_fill);
    // The outline's fill was drawn at offset -4, so the coloured triangles need a stronger pull to
    // appear in front of it.
    glPolygonOffset(-8.0f, -8.0f);
    const gl_capability_guard offset(GL_POLYGON_OFFSET_FILL, true);
    kvn_glslproxy* program = facet_render_program();
    with_selectable_program(program, [&] {
        if (program != nullptr) {
            // glUniform calls act on the program in use, so both values are set inside the lambda,
            // after use(true).
            glUniform1i(program->get_uniform_location("lookup_texture_edge_size", true), lookup_texture_edge_size);
            glUniform1i(program->get_uniform_location("current_selected_primitive_id", true), picked_facet());
        }
        draw();
    });
}

void kvn_3D_selectable_object::render_picking() {
    kvn_glslproxy* program = object_select_program();
    with_selectable_program(program, [&] {
        if (program != nullptr) {
            // Splits the id into three bytes, each scaled to 0..1 for an 8-bit colour channel. Id
            // 300 gives red 44/255, green 1/255 and blue 0, which reads back as 44 + 256 * 1 =
            // 300. Three bytes cover ids up to 16777215.
            glUniform4f(program->get_uniform_location("picking_color", true),
                        static_cast<float>(object_id & 0xffu) / 255.0f,
                        static_cast<float>((object_id >> 8) & 0xffu) / 255.0f,
                        static_cast<float>((object_id >> 16) & 0xffu) / 255.0f, 1.0f);
        }
        draw();
    });
}

void kvn_3D_selectable_object::render_facet_picking() {
    with_selectable_program(facet_select_program(), [&] { draw_facets(); });
}

void kvn_3D_selectable_object::render_vertex_picking() {
    with_selectable_program(vertex_select_program(), [&] { draw_vertex_points(); });
}

void kvn_3D_selectable_object::save(TiXmlNode& parent) const {
    TiXmlElement element("SelectableObject3D");
    for (const auto& [vertex, selected] : selected_vertices) selected.save(element);
    // InsertEndChild stores a copy of the element, so the vertices must be added before this call,
    // and the local element may go out of scope afterwards.
    parent.InsertEndChild(element);
}

void kvn_3D_selectable_object::load(const TiXmlElement& element) {
    for (const TiXmlElement* child = element.FirstChildElement("SelectedVertex"); child != nullptr;
         child = child->NextSiblingElement("SelectedVertex")) {
        // A fresh entry for each child keeps values of one vertex from carrying over into the
        // next. If an id occurs twice, the later child wins.
        t_selected_vertex read;
        read.load(*child);
        selected_vertices[read.id] = read;
    }
}

void kvn_3D_selectable_object::on_pick_enter() {}

void kvn_3D_selectable_object::on_pick_leave() {}

std::string kvn_3D_selectable_object::get_name() const {
    // The largest 32-bit id has ten digits, so 16 characters hold it with its terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%u", object_id);
    // The class has virtual methods, so typeid(*this) gives the class of the actual object, not
    // this base.
    return demangled_class_name(typeid(*this)) + id;
}

void kvn_3D_selectable_object::set_highlighted_vertex(std::int32_t vertex) { highlighted_vertex = vertex; }

void kvn_3D_selectable_object::toggle_picked_vertex(bool* selected_before, bool* selected_after) {
    if (selected_before != nullptr) *selected_before = selected_vertices.count(picked_vertex()) != 0;
    if (is_vertex_picked()) {
        const std::int32_t vertex = picked_vertex();
        // erase() both tests and removes: a nonzero result means the vertex was selected and is
        // now gone, zero means it has to be added.
        if (selected_vertices.erase(vertex) != 0) {
            // Id 0 stands for nothing picked, so draw_vertex_markers() also stops drawing the pick
            // marker on the vertex just unselected.
            set_picked_id(pick_channel_vertex, 0);
        } else {
            t_selected_vertex added;
            added.id = vertex;
            selected_vertices[vertex] = added;
        }
    }
    // Looks the pick up again instead of reusing the earlier index, because unselecting has just
    // cleared it.
    if (selected_after != nullptr) *selected_after = selected_vertices.count(picked_vertex()) != 0;
}

void kvn_3D_selectable_object::clear_selected_vertices() { selected_vertices.clear(); }

void kvn_3D_selectable_object::position_vertex(std::int32_t vertex, float p2D_x, float p2D_y,
                                               const vec3f& model_position) {
    // operator[] creates the entry if the vertex was not selected, so positioning also selects.
    // The mark set at the end turns its marker from dark red to green.
    t_selected_vertex& entry = selected_vertices[vertex];
    entry.id = vertex;
    entry.p2D_x = p2D_x;
    entry.p2D_y = p2D_y;
    entry.position = model_position;
    entry.is_positioned = 1;
}

kvn_glslproxy* kvn_3D_selectable_object::object_select_program() {
    return selectable_program(&selectable_gl_resources::object_select);
}
kvn_glslproxy* kvn_3D_selectable_object::vertex_select_program() {
    return selectable_program(&selectable_gl_resources::vertex_select);
}
kvn_glslproxy* kvn_3D_selectable_object::facet_select_program() {
    return selectable_program(&selectable_gl_resources::facet_select);
}
kvn_glslproxy* kvn_3D_selectable_object::facet_render_program() {
    return selectable_program(&selectable_gl_resources::facet_render);
}
kvn_pixel_pack_reader* kvn_3D_selectable_object::pick_reader() {
    const auto& resources = selectable_resources();
    return resources ? &resources->reader : nullptr;
}
