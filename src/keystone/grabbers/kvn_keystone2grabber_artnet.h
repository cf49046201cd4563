// kvn_keystone2grabber_artnet: the Art-Net grabber (type 5). Every frame it
// reads its rectangle of the mapped output at its grab size, runs the pixels
// through its colour matrix (curves and damping), shows the result on the
// element and queues it for Art-Net from universe artnet_universe_start_value,
// channel dmx_offset on, running on into the following universes; the DMX
// receiver sends it in the same frame.
//
// Without a patch each pixel, in grab order (rows from the bottom, left to
// right), becomes 3 channels R, G, B ("RGB"), 4 channels R, G, B, W
// ("RGBW") or 1 channel, the whole mean of R, G and B ("RGB SUM"). A patch
// (element "Kovanta_ARTNETPatch", stored inside the grabber or read from a
// patch file) places every pixel at an output offset of its own; it must be
// made for the grab size, and a pixel that no longer fits drops the whole
// patch (the output type takes over).
//
// Stored as "Keystone2Grabber_ARTNET": the attributes "dmx_offset",
// "artnet_universe_start_value", "artnet_output_type", "size_x", "size_y",
// then the children "ColorMatrixControl", "Keystone2Element" and, with a
// patch, "Kovanta_ARTNETPatch". Files of version 5 and lower keep the base
// in the grabber's own element (M013 is logged).
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <tinyxml.h>

#include "keystone/grabbers/kvn_keystone2grabber.h"
#include "widgetkinds/kvn_colormatrix_control.h"

class kvn_keystone2grabber_artnet : public kvn_keystone2grabber {
public:
    static constexpr const char* xml_name = "Keystone2Grabber_ARTNET";
    static constexpr const char* patch_name = "Kovanta_ARTNETPatch";

    // Output types.
    static constexpr std::int32_t output_rgb = 0;
    static constexpr std::int32_t output_rgbw = 1;
    static constexpr std::int32_t output_rgb_sum = 2;

    // Edit ranges.
    static constexpr int max_universe = 256;
    static constexpr int max_dmx_offset = 512;
    // The largest grab side a file may ask for.
    static constexpr int max_grab_side = 4096;
    // A patched output ends within this many bytes (256 universes).
    static constexpr int max_patch_output = 256 * 512;

    // Converts 4 input bytes (R, G, B, A) into the output; returns the count
    // written, 0 without input of length 4 or without pointers.
    using pixel_function = std::function<int(const std::uint8_t* input, int input_length, std::uint8_t* output)>;
    static int pixel_rgba_to_rgbw(const std::uint8_t* input, int input_length, std::uint8_t* output);
    static int pixel_rgba_to_rgb(const std::uint8_t* input, int input_length, std::uint8_t* output);

    struct patch_section {
        std::int32_t input_offset = 0;
        std::int32_t output_offset = 0;
        std::int32_t input_length = 4;
        std::int32_t output_length = 0;
        pixel_function convert;
    };

    explicit kvn_keystone2grabber_artnet(kvn_keystone_editor_link& editor);
    ~kvn_keystone2grabber_artnet() override;

    // Universe 0, offset 0, RGB, 16 x 16 pixels; true.
    bool setup_new() override;
    // Resizes the colour matrix's buffer, then the grab size.
    void set_grab_size(int width, int height) override;
    bool bind_grab_texture() override;

    // Grab, colour matrix, preview, send.
    void before_draw_and_render() override;
    // The output bytes of n bytes of RGBA pixels (by the patch or by the
    // output type); an invalid patch section drops the patch.
    std::vector<std::uint8_t> convert_pixels(int n, const std::uint8_t* pixels);
    // Converts and queues the pixels for Art-Net.
    void send_pixels(int n, const std::uint8_t* pixels);

    // Builds patch_sections from patch_node ("patch_readfile:" messages).
    void read_patch_sections();
    // Reads a patch file: its first "Kovanta_ARTNETPatch" element becomes
    // the patch.
    void patch_readfile(const wxString& file_name);
    // Takes a copy of the patch element and reads it.
    void set_patch(const TiXmlElement& patch);

    wxString get_type_label() const override { return "Grabber Art-Net"; }
    void draw_geometry_panel() override;
    void store_xml(TiXmlNode* parent) override;
    // Never throws: failures are reported, what was read is kept.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    std::int32_t dmx_offset = 0;
    std::int32_t artnet_universe_start_value = 0;
    std::int32_t artnet_output_type = output_rgb;
    kvn_colormatrix_control colour_matrix;
    bool show_colour_matrix = false;
    std::int32_t patch_output_size = 0;
    std::map<std::int32_t, patch_section> patch_sections;
    std::unique_ptr<TiXmlElement> patch_node;

private:
    std::vector<std::uint8_t> convert_by_patch(int n, const std::uint8_t* pixels);
    std::vector<std::uint8_t> convert_by_type(int n, const std::uint8_t* pixels) const;
    // The sections of one "Section" element; false after a message.
    bool read_patch_section(const TiXmlElement& section);
    void read_load_attributes(const TiXmlElement& element);
    void draw_colour_matrix_window();
};
