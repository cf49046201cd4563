/*
 * Draws a strip that darkens what is already in the target, and edits, duplicates, stores and
 * loads its parameters. Both drawing paths pass the base class's drawing to draw_multiplied, which
 * binds one program shared by the live instances, uploads the parameters and sets a multiplying
 * blend. The first instance acquires that program and the last one releases it. Loading reads the
 * strip's own parameters, then the base element, then an older numeric type, and that order
 * matters because the last step overrides what the base load computed.
 */
#include "keystone/elements/kvn_keystone2element_softedge.h"

#include <imgui.h>
#include <tinyxml.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/elements/kvn_keystone_kind_support.h"

namespace {

constexpr const char* softedge_program_name = "kvn_keystone2element_softedge::on_first_instance";
constexpr const char* softedge_load_failure = "LS002: Cannot load keystone element. Possibly corrupted file.";

// The whole attribute as a decimal integer.
bool softedge_parse_type(const char* text, int& value) {
    // TinyXML returns null for an absent attribute, which counts here as no type stored.
    if (!text) return false;
    const char* end = text + std::strlen(text);
    // from_chars skips no leading blanks and stops at the first character that doesn't fit, so "5"
    // parses, while " 5", "5.0" and an empty text are refused.
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc{} && stop == end && stop != text;
}

}  // namespace

kvn_keystone_kind_program& kvn_keystone2element_softedge::softedge_program() {
    // Constructed on the first call, so it doesn't depend on the initialisation order of statics
    // in other source files.
    static kvn_keystone_kind_program program(softedge_program_name, vertex_file, fragment_file);
    return program;
}

kvn_keystone2element_softedge::kvn_keystone2element_softedge(kvn_keystone_editor_link& editor)
    : kvn_keystone2element_softedge(editor, rect4{-0.05f, -0.5f, 0.05f, 0.5f}, rect4{0.0f, 0.0f, 1.0f, 1.0f}, 2, 2,
                                    false) {}

kvn_keystone2element_softedge::kvn_keystone2element_softedge(kvn_keystone_editor_link& editor, const rect4& output_rect,
                                                             const rect4& texture_rect, std::int32_t pivots_per_side,
                                                             std::int32_t precision, bool is_vertical)
    : kvn_keystone2element(editor, output_rect, texture_rect, pivots_per_side, precision, type_softedge),
      vertical(is_vertical) {
    // The counting base is constructed before this body runs, so a count of 1 means this object is
    // the only live one and must acquire the program.
    if (kvn_instancecounted<kvn_keystone2element_softedge>::live_count() == 1) softedge_program().acquire();
    // During construction the virtual call resolves to this class's label, even for an object of a
    // derived class.
    keystone_element_name = translate(get_type_label());
}

kvn_keystone2element_softedge::~kvn_keystone2element_softedge() {
    // The counting base is destroyed only after this body, so this object is still counted and 1
    // means it is the last user of the program.
    if (kvn_instancecounted<kvn_keystone2element_softedge>::live_count() == 1) softedge_program().release();
}

wxString kvn_keystone2element_softedge::get_type_label() const { return "Softedge"; }

// glUniform1f writes to the program currently in use, so the caller must bind this same program
// first, as draw_multiplied does.
void kvn_keystone2element_softedge::set_uniforms(kvn_glslproxy& program) const {
    glUniform1f(program.get_uniform_location("soft_gamma_bw", true), soft_gamma_bw);
    glUniform1f(program.get_uniform_location("soft_intensity_noise", true), soft_intensity_noise);
    glUniform1f(program.get_uniform_location("red_shift", true), red_shift);
    glUniform1f(program.get_uniform_location("green_shift", true), green_shift);
    glUniform1f(program.get_uniform_location("blue_shift", true), blue_shift);
    glUniform1f(program.get_uniform_location("softedge_vertical", true), vertical ? 1.0f : 0.0f);
}

template <class Draw>
void kvn_keystone2element_softedge::draw_multiplied(Draw draw) {
    kvn_glslproxy* program = softedge_program().ready();
    // Without its program the strip would paint its content over the output.
    if (!program) return;
    program->use(true);
    set_uniforms(*program);
    {
        const gl_capability_guard blending(GL_BLEND, true);
        // The blend factors below give a plain product only when the two terms are added, so the
        // equation is set as well instead of being inherited from earlier drawing.
        const gl_blend_equation_scope equation(GL_FUNC_ADD, GL_FUNC_ADD);
        // The result is source times destination plus destination times zero, for colour and alpha
        // alike: a ramp value of 0.25 over a stored 0.8 leaves 0.2, and a ramp value of 1 leaves
        // the target unchanged.
        const gl_blend_func_scope factors(GL_DST_COLOR, GL_ZERO, GL_DST_ALPHA, GL_ZERO);
        draw();
    }
    program->use(false);
}

void kvn_keystone2element_softedge::draw_output() {
    draw_multiplied([this] { kvn_keystone2element::draw_output(); });
}

void kvn_keystone2element_softedge::draw_grid_fill() {
    const gl_capability_guard multisample(GL_MULTISAMPLE, true);
    draw_multiplied([this] { kvn_keystone2element::draw_grid_fill(); });
}

GLuint kvn_keystone2element_softedge::get_content_texture() { return keystone_kind_content_texture(*this); }

kvn_wptr<kvn_keystone2element> kvn_keystone2element_softedge::duplicate() {
    return keystone_kind_duplicate(*this, editor_link(), xml_name, last_load_mode());
}

void kvn_keystone2element_softedge::draw_geometry_panel() {
    kvn_keystone2element::draw_geometry_panel();
    ImGui::PushItemWidth(75.0f * get_dpi_scale());
    // ImGui hides everything from "##" on but includes it in the widget's ID, so two rows whose
    // translations coincide still have different IDs.
    const std::string gamma = (translate("Gamma") + "##153").utf8_string();
    const std::string noise = (translate("Noise") + "##154").utf8_string();
    const std::string red = (translate("Red Gain") + "##155").utf8_string();
    const std::string green = (translate("Green Gain") + "##156").utf8_string();
    const std::string blue = (translate("Blue Gain") + "##157").utf8_string();
    // AlwaysClamp applies the range to values typed in by keyboard too, not only to dragging, so
    // the panel keeps the same limits as read_parameters.
    kvn_imgui_drag_float(gamma.c_str(), &soft_gamma_bw, 0.1f, gamma_min, gamma_max, "%.2f",
                         ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(noise.c_str(), &soft_intensity_noise, 0.01f, noise_min, noise_max, "%.3f",
                         ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(red.c_str(), &red_shift, 0.001f, gain_min, gain_max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(green.c_str(), &green_shift, 0.001f, gain_min, gain_max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(blue.c_str(), &blue_shift, 0.001f, gain_min, gain_max, "%.3f", ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopItemWidth();
}

void kvn_keystone2element_softedge::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2element_softedge::store_xml: no parent node");
    // The element stays owned here until LinkEndChild takes it over at the end, so an exception
    // while writing frees it and leaves the parent unchanged.
    auto element = std::make_unique<TiXmlElement>(xml_name);
    TiXmlElement* written = element.get();
    xml_put_float(written, {"soft_gamma_bw", &soft_gamma_bw});
    xml_put_float(written, {"soft_intensity_noise", &soft_intensity_noise});
    xml_put_float(written, {"red_shift", &red_shift});
    xml_put_float(written, {"green_shift", &green_shift});
    xml_put_float(written, {"blue_shift", &blue_shift});
    if (vertical) xml_put_bool(written, {"softedge_vertical", &vertical});
    kvn_keystone2element::store_xml(written);
    parent->LinkEndChild(element.release());
}

void kvn_keystone2element_softedge::read_parameters(const TiXmlElement& element) {
    keystone_kind_read_clamped(element, "soft_gamma_bw", soft_gamma_bw, gamma_min, gamma_max);
    keystone_kind_read_clamped(element, "soft_intensity_noise", soft_intensity_noise, noise_min, noise_max);
    keystone_kind_read_clamped(element, "red_shift", red_shift, gain_min, gain_max);
    keystone_kind_read_clamped(element, "green_shift", green_shift, gain_min, gain_max);
    keystone_kind_read_clamped(element, "blue_shift", blue_shift, gain_min, gain_max);
    // A strip that isn't vertical is stored without the attribute, so absence has to mean false.
    // Without this reset, loading such a strip into a vertical one would leave it vertical.
    vertical = false;
    auto* readable = const_cast<TiXmlElement*>(&element);  // the readers only read
    xml_get_bool(readable, {"softedge_vertical", &vertical});
}

void kvn_keystone2element_softedge::apply_stored_type(const TiXmlElement& element) {
    int stored_type = 0;
    // Files in the current layout carry the type on the nested base element, not on this one, so
    // they leave here with the loaded grid untouched.
    if (!softedge_parse_type(element.Attribute("type"), stored_type)) return;
    if (stored_type == 5) texture_rect = rect4{0.0f, 0.0f, 1.0f, 1.0f};
    // Mirroring is expressed by swapping the left and right sides, so the texture's x runs from 1
    // down to 0 across the strip.
    if (stored_type == 6) texture_rect = rect4{1.0f, 0.0f, 0.0f, 1.0f};
    // texture_rect has to be set before the grid is rebuilt. Any numeric type leads here, not only
    // 5 and 6.
    rebuild_pivot_grid(true);
    mark_mesh_dirty();
}

void kvn_keystone2element_softedge::load_xml(const TiXmlElement* element, std::int32_t mode) {
    try {
        if (!element) throw std::runtime_error("Null pointer");
        read_parameters(*element);
        // The nested base element tells the two layouts apart. Without it, the base attributes and
        // pivots are read from this element itself.
        if (const TiXmlElement* base = element->FirstChildElement("Keystone2Element")) {
            kvn_keystone2element::load_xml(base, mode);
        } else {
            KVN_INFO(
                "M013: Warning: keystone file was stored with a lower software version(V5 and lower), import "
                "softedge");
            kvn_keystone2element::load_xml(element, mode);
        }
        // Must follow the base load, whose recompute_rects overwrites texture_rect. The base load
        // catches its own exceptions, so this step runs even after that load has failed.
        apply_stored_type(*element);
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(softedge_load_failure);
    }
}
