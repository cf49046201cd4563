// kvn_keystone2element_blacklevel: the black-level element (type 3). The
// editor draws every black level in a pass of its own after all other
// elements and the bitmask, each reading the mapped output as it was
// before that pass (a rectangle texture on unit 0, read at the fragment's
// pixel). With c that colour, L "Level raising", U "Upper Range", k the
// content (helper image or white, on unit 1, times the pivot colour) and e
// = smoothstep(0, Softborder / 10, d), d the distance to the surface's
// border in texture units (e = 1 for Softborder 0), each channel becomes
// c + L * k * max(0, 1 - c / U)^Gamma * e, clamped to 1. An Upper Range of
// 0 lifts only pure black.
//
// Stored as "Keystone2ElementBlacklevel" (its parameters as attributes,
// then the base "Keystone2Element" as its child). Loaded values that are
// NaN or infinite read as missing; the others clamp to the panel ranges.
//
// GUI thread only.
#pragma once
#include "foundation/system/kvn_instancecounted.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone_kind_program.h"

class kvn_keystone2element_blacklevel : public kvn_keystone2element,
                                        public kvn_instancecounted<kvn_keystone2element_blacklevel> {
public:
    static constexpr const char* xml_name = "Keystone2ElementBlacklevel";
    static constexpr const char* vertex_file = "shaders/keystone_element_blacklevel.vert";
    static constexpr const char* fragment_file = "shaders/keystone_element_blacklevel.frag";

    // Panel ranges (loaded values clamp to them).
    static constexpr float edge_smooth_max = 5.0f;
    static constexpr float power_min = 0.001f;
    static constexpr float power_max = 10.0f;

    kvn_keystone2element_blacklevel(kvn_keystone_editor_link& editor, const rect4& output_rect,
                                    const rect4& texture_rect, std::int32_t pivots_per_side, std::int32_t precision);
    ~kvn_keystone2element_blacklevel() override;

    // The kind's program, shared by every live black level.
    static kvn_keystone_kind_program& blacklevel_program();

    void draw_output() override;
    void draw_edit_overlay() override {}
    GLuint get_content_texture() override;
    // Throws std::runtime_error "M011: Cannot duplicate this type of
    // keystone2 element" when the copy cannot be made or loaded.
    kvn_wptr<kvn_keystone2element> duplicate() override;
    wxString get_type_label() const override;
    // The base "Geometry" panel, then the kind's rows.
    void draw_geometry_panel() override;

    void store_xml(TiXmlNode* parent) override;
    // Never throws: failures are reported, what was read is kept.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    float edge_smooth = 0.0f;
    float opacity = 0.15f;
    float saturation = 0.2f;
    float power = 1.5f;
};
