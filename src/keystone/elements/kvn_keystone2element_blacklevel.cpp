/*
 * Draws an element that lifts the dark tones of the mapped output through a shader program of its
 * own, and edits, stores and loads the settings of that effect. The first live element acquires
 * the program and the last one releases it. For each draw the four settings go into the program's
 * uniforms, then the base class draws the warped mesh while the program is in use. Panel, XML and
 * uniforms work on the same four floats, and panel and loader share their limits.
 */
#include "keystone/elements/kvn_keystone2element_blacklevel.h"

#include <imgui.h>
#include <tinyxml.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/elements/kvn_keystone_kind_support.h"

namespace {

constexpr const char* blacklevel_program_name = "kvn_keystone2element_blacklevel::on_first_instance";
constexpr const char* blacklevel_load_failure = "LS002: Cannot load keystone element. Possibly corrupted file.";

}  // namespace

// A function-local static is built on the first call, so the program object exists before the
// first constructor acquires it and does not depend on the start-up order of other globals.
kvn_keystone_kind_program& kvn_keystone2element_blacklevel::blacklevel_program() {
    static kvn_keystone_kind_program program(blacklevel_program_name, vertex_file, fragment_file);
    return program;
}

kvn_keystone2element_blacklevel::kvn_keystone2element_blacklevel(kvn_keystone_editor_link& editor,
                                                                 const rect4& output_rect, const rect4& texture_rect,
                                                                 std::int32_t pivots_per_side, std::int32_t precision)
    : kvn_keystone2element(editor, output_rect, texture_rect, pivots_per_side, precision, type_blacklevel) {
    // The counting base is constructed before this body runs, so this element is already counted:
    // 1 means it is the first one alive.
    if (kvn_instancecounted<kvn_keystone2element_blacklevel>::live_count() == 1) blacklevel_program().acquire();
    keystone_element_name = translate("Black Level");
}

kvn_keystone2element_blacklevel::~kvn_keystone2element_blacklevel() {
    // The counting base is destroyed only after this body, so the count still includes this
    // element: 1 means the last one is going.
    if (kvn_instancecounted<kvn_keystone2element_blacklevel>::live_count() == 1) blacklevel_program().release();
}

wxString kvn_keystone2element_blacklevel::get_type_label() const { return "Black Level"; }

void kvn_keystone2element_blacklevel::draw_output() {
    kvn_glslproxy* program = blacklevel_program().ready();
    // Without its program the element would paint its content over the output.
    if (!program) return;
    // glUniform calls act on the program in use, so it has to be switched on before the values are
    // set.
    program->use(true);
    glUniform1f(program->get_uniform_location("opacity", true), opacity);
    glUniform1f(program->get_uniform_location("edge_smooth", true), edge_smooth);
    glUniform1f(program->get_uniform_location("saturation", true), saturation);
    glUniform1f(program->get_uniform_location("power", true), power);
    // Sampler uniforms take texture unit numbers, not texture names. Both units must have their
    // textures bound before the mesh is drawn.
    glUniform1i(program->get_uniform_location("KEYSTONE_RESULT_BEFORE_BLACKLEVEL", true), 0);
    glUniform1i(program->get_uniform_location("blacklevel_content", true), 1);
    kvn_keystone2element::draw_output();
    program->use(false);
}

GLuint kvn_keystone2element_blacklevel::get_content_texture() { return keystone_kind_content_texture(*this); }

kvn_wptr<kvn_keystone2element> kvn_keystone2element_blacklevel::duplicate() {
    return keystone_kind_duplicate(*this, editor_link(), xml_name, last_load_mode());
}

void kvn_keystone2element_blacklevel::draw_geometry_panel() {
    kvn_keystone2element::draw_geometry_panel();
    ImGui::Spacing();
    ImGui::PushItemWidth(75.0f * get_dpi_scale());
    // ImGui hides the part after ## but includes it in the widget's identity, so two rows stay
    // distinct even if their translations are equal. The strings are kept in locals because
    // c_str() must stay valid during the calls below.
    const std::string level = (translate("Level raising") + "##116").utf8_string();
    const std::string range = (translate("Upper Range") + "##117").utf8_string();
    const std::string gamma = (translate("Gamma") + "##118").utf8_string();
    const std::string border = (translate("Softborder") + "##119").utf8_string();
    // The labels do not follow the field names: "Upper Range" edits saturation, "Gamma" edits
    // power and "Softborder" edits edge_smooth. AlwaysClamp also holds typed values to the range,
    // not just dragged ones.
    kvn_imgui_drag_float(level.c_str(), &opacity, 0.01f, 0.0f, 1.0f, "%.4f", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(range.c_str(), &saturation, 0.01f, 0.0f, 1.0f, "%.4f", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(gamma.c_str(), &power, 0.01f, power_min, power_max, "%.4f", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_float(border.c_str(), &edge_smooth, 0.01f, 0.0f, edge_smooth_max, "%.4f",
                         ImGuiSliderFlags_AlwaysClamp);
    ImGui::PopItemWidth();
}

void kvn_keystone2element_blacklevel::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2element_blacklevel::store_xml: no parent node");
    // The unique_ptr owns the node until LinkEndChild() hands it to the parent, so an exception
    // from the base's store_xml() does not leak it.
    auto element = std::make_unique<TiXmlElement>(xml_name);
    TiXmlElement* written = element.get();
    xml_put_float(written, {"edge_smooth", &edge_smooth});
    xml_put_float(written, {"opacity", &opacity});
    xml_put_float(written, {"power", &power});
    xml_put_float(written, {"saturation", &saturation});
    kvn_keystone2element::store_xml(written);
    parent->LinkEndChild(element.release());
}

void kvn_keystone2element_blacklevel::load_xml(const TiXmlElement* element, std::int32_t mode) {
    try {
        // Thrown inside the try block, so a null element ends as a report like other failures and
        // the parameters keep their values.
        if (!element) throw std::runtime_error("Null pointer");
        keystone_kind_read_clamped(*element, "edge_smooth", edge_smooth, 0.0f, edge_smooth_max);
        keystone_kind_read_clamped(*element, "opacity", opacity, 0.0f, 1.0f);
        keystone_kind_read_clamped(*element, "power", power, power_min, power_max);
        keystone_kind_read_clamped(*element, "saturation", saturation, 0.0f, 1.0f);
        // The base data is read last: if it fails, the four parameters above are already in place.
        // Without that child the geometry stays as it was.
        if (const TiXmlElement* base = element->FirstChildElement("Keystone2Element"))
            kvn_keystone2element::load_xml(base, mode);
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(blacklevel_load_failure);
    }
}
