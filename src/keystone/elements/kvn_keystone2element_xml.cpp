// The XML element "Keystone2Element" of a keystone element.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"

namespace {

// A float attribute; missing, unreadable, NaN or infinite leaves the field.
void keystone_xml_read_finite(TiXmlElement* element, const char* name, float& field) {
    // NaN marks "nothing read": if the reader leaves the variable alone, the check below fails and
    // the field keeps its value.
    double read = std::numeric_limits<double>::quiet_NaN();
    xml_get_double(element, {name, &read});
    // A double such as 1e300 is finite but doesn't fit a float, and converting it would be
    // undefined behaviour, so the magnitude is tested before the cast.
    if (std::isfinite(read) && std::fabs(read) <= std::numeric_limits<float>::max()) field = static_cast<float>(read);
}

// Clamps a loaded layout value into its range and says so when it was
// outside.
void keystone_xml_clamp(std::int32_t& field, std::int32_t low, std::int32_t high, const char* what,
                        const wxString& element_name) {
    const std::int32_t clamped = std::clamp(field, low, high);
    if (clamped == field) return;
    // Reported before the assignment below, while field still holds the loaded value that the
    // message quotes.
    KVN_INFO(wxString::Format("Keystone element \"%s\": %s %d is outside %d..%d, using %d", element_name, what, field,
                              low, high, clamped));
    field = clamped;
}

// The "Pivot" child of a holder element ("BasePivotUV", "BasePivotName").
const TiXmlElement* keystone_xml_held_pivot(const TiXmlElement& element, const char* holder) {
    // Returns null both when the holder is missing and when it has no "Pivot" child; load_children
    // then leaves that pivot as it is.
    const TiXmlElement* held = element.FirstChildElement(holder);
    return held ? held->FirstChildElement("Pivot") : nullptr;
}

}  // namespace

void kvn_keystone2element::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2element::store_xml: no parent node");
    // Linked to the parent only as the last step, so an exception while writing frees the partial
    // element and adds nothing to the parent.
    auto element = std::make_unique<TiXmlElement>("Keystone2Element");
    TiXmlElement* written = element.get();
    xml_put_float(written, {"frotation", &frotation});
    xml_put_float(written, {"fopacity", &fopacity});
    xml_put_int(written, {"iprecision", &iprecision});
    xml_put_int(written, {"inumpivots", &inumpivots});
    xml_put_int(written, {"iscale", &iscale});
    xml_put_int(written, {"video_track_number", &video_track_number});
    xml_put_int(written, {"video_layer_number", &video_layer_number});
    xml_put_int(written, {"element_fade_mode", &element_fade_mode});
    xml_put_string(written, {"keystone_element_name", &keystone_element_name});
    xml_put_string(written, {"helper_texture", &helper_texture});
    xml_put_string(written, {"helper_texture_size", &helper_texture_size});
    xml_put_bool(written, {"bshow_in_uv", &bshow_in_uv});
    xml_put_int(written, {"construction_mode", &construction_mode});
    xml_put_int(written, {"type", &type});

    kvn_pivot::store_xml(written);
    // The pivots are written in list order, one directly after the other. load_grid_pivots assigns
    // them by position, so both properties are part of the format.
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : pivots) pivot->store_xml(written);
    // The UV and name pivots get holder elements of their own, because load_children takes a
    // "Pivot" directly below this element to be the element's own position.
    auto uv_holder = std::make_unique<TiXmlElement>("BasePivotUV");
    uv_pivot->store_xml(uv_holder.get());
    written->LinkEndChild(uv_holder.release());
    auto name_holder = std::make_unique<TiXmlElement>("BasePivotName");
    name_pivot->store_xml(name_holder.get());
    written->LinkEndChild(name_holder.release());
    parent->LinkEndChild(element.release());
}

void kvn_keystone2element::load_xml(const TiXmlElement* element, std::int32_t mode) {
    try {
        if (!element) throw std::runtime_error("Null pointer");
        load_mode = mode;
        read_attributes(*element);
        // Must come before load_children, which rebuilds the grid, so that the grid is built from
        // a pivot count within the limits and not from whatever the file says.
        clamp_loaded_layout();
        apply_rotation();
        apply_scale();
        // Starts as lock, so a file without "construction_mode" loads locked whatever mode the
        // element was in. The value goes through set_edit_mode instead of being read straight into
        // the field.
        std::int32_t loaded_mode = kvn_keystone_edit_mode::lock;
        auto* readable = const_cast<TiXmlElement*>(element);
        xml_get_int(readable, {"construction_mode", &loaded_mode});
        set_edit_mode(loaded_mode);
        // Only an empty name is replaced. The label comes from a virtual call, so a soft edge, for
        // example, falls back to its translated "Softedge".
        if (keystone_element_name.empty()) keystone_element_name = translate(get_type_label());
        if (helper_texture.empty()) helper_texture = "Video";
        load_children(*element, mode);
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR("cannot load keystone2 element");
    }
    // Set on failure as well, because an exception can arrive after some pivots have already
    // changed and the old buffers would no longer match them.
    mesh_dirty = true;
}

// "type" is stored but not read back here, so the element keeps the type it was made with.
// "construction_mode" is left to load_xml.
void kvn_keystone2element::read_attributes(const TiXmlElement& element) {
    // The readers only read; they take the element by mutable reference.
    auto* readable = const_cast<TiXmlElement*>(&element);
    keystone_xml_read_finite(readable, "frotation", frotation);
    keystone_xml_read_finite(readable, "fopacity", fopacity);
    xml_get_int(readable, {"iprecision", &iprecision});
    xml_get_int(readable, {"inumpivots", &inumpivots});
    xml_get_int(readable, {"iscale", &iscale});
    xml_get_int(readable, {"video_track_number", &video_track_number});
    xml_get_int(readable, {"video_layer_number", &video_layer_number});
    xml_get_int(readable, {"element_fade_mode", &element_fade_mode});
    xml_get_string(readable, {"keystone_element_name", &keystone_element_name});
    xml_get_string(readable, {"helper_texture", &helper_texture});
    xml_get_string(readable, {"helper_texture_size", &helper_texture_size});
    xml_get_bool(readable, {"bshow_in_uv", &bshow_in_uv});
}

void kvn_keystone2element::clamp_loaded_layout() {
    keystone_xml_clamp(inumpivots, min_pivots_per_side, max_pivots_per_side, "pivots per side", keystone_element_name);
    keystone_xml_clamp(iprecision, min_precision, max_precision, "precision", keystone_element_name);
    keystone_xml_clamp(iscale, min_scale, max_scale, "scale", keystone_element_name);
}

void kvn_keystone2element::load_children(const TiXmlElement& element, std::int32_t mode) {
    if (const TiXmlElement* own = element.FirstChildElement("Pivot")) kvn_pivot::load_xml(own, mode);
    if (const TiXmlElement* uv = keystone_xml_held_pivot(element, "BasePivotUV")) uv_pivot->load_xml(uv, mode);
    // The grid has to be in place before load_grid_pivots, which fills the pivots that exist and
    // creates none.
    rebuild_pivot_grid(false);
    if (const TiXmlElement* label = keystone_xml_held_pivot(element, "BasePivotName"))
        name_pivot->load_xml(label, mode);
    load_grid_pivots(element, mode);
    // Comes last, because the rectangles are derived from the loaded pivots. It is skipped when
    // load_grid_pivots throws.
    recompute_rects();
}

void kvn_keystone2element::load_grid_pivots(const TiXmlElement& element, std::int32_t mode) {
    const TiXmlElement* stored = element.FirstChildElement("Keystone2Pivot");
    // The grid's pivots drive the loop, so stored pivots beyond the grid's size are ignored: with
    // 3 per side, nine are read.
    for (const kvn_wptr<kvn_keystone2pivot>& pivot : pivots) {
        // Running out of stored elements ends the load. The pivots read so far keep their new
        // values, and load_xml reports the message.
        if (!stored) throw std::runtime_error("Null pointer at xml_pivot");
        pivot->load_xml(stored, mode);
        // The next sibling is taken whatever its name, which relies on the pivots being stored
        // back to back.
        stored = stored->NextSiblingElement();
    }
}

void kvn_keystone2element::recompute_rects() {
    // The rectangles start inside out, so that the first point within -10..10 sets all four sides:
    // after (-0.05, -0.5) the output is {-0.05, -0.5, -0.05, -0.5}, and (0.05, 0.5) then widens it
    // to {-0.05, -0.5, 0.05, 0.5}.
    rect4 output{10.0f, 10.0f, -10.0f, -10.0f};
    rect4 texture{10.0f, 10.0f, -10.0f, -10.0f};
    const auto grow = [](rect4& rect, std::pair<double, double> point) {
        const auto px = static_cast<float>(point.first);
        const auto py = static_cast<float>(point.second);
        rect[0] = std::min(rect[0], px);
        rect[1] = std::min(rect[1], py);
        rect[2] = std::max(rect[2], px);
        rect[3] = std::max(rect[3], py);
    };
    for (const kvn_wptr<kvn_keystone2pivot>& reference : pivots) {
        const kvn_keystone2pivot& pivot = *reference.get();
        grow(output, {pivot.get_x(), pivot.get_y()});
        // Uses the UV handles' positions. The result is ordered from low to high, so a mirrored
        // texture rectangle {1, 0, 0, 1} comes back as {0, 0, 1, 1}.
        grow(texture, pivot.get_base_position());
    }
    output_rect = output;
    texture_rect = texture;
}
