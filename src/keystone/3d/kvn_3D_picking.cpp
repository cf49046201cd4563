/*
 * Reads ids that a pick render has drawn as colours and remembers the last id of each channel. The
 * object pick also compares the new id with the old one and notifies the objects concerned through
 * the registry, whereas facet and vertex picks only store what they read. All of it shares one
 * pick_state, so the queries answer from the last pick and never read the screen.
 */
#include "keystone/3d/kvn_3D_picking.h"

#include <GL/glew.h>

#include <array>
#include <map>

#include "foundation/gldraw/kvn_pixel_pack_reader.h"
#include "foundation/gldraw/kvn_projection_helpers.h"
#include "keystone/3d/kvn_3D_selectable_object.h"

namespace {

// Ids are stored raw, with 0 for nothing; the facet and vertex queries subtract 1. A channel not
// yet in the map reads as 0, since operator[] inserts a zero.
struct pick_state {
    std::map<int, int> picked_ids;
    std::map<std::uint32_t, kvn_3D_selectable_object*> object_registry;
    int last_picked_vertex = -1;
};

pick_state& pick_channels_state() {
    // Built on the first call, so it exists for any object that registers itself, however early.
    static pick_state state;
    return state;
}

// The RGBA bytes of the pixel at (x, y): through the shared one-pixel
// reader while selectable objects live, else read directly.
std::array<unsigned char, 4> read_pick_pixel(int x, int y) {
    std::array<unsigned char, 4> pixel{};
    kvn_pixel_pack_reader* reader = kvn_3D_selectable_object::pick_reader();
    if (reader == nullptr) {
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }
    // When the reader returns null the pixel stays all zero, which reads as id 0, nothing picked.
    // The bytes are copied out before unmap.
    if (const unsigned char* read = reader->read(x, y)) {
        for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = read[i];
    }
    reader->unmap();
    return pixel;
}

std::pair<int, int> pick_mouse_in_rect(const kvn_rect& rect) {
    std::pair<int, int> position;
    mouse_position_in_rect(position, rect);
    return position;
}

}  // namespace

int gl_pick_id_at_cursor(std::pair<int, int> position, int channel) {
    const std::array<unsigned char, 4> pixel = read_pick_pixel(position.first, position.second);
    // Red is the lowest byte: the pixel (44, 1, 0) gives 44 + 256 = 300. Three bytes hold ids up
    // to 16777215.
    const int id = pixel[0] + pixel[1] * 256 + pixel[2] * 65536;
    pick_channels_state().picked_ids[channel] = id;
    return id;
}

void pick_object_at(std::pair<int, int> position) {
    // Must be fetched first, because the pick on the next line overwrites the channel.
    const int previous = picked_object_id();
    const int id = gl_pick_id_at_cursor(position, pick_channel_object);
    if (id == previous) return;
    // Leave comes before enter: when the cursor moves between two members of one group, the group
    // releases and then grabs the mouse, and the reverse order would leave it released. The lookup
    // by id also skips an object that has been unregistered since the last pick.
    if (kvn_3D_selectable_object* left = find_selectable_object(static_cast<std::uint32_t>(previous)))
        left->on_pick_leave();
    if (id == 0) return;
    if (kvn_3D_selectable_object* entered = find_selectable_object(static_cast<std::uint32_t>(id)))
        entered->on_pick_enter();
}

void pick_object_in_rect(const kvn_rect& rect) { pick_object_at(pick_mouse_in_rect(rect)); }

int pick_facet_at(std::pair<int, int> position) { return gl_pick_id_at_cursor(position, pick_channel_facet); }

int pick_facet_in_rect(const kvn_rect& rect) { return pick_facet_at(pick_mouse_in_rect(rect)); }

int pick_vertex_at(std::pair<int, int> position) {
    const int id = gl_pick_id_at_cursor(position, pick_channel_vertex);
    // Id 5 stores index 4; a miss leaves the earlier vertex in place, unlike picked_vertex, which
    // then gives -1.
    if (id != 0) pick_channels_state().last_picked_vertex = id - 1;
    return id;
}

int pick_vertex_in_rect(const kvn_rect& rect) { return pick_vertex_at(pick_mouse_in_rect(rect)); }

int picked_object_id() { return pick_channels_state().picked_ids[pick_channel_object]; }

int picked_facet() { return pick_channels_state().picked_ids[pick_channel_facet] - 1; }

int picked_vertex() { return pick_channels_state().picked_ids[pick_channel_vertex] - 1; }

int get_last_picked_vertex() { return pick_channels_state().last_picked_vertex; }

bool is_facet_picked() { return pick_channels_state().picked_ids[pick_channel_facet] != 0; }

bool is_vertex_picked() { return pick_channels_state().picked_ids[pick_channel_vertex] != 0; }

// Goes through the registry, so it turns false once the object is unregistered, even though the
// channel still holds its id.
bool is_object_picked() { return picked_object() != nullptr; }

kvn_3D_selectable_object* picked_object() {
    return find_selectable_object(static_cast<std::uint32_t>(picked_object_id()));
}

bool is_anything_picked() { return is_facet_picked() || is_object_picked() || is_vertex_picked(); }

// Only the stored id changes: no enter or leave call is made and the last picked vertex stays as
// it was.
void set_picked_id(int channel, int id) { pick_channels_state().picked_ids[channel] = id; }

void register_selectable_object(std::uint32_t object_id, kvn_3D_selectable_object* object) {
    pick_channels_state().object_registry[object_id] = object;
}

void unregister_selectable_object(std::uint32_t object_id) { pick_channels_state().object_registry.erase(object_id); }

// Uses find and not operator[], so that looking up an unknown id adds no null entry.
kvn_3D_selectable_object* find_selectable_object(std::uint32_t object_id) {
    const auto& registry = pick_channels_state().object_registry;
    const auto found = registry.find(object_id);
    return found == registry.end() ? nullptr : found->second;
}
