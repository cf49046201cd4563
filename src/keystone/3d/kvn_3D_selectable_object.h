// kvn_3D_selectable_object: anything in a 3D element's scene that the
// mouse can pick (the projector camera, the models, the texture projector,
// the handles). Every instance gets a process-wide object id (the number of
// instances constructed so far, this one included: the first object gets 1,
// ids are never reused, 0 means "no object"), is entered in the object
// registry of the picking (kvn_3D_picking.h) for its lifetime, and keeps
// the vertices the user selected for the projector calibration.
//
// Picking works by colour: the caller renders into its own framebuffer,
// cleared to black, with one of the pick programs, every object, vertex or
// facet in a colour whose bytes r, g, b give r + 256 g + 65536 b = its id
// (object id; vertex or triangle index + 1), and reads the pixel under the
// cursor. The four pick programs and the one-pixel reader are shared by
// all instances: the first live instance loads them from "shaders/", the
// last one releases them.
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <string>

#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_vec3f.h"
#include "foundation/system/kvn_instancecounted.h"
#include "keystone/elements/t_selected_vertex.h"

class TiXmlElement;
class TiXmlNode;
class kvn_glslproxy;
class kvn_pixel_pack_reader;

class kvn_3D_selectable_object : public kvn_instancecounted<kvn_3D_selectable_object> {
public:
    static constexpr std::int32_t no_highlighted_vertex = -33;

    kvn_3D_selectable_object();
    virtual ~kvn_3D_selectable_object();
    kvn_3D_selectable_object(const kvn_3D_selectable_object&) = delete;
    kvn_3D_selectable_object& operator=(const kvn_3D_selectable_object&) = delete;

    // The object's geometry with the current GL state; nothing here.
    virtual void draw();
    // Filled in colour fill (pulled forward by polygon offset -4, -4), then
    // outlined in black lines of width line_width; restores the GL state.
    virtual void draw_with_outline(float line_width, const kvn_color& fill);
    // draw_with_outline(8, (1, 1, 1, 0.8)).
    virtual void draw_selected();
    // The markers of the highlighted (orange, 42), selected (green when
    // positioned, dark red when not, 30) and picked vertex (orange, 24), on
    // top of everything. The caller has bound unique_vertex_buffer as a
    // vertex array of three floats; GL_ARRAY_BUFFER is unbound at the end.
    virtual void draw_vertex_markers();
    // The unique vertices as points for the vertex pick; nothing here.
    virtual void draw_vertex_points();
    // The triangles for the facet pick; draw() here.
    virtual void draw_facets();
    // The selection outline, then the triangles coloured from the caller's
    // lookup texture (edge_size texels a side), the picked facet highlighted.
    virtual void draw_facet_selection(int lookup_texture_edge_size);
    // draw() in the object's pick colour (object_id's bytes 0, 1, 2 as red,
    // green, blue).
    virtual void render_picking();
    // draw_facets() with the facet pick program.
    virtual void render_facet_picking();
    // draw_vertex_points() with the vertex pick program.
    virtual void render_vertex_picking();

    // Appends "SelectableObject3D" with one "SelectedVertex" per selected
    // vertex, ascending by index, as the last child of parent.
    virtual void save(TiXmlNode& parent) const;
    // Reads a "SelectableObject3D" element: each "SelectedVertex" creates or
    // overwrites the entry of its "id"; entries the element does not
    // mention stay.
    virtual void load(const TiXmlElement& element);

    // The cursor came onto the object in the object pick / left it; nothing
    // here.
    virtual void on_pick_enter();
    virtual void on_pick_leave();

    // The run-time class name followed by object_id, unique to the object.
    virtual std::string get_name() const;

    // The vertex drawn largest; no_highlighted_vertex for none.
    virtual void set_highlighted_vertex(std::int32_t vertex);
    // Selects the vertex under the cursor, or unselects it (and then counts
    // it as no longer under the cursor until the next vertex pick).
    // selected_before / selected_after (each may be null) receive whether
    // the picked vertex was selected before and is selected after.
    virtual void toggle_picked_vertex(bool* selected_before, bool* selected_after);
    virtual void clear_selected_vertices();
    // Gives the vertex (selected now if it was not) its place in the output
    // (fractions of the output's width and height) and its model position.
    virtual void position_vertex(std::int32_t vertex, float p2D_x, float p2D_y, const vec3f& model_position);

    // The selection becomes a copy of vertices.
    void replace_selected_vertices(const std::map<std::int32_t, t_selected_vertex>& vertices) {
        selected_vertices = vertices;
    }
    // Removes the vertex from the selection (nothing when it is not in it).
    void erase_selected_vertex(std::int32_t vertex) { selected_vertices.erase(vertex); }

    std::uint32_t get_object_id() const { return object_id; }
    std::int32_t get_highlighted_vertex() const { return highlighted_vertex; }
    const std::map<std::int32_t, t_selected_vertex>& get_selected_vertices() const { return selected_vertices; }

    // The shared programs and reader; null while no instance lives.
    static kvn_glslproxy* object_select_program();
    static kvn_glslproxy* vertex_select_program();
    static kvn_glslproxy* facet_select_program();
    static kvn_glslproxy* facet_render_program();
    static kvn_pixel_pack_reader* pick_reader();

protected:
    std::map<std::int32_t, t_selected_vertex> selected_vertices;
    std::uint32_t object_id = 0;
    std::int32_t highlighted_vertex = no_highlighted_vertex;

private:
    void draw_marker_point(std::int32_t vertex);
};
