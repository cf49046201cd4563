// The XML element "Keystone2Element3D" of a 3D keystone element.
#include <GL/glew.h>
#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_blob.h"
#include "foundation/xml/kvn_xml_points.h"
#include "foundation/xml/kvn_xml_values.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"

namespace {

// Shared by the checks below and by the catch-all in load_xml, so a damaged file is reported in
// the same words whichever check refuses it.
constexpr const char* element3d_load_failure = "LS002: Cannot load keystone element. Possibly corrupted file.";
// An LZF stream yields at most 264 bytes for a three-byte back reference:
// 66 bytes for each Base64 character (three bytes in four characters).
constexpr std::size_t element3d_blob_yield_per_character = 66;

// value starts at 0 and the result of the query is ignored, so an attribute that is absent or
// holds no integer reads as 0. Callers cannot tell that from a stored 0.
int element3d_int_attribute(const TiXmlElement& element, const char* name) {
    int value = 0;
    element.QueryIntAttribute(name, &value);
    return value;
}

// The facets of one "facet_assignment_slot": facet_count little-endian
// 32-bit indices in "data". A blob that does not hold exactly that many, or
// a negative index, is a damaged file.
std::vector<std::int32_t> element3d_read_facets(const TiXmlElement& slot, int facet_count) {
    const char* data = slot.Attribute("data");
    // facet_count has to be positive here, because a negative one would wrap to a huge size;
    // read_facet_tables skips such slots before calling.
    const std::size_t byte_count = static_cast<std::size_t>(facet_count) * 4;
    // The count comes from the file, so it is held against the length of the text before any
    // memory is reserved for it. 1000 facets need 4000 bytes: 60 characters allow 60 x 66 + 64 =
    // 4024 and pass, 59 allow 3958 and are refused.
    if (!data || byte_count > std::char_traits<char>::length(data) * element3d_blob_yield_per_character + 64)
        throw std::runtime_error(element3d_load_failure);
    std::vector<std::uint8_t> bytes(byte_count);
    if (!xml_get_compressed_blob(byte_count, bytes.data(), "data", slot))
        throw std::runtime_error(element3d_load_failure);
    std::vector<std::int32_t> facets(static_cast<std::size_t>(facet_count));
    for (std::size_t index = 0; index < facets.size(); ++index) {
        const std::uint8_t* b = &bytes[index * 4];
        // Built from single bytes so the result does not depend on the byte order of the machine:
        // 2C 01 00 00 gives 0x12C, which is 300. The casts come before the shifts to keep the top
        // byte out of signed arithmetic.
        const std::uint32_t value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                    (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        facets[index] = static_cast<std::int32_t>(value);
        // A top byte of 80 or more sets the sign bit: FF FF FF FF arrives as -1 and is refused.
        if (facets[index] < 0) throw std::runtime_error(element3d_load_failure);
    }
    return facets;
}

// A render size the graphics card cannot hold (or a negative one) is a
// damaged file: GL would refuse the targets, or try to allocate gigabytes.
void element3d_check_render_size(int width, int height) {
    // Starts at 0 so that a query that writes nothing ends in the fallback below.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest <= 0) largest = 16384;  // no context to ask: the common limit
    // Zero passes, and so does a size equal to the limit. An element without render_res_x or
    // render_res_y therefore gets through with 0.
    if (width < 0 || height < 0 || width > largest || height > largest)
        throw std::runtime_error(element3d_load_failure);
}

// The inverse of element3d_read_facets: four bytes for each index, lowest byte first, so 300
// becomes 2C 01 00 00. A std::set iterates in ascending order, so equal sets give equal bytes.
void element3d_write_facets(const std::set<std::int32_t>& facets, TiXmlElement& slot) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(facets.size() * 4);
    for (const std::int32_t facet : facets) {
        const auto value = static_cast<std::uint32_t>(facet);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    xml_put_compressed_blob(bytes.size(), bytes.data(), "data", slot);
}

}  // namespace

// The element is built detached and linked to parent as the last step. If a part throws while
// saving, the unique_ptr frees the half-built element and parent keeps its former children.
void kvn_keystone2element_3D::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2element_3D::store_xml: no parent node");
    auto element = std::make_unique<TiXmlElement>(xml_name);
    TiXmlElement* written = element.get();
    xml_put_int(written, {"render_res_x", &render_viewport[2]});
    xml_put_int(written, {"render_res_y", &render_viewport[3]});
    xml_put_vec3(*written, "eye", vec3f_data(view.eye));
    xml_put_vec3(*written, "look", vec3f_data(view.look));
    xml_put_vec3(*written, "up", vec3f_data(view.up));
    xml_put_mat4(*written, "calib_proj", calib_proj.data());
    xml_put_mat4(*written, "calib_view", calib_view.data());
    // xml_put_int is handed the address of an int, so the two flags are first copied into ints of
    // 0 or 1.
    const int shows_projection_shape = show_texture_projection_shape ? 1 : 0;
    const int shows_projector = show_projector_with_target ? 1 : 0;
    xml_put_int(written, {"output_modelviewprojectionmatrix", &output_modelviewprojectionmatrix});
    xml_put_int(written, {"current_projector_mode", &current_projector_mode});
    xml_put_int(written, {"keystone3D_element_preview_texture", &keystone3D_element_preview_texture});
    xml_put_int(written, {"show_texture_projection_shape", &shows_projection_shape});
    xml_put_int(written, {"show_projector_with_target", &shows_projector});

    kvn_keystone2element::store_xml(written);
    // model has to be saved before uv_projector: load_parts gives the first
    // FilebasedObjectWithHandle3D child to model and the next one to uv_projector.
    model->save(*written);
    uv_projector->save(*written);
    projector->save(*written);
    store_facet_tables(*written);
    // LinkEndChild takes ownership of the node, hence release() here and for the slots and tables
    // below.
    parent->LinkEndChild(element.release());
}

// Both table elements are written even when they hold no slots. On loading, an empty table element
// empties the table, whereas an absent one leaves the present table as it is.
void kvn_keystone2element_3D::store_facet_tables(TiXmlElement& element) const {
    auto assignments = std::make_unique<TiXmlElement>("facet_assignments");
    for (const auto& [slot_index, facets] : facet_assignments) {
        auto slot = std::make_unique<TiXmlElement>("facet_assignment_slot");
        slot->SetAttribute("slot_index", slot_index);
        // The reader sizes its buffer from this count, so it must match the set written into the
        // same slot.
        slot->SetAttribute("facet_count", static_cast<int>(facets.size()));
        element3d_write_facets(facets, *slot);
        assignments->LinkEndChild(slot.release());
    }
    element.LinkEndChild(assignments.release());

    auto content = std::make_unique<TiXmlElement>("facet_content");
    for (const auto& [slot_index, entry] : facet_content) {
        auto slot = std::make_unique<TiXmlElement>("facet_content_slot");
        slot->SetAttribute("slot_index", slot_index);
        slot->SetAttribute("slot_render_track_layer", entry.render_track_layer);
        slot->SetAttribute("slot_track_index", entry.track_index);
        slot->SetAttribute("slot_layer_index", entry.layer_index);
        content->LinkEndChild(slot.release());
    }
    element.LinkEndChild(content.release());
}

// Collects the tables into a local result and changes no member, so a throw on a damaged slot
// costs the element nothing. A table whose XML element is absent stays unset, which load_xml takes
// as "keep the present one".
kvn_keystone2element_3D::loaded_tables kvn_keystone2element_3D::read_facet_tables(const TiXmlElement& element) {
    loaded_tables tables;
    if (const TiXmlElement* assignments = element.FirstChildElement("facet_assignments")) {
        t_facet_assignments read;
        for (const TiXmlElement* slot = assignments->FirstChildElement("facet_assignment_slot"); slot;
             slot = slot->NextSiblingElement("facet_assignment_slot")) {
            const int slot_index = element3d_int_attribute(*slot, "slot_index");
            const int facet_count = element3d_int_attribute(*slot, "facet_count");
            // A slot with an empty set is stored with count 0 and skipped here, so its slot_index
            // does not come back as a key.
            if (facet_count <= 0) continue;
            const std::vector<std::int32_t> facets = element3d_read_facets(*slot, facet_count);
            // Slots that repeat a slot_index are merged: {1, 2} and {2, 3} give {1, 2, 3}.
            read[slot_index].insert(facets.begin(), facets.end());
        }
        tables.assignments = std::move(read);
    }
    if (const TiXmlElement* content = element.FirstChildElement("facet_content")) {
        kvn_facet_content_table read;
        for (const TiXmlElement* slot = content->FirstChildElement("facet_content_slot"); slot;
             slot = slot->NextSiblingElement("facet_content_slot")) {
            // Unlike the facet sets, a repeated slot_index replaces the earlier entry, so the last
            // slot in the file wins.
            read[element3d_int_attribute(*slot, "slot_index")] = {
                element3d_int_attribute(*slot, "slot_render_track_layer"),
                element3d_int_attribute(*slot, "slot_track_index"), element3d_int_attribute(*slot, "slot_layer_index")};
        }
        tables.content = std::move(read);
    }
    return tables;
}

// Writes straight into the members, which is why load_xml calls it only after the facet tables and
// the render size have been accepted.
void kvn_keystone2element_3D::read_own_attributes(const TiXmlElement& element) {
    // A point or matrix that is not stored keeps its value.
    const auto read_vec3 = [&element](const char* prefix, vec3f& field) {
        // The x attribute, such as "eye.x", stands for the whole point when deciding whether it is
        // stored.
        if (element.Attribute((std::string(prefix) + ".x").c_str())) xml_get_vec3(element, prefix, vec3f_data(field));
    };
    const auto read_mat4 = [&element](const char* prefix, kvn_mat4& field) {
        if (element.Attribute((std::string(prefix) + "_v1.x").c_str())) xml_get_mat4(element, prefix, field.data());
    };
    read_vec3("eye", view.eye);
    read_vec3("look", view.look);
    read_vec3("up", view.up);
    read_mat4("calib_proj", calib_proj);
    read_mat4("calib_view", calib_view);

    // One integer carries over: an attribute that is not stored takes the
    // value of the one read before it (0 for the first).
    int value = 0;
    element.QueryIntAttribute("current_projector_mode", &value);
    current_projector_mode = value;
    element.QueryIntAttribute("output_modelviewprojectionmatrix", &value);
    output_modelviewprojectionmatrix = value;
    element.QueryIntAttribute("keystone3D_element_preview_texture", &value);
    keystone3D_element_preview_texture = value;
    // The order of these reads matters. With current_projector_mode 2 and the other four
    // attributes absent, value is still 2 here, so both flags become true.
    element.QueryIntAttribute("show_projector_with_target", &value);
    show_projector_with_target = value != 0;
    element.QueryIntAttribute("show_texture_projection_shape", &value);
    show_texture_projection_shape = value != 0;
}

// Hands each child element to the part it belongs to. A part whose element is absent is not called
// and keeps its state.
void kvn_keystone2element_3D::load_parts(const TiXmlElement& element, std::int32_t mode) {
    if (const TiXmlElement* base = element.FirstChildElement("Keystone2Element"))
        kvn_keystone2element::load_xml(base, mode);
    if (const TiXmlElement* held = element.FirstChildElement("FilebasedObjectWithHandle3D")) {
        model->load(*held);
        // The search starts after the model's element, so a file with a single
        // FilebasedObjectWithHandle3D fills model and leaves uv_projector alone.
        if (const TiXmlElement* projector_shape = held->NextSiblingElement("FilebasedObjectWithHandle3D"))
            uv_projector->load(*projector_shape);
    }
    if (const TiXmlElement* camera = element.FirstChildElement("Filebased3DCamera")) projector->load(*camera);
}

// Validates first, then changes the element, and turns exceptions from the loading steps into an
// error report, so the caller gets no failure result. Checks that can refuse the file belong above
// read_own_attributes.
void kvn_keystone2element_3D::load_xml(const TiXmlElement* element, std::int32_t mode) {
    try {
        if (!element) throw std::runtime_error("Null pointer");
        // The facet tables first: a damaged one stops the load before
        // anything changed.
        loaded_tables tables = read_facet_tables(*element);
        const int render_width = element3d_int_attribute(*element, "render_res_x");
        const int render_height = element3d_int_attribute(*element, "render_res_y");
        element3d_check_render_size(render_width, render_height);
        read_own_attributes(*element);
        // The size goes through resize_render_targets instead of being assigned to
        // render_viewport, so the targets follow the loaded size.
        resize_render_targets({0, 0, render_width, render_height});
        load_parts(*element, mode);
        // Moved in after load_parts, so update_facet_selection runs with the loaded model in
        // place.
        if (tables.assignments) {
            facet_assignments = std::move(*tables.assignments);
            update_facet_selection();
        }
        if (tables.content) {
            facet_content = std::move(*tables.content);
            update_facet_selection();
        }
        // Reached only when no step threw; the or keeps flags that were already set.
        render_flags |= render_preview;
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(element3d_load_failure);
    }
}
