/*
 * Moves a fixture between memory, XML and files, and turns pixels into DMX levels. Loading runs
 * from a size-checked read through a precheck and the parser to read_xml, which replaces the
 * object as its last step. Saving builds the document with write_xml and puts it in place through
 * an atomic writer. send_pixels walks the sub-fixtures and their channels in stored order and asks
 * channel_value for each level.
 */
#include "control/kvn_dmx_fixture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>

#include "control/kvn_dmx_channel_writer.h"
#include "control/kvn_rgbw.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "platform/kvn_atomic_file_writer.h"

namespace {

// These names are shared by the writing and the reading code. Changing one means that files
// written earlier no longer load, or load without their sub-fixtures or channels.
constexpr const char* fixture_element = "KVN_DMX_Fixture";
constexpr const char* sub_fixture_element = "KVN_DMX_SubFixture";
constexpr const char* channel_element = "KVN_DMX_FixtureChannel";

std::string text_attribute(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    // TinyXML gives null for a missing attribute, and a std::string must not be built from null.
    return value ? std::string(value) : std::string();
}

int int_attribute(const TiXmlElement& element, const char* name) {
    int value = 0;
    // A missing attribute and a text that is not a number both end here as 0, so callers cannot
    // tell them from a stored 0.
    if (element.QueryIntAttribute(name, &value) != TIXML_SUCCESS) return 0;
    return value;
}

// A stored 2 or -1 reads as true and is written back as 1.
bool flag_attribute(const TiXmlElement& element, const char* name) { return int_attribute(element, name) != 0; }

void put_text(TiXmlElement& element, const char* name, const std::string& value) {
    element.SetAttribute(name, value.c_str());
}

void put_int(TiXmlElement& element, const char* name, int value) { element.SetAttribute(name, value); }

// The attribute names must match those in read_channel. A field added on one side only is lost
// when a fixture is saved and loaded again.
void write_channel(TiXmlElement& parent, const kvn_dmx_fixture::channel& channel) {
    TiXmlElement element(channel_element);
    put_text(element, "Name", channel.name);
    put_int(element, "ValueType", channel.value_type);
    put_int(element, "DefaultValue", channel.default_value);
    put_int(element, "HiliteValue", channel.highlight_value);
    put_int(element, "DeflectionValue", channel.deflection_value);
    put_int(element, "Is16Bit", channel.is_16bit ? 1 : 0);
    put_int(element, "LowByte", channel.low_byte);
    put_int(element, "FixtureType", channel.fixture_type);
    put_text(element, "RangeName", channel.range_name);
    put_int(element, "Start", channel.range_start);
    put_int(element, "End", channel.range_end);
    put_int(element, "UseForAutoMenus", channel.use_for_auto_menus ? 1 : 0);
    put_int(element, "Centre", channel.centre ? 1 : 0);
    parent.InsertEndChild(element);
}

kvn_dmx_fixture::channel read_channel(const TiXmlElement& element) {
    kvn_dmx_fixture::channel channel;
    channel.name = text_attribute(element, "Name");
    channel.value_type = int_attribute(element, "ValueType");
    channel.default_value = int_attribute(element, "DefaultValue");
    channel.highlight_value = int_attribute(element, "HiliteValue");
    channel.deflection_value = int_attribute(element, "DeflectionValue");
    channel.is_16bit = flag_attribute(element, "Is16Bit");
    channel.low_byte = int_attribute(element, "LowByte");
    channel.fixture_type = int_attribute(element, "FixtureType");
    channel.range_name = text_attribute(element, "RangeName");
    channel.range_start = int_attribute(element, "Start");
    channel.range_end = int_attribute(element, "End");
    channel.use_for_auto_menus = flag_attribute(element, "UseForAutoMenus");
    channel.centre = flag_attribute(element, "Centre");
    return channel;
}

kvn_dmx_fixture::sub_fixture read_sub_fixture(const TiXmlElement& element) {
    kvn_dmx_fixture::sub_fixture sub;
    sub.name = text_attribute(element, "Name");
    for (const TiXmlElement* child = element.FirstChildElement(channel_element); child;
         child = child->NextSiblingElement(channel_element)) {
        // Document order is kept because a channel's position decides which DMX index it takes in
        // send_pixels.
        sub.channels.push_back(read_channel(*child));
    }
    return sub;
}

void report_not_loaded(const std::string& why, const std::filesystem::path& path) {
    KVN_ERROR("IO040: Fixture file not loaded (" + why + "): " + path.string());
}

// The whole file when it exists and is not too large; otherwise reported.
bool read_fixture_bytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code error;
    // The overload with an error code does not throw for a missing file, so the failure can be
    // reported and answered with false.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        report_not_loaded(error.message(), path);
        return false;
    }
    // Checked before reading, so an oversized file is not pulled into memory. Exactly 67108864
    // bytes still passes.
    if (size > kvn_dmx_fixture::max_file_bytes) {
        report_not_loaded("larger than " + std::to_string(kvn_dmx_fixture::max_file_bytes) + " bytes", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open yields empty bytes and is caught here. Reaching the end of the file
    // is normal and is not tested as an error.
    if (!in.is_open() || in.bad()) {
        report_not_loaded("cannot be read", path);
        return false;
    }
    return true;
}

}  // namespace

void kvn_dmx_fixture::write_xml(TiXmlNode& parent) const {
    TiXmlElement element(fixture_element);
    put_text(element, "Name", name);
    put_text(element, "Manufacturer", manufacturer);
    put_text(element, "Homepage", homepage);
    put_text(element, "Shortname", short_name);
    put_text(element, "Comment", comment);
    put_int(element, "IdCode", id_code);
    put_int(element, "Weight", weight);
    put_int(element, "Power", power);
    put_int(element, "Matrix_XSiyze", matrix_width);
    put_int(element, "Matrix_YSiyze", matrix_height);
    put_int(element, "Matrix_DMX_Start", matrix_dmx_start);
    for (const sub_fixture& sub : sub_fixtures) {
        TiXmlElement sub_element(sub_fixture_element);
        put_text(sub_element, "Name", sub.name);
        for (const channel& each : sub.channels) write_channel(sub_element, each);
        // TinyXML inserts a copy, so the channels have to be written first; those added to
        // sub_element afterwards would not reach the document.
        element.InsertEndChild(sub_element);
    }
    parent.InsertEndChild(element);
}

void kvn_dmx_fixture::read_xml(const TiXmlElement& element) {
    // Built aside and taken over whole, so a failure part way leaves the
    // fixture as it was.
    kvn_dmx_fixture read;
    read.name = text_attribute(element, "Name");
    read.manufacturer = text_attribute(element, "Manufacturer");
    read.homepage = text_attribute(element, "Homepage");
    read.short_name = text_attribute(element, "Shortname");
    read.comment = text_attribute(element, "Comment");
    read.id_code = int_attribute(element, "IdCode");
    read.weight = int_attribute(element, "Weight");
    read.power = int_attribute(element, "Power");
    read.matrix_width = int_attribute(element, "Matrix_XSiyze");
    read.matrix_height = int_attribute(element, "Matrix_YSiyze");
    read.matrix_dmx_start = int_attribute(element, "Matrix_DMX_Start");
    for (const TiXmlElement* child = element.FirstChildElement(sub_fixture_element); child;
         child = child->NextSiblingElement(sub_fixture_element)) {
        read.sub_fixtures.push_back(read_sub_fixture(*child));
    }
    *this = std::move(read);
}

bool kvn_dmx_fixture::save_file(const std::filesystem::path& path) const {
    TiXmlDocument document;
    write_xml(document);
    kvn_atomic_file_writer writer(path);
    if (!writer.stream()) {
        KVN_ERROR("IO041: Fixture file not saved (cannot create it): " + path.string());
        return false;
    }
    document.Print(writer.stream(), 0);
    // Print returns no result, so the stream's error flag is the only sign of a failed write. It
    // is tested first, so that an incomplete file is never committed.
    if (std::ferror(writer.stream()) != 0 || !writer.commit()) {
        KVN_ERROR("IO041: Fixture file not saved (write failed): " + path.string());
        return false;
    }
    return true;
}

bool kvn_dmx_fixture::load_file(const std::filesystem::path& path) {
    std::string bytes;
    if (!read_fixture_bytes(path, bytes)) return false;
    // The parser must never see text that would exhaust the stack.
    if (const std::string refusal = kvn_xml_precheck::refusal(bytes, max_file_bytes); !refusal.empty()) {
        report_not_loaded(refusal, path);
        return false;
    }
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    // The parser records errors in the document instead of throwing them, so this has to be asked
    // before the content is used.
    if (document.Error()) {
        report_not_loaded(std::string("not readable XML: ") + document.ErrorDesc(), path);
        return false;
    }
    // Searching by name passes over other top-level nodes, such as an XML declaration or a
    // comment.
    const TiXmlElement* element = document.FirstChildElement(fixture_element);
    if (!element) {
        report_not_loaded("no KVN_DMX_Fixture element", path);
        return false;
    }
    // The one step that changes this object, reached after every check has passed.
    read_xml(*element);
    return true;
}

// -1 means that nothing is sent, which differs from 0, a real level that is sent.
int kvn_dmx_fixture::channel_value(const channel& channel, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    switch (channel.value_type) {
        case value_red: return red;
        case value_green: return green;
        case value_blue: return blue;
        // The name decides between types 4 and 5: white exists only for "rgbw" channels, the
        // average only for the others.
        case value_white: return channel.name == "rgbw" ? static_cast<int>(t_rgbw::white_value(red, green, blue)) : -1;
        case value_rgb_sum:
            if (channel.name == "rgbw") return -1;
            // The fraction is cut off: 255, 128 and 0 add up to 383, and 127.67 becomes 127.
            return static_cast<int>((static_cast<double>(red) + green + blue) / 3.0);
        default: return -1;
    }
}

// With three channels per sub-fixture and first_channel 10, pixel 0 drives indexes 10 to 12 and
// pixel 1 drives 13 to 15.
void kvn_dmx_fixture::send_pixels(kvn_dmx_channel_writer& writer, const std::uint8_t* pixels, std::size_t byte_count,
                                  int first_channel) const {
    if (!pixels) return;
    // Integer division drops an incomplete last pixel: 10 bytes hold 2 pixels.
    const std::size_t pixel_count = byte_count / 4;
    std::vector<std::uint8_t> rgb;
    try {
        rgb.resize(pixel_count * 3);
    } catch (const std::bad_alloc&) {
        KVN_INFO("IO013: No memory left to create osc packet");
        return;
    }
    for (std::size_t i = 0; i < pixel_count; ++i) {
        // Drops the fourth byte, so pixel 1 moves from bytes 4 to 6 to bytes 3 to 5.
        rgb[i * 3] = pixels[i * 4];
        rgb[i * 3 + 1] = pixels[i * 4 + 1];
        rgb[i * 3 + 2] = pixels[i * 4 + 2];
    }
    // Wide enough that no fixture runs it past the range of a channel index.
    long long channel_index = first_channel;
    // The smaller count keeps both the colours and the sub-fixtures within bounds.
    const std::size_t count = std::min(pixel_count, sub_fixtures.size());
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        const std::uint8_t* colour = &rgb[pixel * 3];
        for (const channel& each : sub_fixtures[pixel].channels) {
            // Tested before the cast below, which could not hold a larger index.
            if (channel_index > std::numeric_limits<int>::max()) return;
            if (const int value = channel_value(each, colour[0], colour[1], colour[2]); value >= 0) {
                // The result is not used: when the writer refuses an index, the loop goes on with
                // the next channel.
                writer.send_output_byte(0, static_cast<int>(channel_index), value);
            }
            // Counts even when nothing was sent, so a channel without colour does not shift those
            // after it.
            ++channel_index;
        }
    }
}
