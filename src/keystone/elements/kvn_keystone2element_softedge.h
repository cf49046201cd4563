// kvn_keystone2element_softedge: the edge-blend element (type 2). Drawn
// with the other elements in list order, it multiplies what lies below it
// by a ramp across its surface, so that two overlapping projections add up
// to one: t is the element's u (v when vertical), 0 at the strip's inner
// edge; m = (1 - t)^Gamma; each channel m + gain * m * (1 - m) with its Red,
// Green or Blue Gain (the ends stay 0 and 1), plus Noise * (h - 0.5), h a
// hash of the pixel; clamped to 0..1. It can only darken.
//
// Stored as "Keystone2ElementSoftedge" (its parameters as attributes, then
// the base "Keystone2Element" as its child; "softedge_vertical" after
// "blue_shift" only when set). Older files carry the base on this element
// itself, with a numeric "type" (5 straight, 6 mirrored left to right).
// Loaded values that are NaN or infinite read as missing; the others clamp
// to the panel ranges.
//
// GUI thread only.
#pragma once
#include "foundation/system/kvn_instancecounted.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone_kind_program.h"

class kvn_keystone2element_softedge : public kvn_keystone2element,
                                      public kvn_instancecounted<kvn_keystone2element_softedge> {
public:
    static constexpr const char* xml_name = "Keystone2ElementSoftedge";
    static constexpr const char* vertex_file = "shaders/keystone_element_softedge_draw.vert";
    static constexpr const char* fragment_file = "shaders/keystone_element_softedge_draw.frag";

    // Panel ranges (loaded values clamp to them).
    static constexpr float gamma_min = 0.8f;
    static constexpr float gamma_max = 10.0f;
    static constexpr float gain_min = 0.0f;
    static constexpr float gain_max = 0.25f;
    static constexpr float noise_min = 0.0f;
    static constexpr float noise_max = 0.1f;

    // The default strip: output (-0.05, -0.5)-(0.05, 0.5), texture (0, 0)-(1, 1),
    // 2 pivots per side, precision 2, not vertical.
    explicit kvn_keystone2element_softedge(kvn_keystone_editor_link& editor);
    kvn_keystone2element_softedge(kvn_keystone_editor_link& editor, const rect4& output_rect, const rect4& texture_rect,
                                  std::int32_t pivots_per_side, std::int32_t precision, bool vertical);
    ~kvn_keystone2element_softedge() override;

    // The kind's program, shared by every live soft edge.
    static kvn_keystone_kind_program& softedge_program();

    // The ramp's uniforms on the bound program.
    void set_uniforms(kvn_glslproxy& program) const;

    void draw_output() override;
    void draw_grid_lines() override {}
    void draw_grid_fill() override;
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

    float soft_gamma_bw = 1.0f;
    float red_shift = 0.0f;
    float green_shift = 0.0f;
    float blue_shift = 0.0f;
    float soft_intensity_noise = 0.0f;
    // The ramp runs along v (strips beyond the edges that differ in y).
    bool vertical = false;

private:
    void read_parameters(const TiXmlElement& element);
    void apply_stored_type(const TiXmlElement& element);
    // The program with the ramp's uniforms and the multiplying blend around draw.
    template <class Draw>
    void draw_multiplied(Draw draw);
};
