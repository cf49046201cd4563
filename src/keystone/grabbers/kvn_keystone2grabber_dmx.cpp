/*
 * Turns a rectangle of the picture into channel values for one DMX fixture. The fixture's matrix
 * size decides the grab size, so load_xml and define_fixture both finish with apply_fixture_size
 * once they have taken a new fixture. Each frame before_draw_and_render passes the pixels from
 * grab_frame to the fixture together with dmx_start_value. The panel switches the colour matrix
 * window on and opens the fixture editor.
 */
#include "keystone/grabbers/kvn_keystone2grabber_dmx.h"

#include <imgui.h>
#include <tinyxml.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "keystone/grabbers/kvn_keystone_dmx_output.h"
#include "keystone/kvn_keystone_editor_link.h"

namespace {

constexpr const char* dmx_grabber_load_failure = "LS003: Cannot load keystone dmx grabber.Possibly corrupted file.";
constexpr const char* dmx_grabber_old_version =
    "M013: Warning: keystone file was stored with a lower software version(V5 and lower), import DMX grabber";

// ImGui shows only the text before "##" but hashes the whole string into the widget's ID: an
// untranslated "Define Fixture" with 1821 becomes "Define Fixture##1821".
std::string dmx_grabber_label(const char* text, int id) {
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

}  // namespace

kvn_keystone2grabber_dmx::kvn_keystone2grabber_dmx(kvn_keystone_editor_link& editor)
    : kvn_keystone2grabber(editor, type_dmx_grabber) {
    fixture.matrix_width = 1;
    fixture.matrix_height = 1;
    keystone_element_name = translate("DMX Grabber");
    set_grab_size(1, 1);
}

kvn_keystone2grabber_dmx::~kvn_keystone2grabber_dmx() {
    colour_matrix.resize_buffer(0);
    kvn_keystone2grabber::set_grab_size(0, 0);
}

void kvn_keystone2grabber_dmx::set_grab_size(int width, int height) {
    set_grab_size_with_matrix(colour_matrix, width, height);
}

bool kvn_keystone2grabber_dmx::bind_grab_texture() {
    glBindTexture(GL_TEXTURE_2D, grab_preview_texture);
    return true;
}

void kvn_keystone2grabber_dmx::before_draw_and_render() {
    // The grab runs before the output is looked up, so it goes on even with no DMX output; an
    // empty buffer ends the frame without touching the channels.
    const std::vector<std::uint8_t> buffer = grab_frame(colour_matrix);
    if (buffer.empty()) return;
    kvn_keystone_dmx_output* output = editor_link().dmx_output();
    kvn_dmx_channel_writer* writer = output ? output->channel_writer() : nullptr;
    if (writer) fixture.send_pixels(*writer, buffer.data(), buffer.size(), dmx_start_value);
}

bool kvn_keystone2grabber_dmx::apply_fixture_size() {
    // Sides of 0 and 4096 pass; -1 or 4097 is reported and the earlier grab size stays.
    if (fixture.matrix_width < 0 || fixture.matrix_height < 0 || fixture.matrix_width > max_grab_side ||
        fixture.matrix_height > max_grab_side) {
        KVN_ERROR(dmx_grabber_load_failure);
        return false;
    }
    set_grab_size(fixture.matrix_width, fixture.matrix_height);
    return true;
}

void kvn_keystone2grabber_dmx::define_fixture() {
    if (!fixture_editor_) return;
    kvn_dmx_fixture edited = fixture;
    std::int32_t start = dmx_start_value;
    if (!fixture_editor_(edited, start)) return;
    fixture = std::move(edited);
    dmx_start_value = start;
    apply_fixture_size();
}

// ---- XML ----------------------------------------------------------------------------------

void kvn_keystone2grabber_dmx::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2grabber_dmx::store_xml: no parent node");
    auto element = std::make_unique<TiXmlElement>(xml_name);
    TiXmlElement* written = element.get();
    xml_put_int(written, {"dmx_start_value", &dmx_start_value});
    fixture.write_xml(*written);
    colour_matrix.store_xml(written);
    // The qualified call writes the base part inside the new element; an unqualified one would
    // come back into this override without end.
    kvn_keystone2element::store_xml(written);
    // LinkEndChild takes over the pointer, so it is released only here; an exception before this
    // point still frees the element.
    parent->LinkEndChild(element.release());
}

void kvn_keystone2grabber_dmx::load_xml(const TiXmlElement* element, std::int32_t mode) {
    try {
        if (!element) throw std::runtime_error("Null pointer");
        // TinyXML leaves the variable alone when the attribute is missing or not a number, so the
        // current start value stays.
        element->QueryIntAttribute("dmx_start_value", &dmx_start_value);
        if (const TiXmlElement* base = element->FirstChildElement("Keystone2Element")) {
            kvn_keystone2element::load_xml(base, mode);
        } else {
            KVN_INFO(dmx_grabber_old_version);
            kvn_keystone2element::load_xml(element, mode);
        }
        if (const TiXmlElement* stored = element->FirstChildElement("KVN_DMX_Fixture")) {
            // Read into a fresh fixture, so an exception halfway leaves the current one whole.
            kvn_dmx_fixture read;
            read.read_xml(*stored);
            fixture = std::move(read);
        }
        if (const TiXmlElement* matrix = element->FirstChildElement("ColorMatrixControl"))
            colour_matrix.load_xml(matrix, mode);
        // Needs the new fixture's matrix size, so it follows the fixture; without a stored fixture
        // the current one sets the size.
        apply_fixture_size();
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(dmx_grabber_load_failure);
    }
}

// ---- the panel ----------------------------------------------------------------------------

void kvn_keystone2grabber_dmx::draw_geometry_panel() {
    kvn_keystone2grabber::draw_geometry_panel();
    if (ImGui::Button(dmx_grabber_label("Define Fixture", 1821).c_str())) define_fixture();
    ImGui::Checkbox(dmx_grabber_label("Show Color Matrix Control", 1822).c_str(), &show_colour_matrix);
    if (show_colour_matrix) draw_colour_matrix_window();
    draw_mode_selector();
    draw_delete_button();
}

void kvn_keystone2grabber_dmx::draw_colour_matrix_window() {
    ImGui::SetNextWindowSize(ImVec2(320.0f, 140.0f), ImGuiCond_Always);
    // The close button clears show_colour_matrix through the pointer, so the panel stops calling
    // this. Begin returns false while the window is collapsed, yet End must follow it either way.
    if (ImGui::Begin(translate("DMX Color Matrix Control").utf8_string().c_str(), &show_colour_matrix,
                     ImGuiWindowFlags_NoResize))
        colour_matrix.draw_curve_editor("##DMX color matrix");
    ImGui::End();
}
