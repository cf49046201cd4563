/*
 * Turns the grabbed RGBA pixels of each frame into channel bytes and queues them as Art-Net
 * output. before_draw_and_render drives this: grab_frame delivers colour-corrected bytes,
 * send_pixels has them converted by the patch or, without one, by the output type, and hands the
 * result to the DMX output. The patch is held twice, as an XML copy that store_xml writes back and
 * as the section map that the conversion walks. Sections are checked against the grab size when
 * they are read, so the size must be set before the patch.
 */
#include "keystone/grabbers/kvn_keystone2grabber_artnet.h"

#include <imgui.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "control/kvn_rgbw.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_document_reader.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "keystone/grabbers/kvn_keystone_dmx_output.h"
#include "keystone/kvn_keystone_editor_link.h"
#include "startup/kvn_name_tables.h"

namespace {

// The largest patch file read.
constexpr std::size_t max_patch_file_bytes = std::size_t{16} << 20;

constexpr const char* artnet_load_failure = "LS002: Cannot load keystone element. Possibly corrupted file.";
constexpr const char* artnet_old_version =
    "M013: Warning: keystone file was stored with a lower software version(V5 and lower), import Art-Net Grabber";
constexpr const char* artnet_pixel_function_failure =
    "kvn_keystone2grabber_dmx::before_draw_and_render::px.pixelfunction produced an error";
constexpr int artnet_default_grab_side = 16;

std::string artnet_label(const char* text, int id) {
    return (translate(text) + wxString::Format("##%d", id)).utf8_string();
}

void artnet_patch_error(const std::string& reason) { KVN_ERROR("patch_readfile:" + reason); }

// The attribute as an int; false when missing or not a number.
bool artnet_attribute(const TiXmlElement& element, const char* name, int& value) {
    // TinyXML leaves value untouched on failure, so callers preset it with the default they want
    // to keep.
    return element.QueryIntAttribute(name, &value) == TIXML_SUCCESS;
}

}  // namespace

kvn_keystone2grabber_artnet::kvn_keystone2grabber_artnet(kvn_keystone_editor_link& editor)
    : kvn_keystone2grabber(editor, type_artnet_grabber) {
    keystone_element_name = translate("Art-Net Grabber");
}

kvn_keystone2grabber_artnet::~kvn_keystone2grabber_artnet() {
    patch_node.reset();
    colour_matrix.resize_buffer(0);
    // The qualified call goes straight to the grabber's size, past the colour matrix, whose buffer
    // was emptied just above.
    kvn_keystone2grabber::set_grab_size(0, 0);
    patch_sections.clear();
}

bool kvn_keystone2grabber_artnet::setup_new() {
    dmx_offset = 0;
    artnet_universe_start_value = 0;
    artnet_output_type = output_rgb;
    // Goes through the override, so the colour matrix's buffer is sized along with the grabber.
    set_grab_size(artnet_default_grab_side, artnet_default_grab_side);
    keystone_element_name = translate("Art-Net Grabber");
    return true;
}

void kvn_keystone2grabber_artnet::set_grab_size(int width, int height) {
    set_grab_size_with_matrix(colour_matrix, width, height);
}

bool kvn_keystone2grabber_artnet::bind_grab_texture() {
    // Binds whatever name the preview has and reports true in any case, so draw() always fills the
    // grid.
    glBindTexture(GL_TEXTURE_2D, grab_preview_texture);
    return true;
}

// ---- the per-frame step ------------------------------------------------------------------

void kvn_keystone2grabber_artnet::before_draw_and_render() {
    // Replaces the base step, which only grabs; grab_frame does that grab itself. An empty buffer
    // means a grab size with a 0, and nothing is sent.
    const std::vector<std::uint8_t> buffer = grab_frame(colour_matrix);
    if (!buffer.empty()) send_pixels(static_cast<int>(buffer.size()), buffer.data());
}

void kvn_keystone2grabber_artnet::send_pixels(int n, const std::uint8_t* pixels) {
    const std::vector<std::uint8_t> output = convert_pixels(n, pixels);
    if (output.empty()) return;
    // Without a DMX output the converted bytes are dropped; the conversion and the preview have
    // run all the same.
    if (kvn_keystone_dmx_output* dmx = editor_link().dmx_output())
        dmx->queue_artnet_output(artnet_universe_start_value, dmx_offset, output);
}

std::vector<std::uint8_t> kvn_keystone2grabber_artnet::convert_pixels(int n, const std::uint8_t* pixels) {
    if (n <= 0 || !pixels) return {};
    if (!patch_sections.empty()) {
        std::vector<std::uint8_t> output = convert_by_patch(n, pixels);
        // convert_by_patch empties the section map when it fails. Testing the map again tells a
        // failure from a valid result, and the same frame then falls through to the output type,
        // as do later ones.
        if (!patch_sections.empty()) return output;
    }
    return convert_by_type(n, pixels);
}

std::vector<std::uint8_t> kvn_keystone2grabber_artnet::convert_by_patch(int n, const std::uint8_t* pixels) {
    // Channels that no section writes stay 0.
    std::vector<std::uint8_t> output(static_cast<std::size_t>(std::max(0, patch_output_size)), 0);
    for (const auto& [key, section] : patch_sections) {
        // The offsets come from the patch file and n from the current grab size, so they are
        // compared in each frame. An input offset of 1020 fits the 1024 bytes of a 16 x 16 grab,
        // but after a change to 8 x 8 only 256 bytes are left.
        const bool valid = section.input_offset >= 0 && section.input_offset + section.input_length <= n &&
                           section.output_offset >= 0 &&
                           section.output_offset + section.output_length <= patch_output_size;
        if (!valid) {
            // Clearing destroys the entry that section refers to, so the loop must be left at
            // once. patch_node stays, and store_xml still writes the patch.
            patch_sections.clear();
            return {};
        }
        const int written =
            section.convert(pixels + section.input_offset, section.input_length, output.data() + section.output_offset);
        // The converters return the number of bytes written and 0 when they refuse their input, so
        // any mismatch means that the section was not converted as planned.
        if (written != section.output_length) {
            KVN_ERROR(artnet_pixel_function_failure);
            patch_sections.clear();
            return {};
        }
    }
    return output;
}

std::vector<std::uint8_t> kvn_keystone2grabber_artnet::convert_by_type(int n, const std::uint8_t* pixels) const {
    std::vector<std::uint8_t> output;
    // Whole pixels only; up to three trailing bytes are ignored. A 16 x 16 grab gives 768 bytes as
    // RGB, 1024 as RGBW and 256 as one byte per pixel.
    const int count = n / 4;
    for (int pixel = 0; pixel < count; ++pixel) {
        const std::uint8_t* rgba = pixels + static_cast<std::ptrdiff_t>(pixel) * 4;
        switch (artnet_output_type) {
            case output_rgb: output.insert(output.end(), rgba, rgba + 3); break;
            case output_rgbw: {
                const t_rgbw colour = t_rgbw::from_rgb(rgba[0], rgba[1], rgba[2]);
                output.insert(output.end(),
                              {static_cast<std::uint8_t>(colour.red), static_cast<std::uint8_t>(colour.green),
                               static_cast<std::uint8_t>(colour.blue), static_cast<std::uint8_t>(colour.white)});
                break;
            }
            // The mean of the three channels, added up as int so that the sum cannot wrap: 255, 0,
            // 0 gives 85.
            case output_rgb_sum: output.push_back(static_cast<std::uint8_t>((rgba[0] + rgba[1] + rgba[2]) / 3)); break;
            // An unknown type yields no bytes at all, and send_pixels then queues nothing.
            default: return {};
        }
    }
    return output;
}

int kvn_keystone2grabber_artnet::pixel_rgba_to_rgbw(const std::uint8_t* input, int input_length, std::uint8_t* output) {
    // Takes exactly one RGBA pixel. The 0 returned otherwise makes convert_by_patch give up the
    // patch.
    if (input_length != 4 || !input || !output) return 0;
    // Alpha is not used; the fourth output byte is the white share computed from the three
    // colours.
    const t_rgbw colour = t_rgbw::from_rgb(input[0], input[1], input[2]);
    output[0] = static_cast<std::uint8_t>(colour.red);
    output[1] = static_cast<std::uint8_t>(colour.green);
    output[2] = static_cast<std::uint8_t>(colour.blue);
    output[3] = static_cast<std::uint8_t>(colour.white);
    return 4;
}

int kvn_keystone2grabber_artnet::pixel_rgba_to_rgb(const std::uint8_t* input, int input_length, std::uint8_t* output) {
    if (input_length != 4 || !input || !output) return 0;
    std::copy(input, input + 3, output);
    return 3;
}

// ---- the patch ----------------------------------------------------------------------------

void kvn_keystone2grabber_artnet::set_patch(const TiXmlElement& patch) {
    // Clone makes a deep copy that the caller owns. It is needed because patch_readfile passes an
    // element of a local document that is gone when it returns.
    patch_node.reset(static_cast<TiXmlElement*>(patch.Clone()));
    read_patch_sections();
}

void kvn_keystone2grabber_artnet::patch_readfile(const wxString& file_name) {
    if (file_name.empty()) return;
    TiXmlDocument document;
    if (const std::string why =
            kvn_xml_document_reader::load_file(file_name.utf8_string(), max_patch_file_bytes, document);
        !why.empty()) {
        // The old patch is still in use after a failed read; it is dropped only once the new file
        // has been loaded.
        artnet_patch_error("cannot read file: " + why);
        return;
    }
    patch_node.reset();
    patch_sections.clear();
    patch_output_size = 0;
    const TiXmlElement* patch = document.FirstChildElement(patch_name);
    // The patch may be the document's top element or a direct child of it. With neither, the
    // grabber is left without a patch.
    if (!patch && document.RootElement()) patch = document.RootElement()->FirstChildElement(patch_name);
    if (patch) set_patch(*patch);
}

void kvn_keystone2grabber_artnet::read_patch_sections() {
    if (!patch_node) return;
    // Cleared first, so a section that is refused leaves the map empty and the output type in
    // charge.
    patch_sections.clear();
    patch_output_size = 0;
    const TiXmlElement* section = patch_node->FirstChildElement("Section");
    if (!section) {
        artnet_patch_error("no section found");
        return;
    }
    // Only the first section is read; further ones are ignored.
    read_patch_section(*section);
}

bool kvn_keystone2grabber_artnet::read_patch_section(const TiXmlElement& section) {
    const auto [width, height] = get_grab_size();
    int size_x = 0;
    int size_y = 0;
    artnet_attribute(section, "SizeX", size_x);
    artnet_attribute(section, "SizeY", size_y);
    // The pixel offsets belong to a grid of this size, so the patch is refused rather than scaled.
    // A missing SizeX or SizeY counts as 0.
    if (size_y != height) {
        artnet_patch_error("Pixel height must be " + std::to_string(size_y) + " / Current grabber size is " +
                           std::to_string(height));
        return false;
    }
    if (size_x != width) {
        artnet_patch_error("Pixel width must be " + std::to_string(size_x) + " / Current grabber size is " +
                           std::to_string(width));
        return false;
    }
    const char* in_format = section.Attribute("InFormat");
    if (!in_format || std::string(in_format) != "RGBA") {
        artnet_patch_error("input format must be RGBA");
        return false;
    }
    const char* out_format = section.Attribute("OutFormat");
    const std::string out = out_format ? out_format : "";
    if (out != "RGBW" && out != "RGB") {
        artnet_patch_error("output format must be RGBW");
        return false;
    }
    // The converter and output_length must agree, 4 bytes for RGBW and 3 for RGB, because
    // convert_by_patch compares the count returned with this length.
    const pixel_function convert =
        out == "RGBW" ? pixel_function(pixel_rgba_to_rgbw) : pixel_function(pixel_rgba_to_rgb);
    const std::int32_t output_length = out == "RGBW" ? 4 : 3;

    // Built in locals and moved into the members at the end, so an early return changes neither of
    // them.
    std::map<std::int32_t, patch_section> sections;
    std::int32_t output_size = 0;
    int k = 1;
    for (const TiXmlElement* pixel = section.FirstChildElement("Pixel"); pixel;
         pixel = pixel->NextSiblingElement("Pixel")) {
        int x = 0;
        int y = 0;
        int input_offset = 0;
        int output_offset = 0;
        // Names the first missing attribute in the order X, Y, InputOffset, OutputOffset. Such a
        // pixel is skipped and the rest of the section is still read.
        const char* missing = !artnet_attribute(*pixel, "X", x)                          ? "missing x value"
                              : !artnet_attribute(*pixel, "Y", y)                        ? "missing y value"
                              : !artnet_attribute(*pixel, "InputOffset", input_offset)   ? "missing InputOffset value"
                              : !artnet_attribute(*pixel, "OutputOffset", output_offset) ? "missing OutputOffset value"
                                                                                         : nullptr;
        if (missing) {
            KVN_INFO("pixel " + std::to_string(k) + missing);
            continue;
        }
        // An offset outside the output universes would make the output
        // buffer as large as the file says.
        if (output_offset < 0 || output_offset > max_patch_output - output_length) {
            KVN_INFO("pixel " + std::to_string(k) + "output offset out of range");
            continue;
        }
        // Row by row: with size_x 16, the pixel at x 3, y 2 gets key 35. A second pixel at the
        // same place replaces the first.
        const std::int64_t key = static_cast<std::int64_t>(y) * size_x + x;
        sections[static_cast<std::int32_t>(key)] = {input_offset, output_offset, 4, output_length, convert};
        // The buffer must reach the end of the furthest pixel: offset 8 with 4 bytes needs 12. The
        // range check above bounds the sum by max_patch_output.
        output_size = std::max(output_size, output_offset + output_length);
        ++k;
    }
    patch_sections = std::move(sections);
    patch_output_size = output_size;
    return true;
}

// ---- XML ----------------------------------------------------------------------------------

void kvn_keystone2grabber_artnet::store_xml(TiXmlNode* parent) {
    if (!parent) throw std::invalid_argument("kvn_keystone2grabber_artnet::store_xml: no parent node");
    // Owned here until LinkEndChild takes it over at the end, so an exception in between does not
    // leak the element.
    auto element = std::make_unique<TiXmlElement>(xml_name);
    TiXmlElement* written = element.get();
    const auto [width, height] = get_grab_size();
    // The calls nest because each returns the element for the next; the innermost, dmx_offset, is
    // written first.
    xml_put_int(xml_put_int(xml_put_int(xml_put_int(xml_put_int(written, {"dmx_offset", &dmx_offset}),
                                                    {"artnet_universe_start_value", &artnet_universe_start_value}),
                                        {"artnet_output_type", &artnet_output_type}),
                            {"size_x", &width}),
                {"size_y", &height});
    colour_matrix.store_xml(written);
    kvn_keystone2element::store_xml(written);
    // InsertEndChild adds a copy, so patch_node remains owned by the grabber and can be stored
    // again.
    if (patch_node) written->InsertEndChild(*patch_node);
    parent->LinkEndChild(element.release());
}

void kvn_keystone2grabber_artnet::read_load_attributes(const TiXmlElement& element) {
    // A missing attribute leaves its field at the present value.
    artnet_attribute(element, "dmx_offset", dmx_offset);
    artnet_attribute(element, "artnet_universe_start_value", artnet_universe_start_value);
    artnet_attribute(element, "artnet_output_type", artnet_output_type);
}

void kvn_keystone2grabber_artnet::load_xml(const TiXmlElement* element, std::int32_t mode) {
    // Failures are reported and do not reach the caller; whatever was loaded before the failure
    // stays.
    try {
        if (!element) throw std::runtime_error("Null pointer");
        read_load_attributes(*element);
        if (const TiXmlElement* base = element->FirstChildElement("Keystone2Element")) {
            kvn_keystone2element::load_xml(base, mode);
        } else {
            KVN_INFO(artnet_old_version);
            // Without the child element, the base state is read from the grabber's own element
            // instead.
            kvn_keystone2element::load_xml(element, mode);
        }
        if (const TiXmlElement* matrix = element->FirstChildElement("ColorMatrixControl"))
            colour_matrix.load_xml(matrix, mode);
        int width = 0;
        int height = 0;
        artnet_attribute(*element, "size_x", width);
        artnet_attribute(*element, "size_y", height);
        // Checked before the size is used, since the grab and matrix buffers grow with it. Missing
        // sizes read as 0, which passes and leaves the grabber idle.
        if (width < 0 || height < 0 || width > max_grab_side || height > max_grab_side)
            throw std::runtime_error(artnet_load_failure);
        set_grab_size(width, height);
        // Must follow set_grab_size: read_patch_section refuses a patch whose size differs from
        // the current one.
        if (const TiXmlElement* patch = element->FirstChildElement(patch_name)) set_patch(*patch);
    } catch (const std::exception& error) {
        KVN_ERROR(wxString::FromUTF8(error.what()));
    } catch (...) {
        KVN_ERROR(artnet_load_failure);
    }
}

// ---- the panel ----------------------------------------------------------------------------

void kvn_keystone2grabber_artnet::draw_geometry_panel() {
    kvn_keystone2grabber::draw_geometry_panel();
    ImGui::PushItemWidth(panel_item_width());
    const auto [render_width, render_height] = editor_link().render_size();
    // These are copies, so edits take effect only through set_grab_size below, which also resizes
    // the colour matrix.
    auto [width, height] = get_grab_size();
    bool resized = kvn_imgui_drag_int(artnet_label("Grab Size X", 1811).c_str(), &width, 1.0f, 1,
                                      std::max(1, render_width), "%d", 0);
    // Joined with |= so that this field is drawn even when the first one has just changed.
    resized |= kvn_imgui_drag_int(artnet_label("Grab Size Y", 1812).c_str(), &height, 1.0f, 1,
                                  std::max(1, render_height), "%d", 0);
    if (resized) set_grab_size(width, height);
    const std::string current = artnet_output_type_names[artnet_output_type].utf8_string();
    if (ImGui::BeginCombo(artnet_label("Type", 1813).c_str(), current.c_str())) {
        for (std::size_t index = 0; index < artnet_output_type_names.size(); ++index) {
            const std::string entry = artnet_output_type_names[static_cast<int>(index)].utf8_string();
            if (ImGui::Selectable(entry.c_str(), static_cast<int>(index) == artnet_output_type))
                artnet_output_type = static_cast<std::int32_t>(index);
        }
        // ImGui wants EndCombo only after a BeginCombo that returned true.
        ImGui::EndCombo();
    }
    // At speed 0.01 it takes a drag of about 100 pixels to move on by one universe.
    kvn_imgui_drag_int(artnet_label("Universe", 1814).c_str(), &artnet_universe_start_value, 0.01f, 0, max_universe,
                       "%d", ImGuiSliderFlags_AlwaysClamp);
    kvn_imgui_drag_int(artnet_label("DMX Offset", 1815).c_str(), &dmx_offset, 1.0f, 0, max_dmx_offset, "%d",
                       ImGuiSliderFlags_AlwaysClamp);
    ImGui::Checkbox(artnet_label("Show Color Matrix Control", 1816).c_str(), &show_colour_matrix);
    // The checkbox and the window's close button share this flag, so closing the window also
    // clears the box.
    if (show_colour_matrix) draw_colour_matrix_window();
    ImGui::PopItemWidth();
    draw_delete_button();
}

void kvn_keystone2grabber_artnet::draw_colour_matrix_window() {
    ImGui::SetNextWindowSizeConstraints(ImVec2(320.0f, 140.0f), ImVec2(1280.0f, 560.0f));
    ImGui::SetNextWindowSize(ImVec2(320.0f, 140.0f), ImGuiCond_Appearing);
    if (ImGui::Begin(translate("Art-Net Color Matrix Control").utf8_string().c_str(), &show_colour_matrix))
        colour_matrix.draw_curve_editor("##Art-Net color matrix");
    // Unlike EndCombo, End is required even when Begin returned false for a collapsed window.
    ImGui::End();
}
