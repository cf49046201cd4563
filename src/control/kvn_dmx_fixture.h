// kvn_dmx_fixture: how a matrix of pixels maps onto DMX channels. The
// fixture has one sub-fixture per pixel, in row order, and every sub-fixture
// an ordered list of channels; a channel's value type says which colour
// component it carries (1 red, 2 green, 3 blue, 4 white, 5 the average of
// red, green and blue; any other value carries none). The DMX pixel grabber
// keeps one, stores it inside its keystone element and sends its grabbed
// pixels through it every frame; the grabber's dialog saves and loads it as
// a file of its own (*.kvn_dmx_fixture).
//
// XML: one element KVN_DMX_Fixture with the fields as attributes, holding
// one KVN_DMX_SubFixture per sub-fixture, each holding one
// KVN_DMX_FixtureChannel per channel. The matrix size attributes are spelled
// Matrix_XSiyze and Matrix_YSiyze. Numbers are decimal, flags 0 or 1 (any
// non-zero number reads as true); a missing text reads as empty and a
// missing number as 0. Texts are the system's narrow encoding (UTF-8).
//
// A fixture file holds only that element, without an XML declaration. It is
// written beside its target and renamed over it; a file that is too large,
// nests too deep, does not parse or holds no fixture element is refused with
// a coded message and changes nothing.
//
// GUI thread (the grabber's frame step and its dialog); a plain value.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;
class kvn_dmx_channel_writer;

class kvn_dmx_fixture {
public:
    // Value types of a channel.
    static constexpr int value_none = 0;
    static constexpr int value_red = 1;
    static constexpr int value_green = 2;
    static constexpr int value_blue = 3;
    static constexpr int value_white = 4;
    static constexpr int value_rgb_sum = 5;

    // The largest fixture file that is read.
    static constexpr std::uintmax_t max_file_bytes = 64u * 1024u * 1024u;

    struct channel {
        std::string name;
        int value_type = value_none;
        int default_value = 0;
        int highlight_value = 0;
        int deflection_value = 0;
        bool is_16bit = false;
        int low_byte = 0;
        int fixture_type = 0;
        std::string range_name;
        int range_start = 0;
        int range_end = 0;
        bool use_for_auto_menus = false;
        bool centre = false;

        bool operator==(const channel&) const = default;
    };

    struct sub_fixture {
        std::string name;
        std::vector<channel> channels;

        bool operator==(const sub_fixture&) const = default;
    };

    // Empty texts, zero numbers, no sub-fixtures.
    kvn_dmx_fixture() = default;

    std::string name;
    std::string manufacturer;
    std::string homepage;
    std::string short_name;
    std::string comment;
    int id_code = 0;
    int weight = 0;
    int power = 0;
    int matrix_width = 0;   // sub-fixtures per row
    int matrix_height = 0;  // rows
    int matrix_dmx_start = 0;
    std::vector<sub_fixture> sub_fixtures;

    bool operator==(const kvn_dmx_fixture&) const = default;

    // Appends one KVN_DMX_Fixture element to parent.
    void write_xml(TiXmlNode& parent) const;
    // Replaces every field and the sub-fixtures with those of a
    // KVN_DMX_Fixture element.
    void read_xml(const TiXmlElement& element);

    // Writes a file holding only the fixture element. False, reported
    // (IO041), when it cannot be written; an existing file then stays.
    bool save_file(const std::filesystem::path& path) const;
    // Reads a fixture file. False, reported (IO040), when the file cannot be
    // read, is too large, is not XML or has no top-level KVN_DMX_Fixture; the
    // fixture then stays as it was.
    bool load_file(const std::filesystem::path& path);

    // Sends a row of pixels (4 bytes each: red, green, blue, unused) through
    // the sub-fixtures: pixel k drives sub-fixture k, whose channels take the
    // channel indexes one after another from first_channel on (channels that
    // carry no colour keep their index but send nothing), all in DMX
    // universe index 0. A channel named "rgbw" sends red, green, blue or the
    // white value (t_rgbw) for value types 1 to 4; any other name sends red,
    // green, blue for 1 to 3 and the average of the three for 5. Stops after
    // the last sub-fixture or the last whole pixel.
    void send_pixels(kvn_dmx_channel_writer& writer, const std::uint8_t* pixels, std::size_t byte_count,
                     int first_channel) const;

    // The level a channel sends for a colour; negative when it sends none.
    static int channel_value(const channel& channel, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
};
