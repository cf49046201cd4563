// kvn_color: an RGBA colour of four floats, with its text form (four "%f"
// numbers separated by blanks: "1.000000 0.500000 0.000000 1.000000") and
// its XML form (an element "color" with the attributes "r", "g", "b", "a").
#pragma once
#include <string>
#include <string_view>

class TiXmlElement;
class TiXmlNode;

struct kvn_color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // Adds o component by component; returns the colour itself.
    kvn_color& add(const kvn_color& o);

    // Sends the colour to GL with r, g and b raised by a pulse that runs from
    // -0.15 up to +0.15 once a second of engine time. Bypasses the GL state
    // layer: its current colour stays as it was. GUI thread, context current.
    void set_color_pulsing() const;

    // The text form.
    std::string color_to_string() const;
};

// The program's fixed colours.
namespace kvn_colors {
inline constexpr kvn_color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr kvn_color grey{0.25f, 0.25f, 0.25f, 1.0f};
inline constexpr kvn_color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr kvn_color dark_red{0.6f, 0.0f, 0.0f, 1.0f};
}  // namespace kvn_colors

// The text form: the four components as "%f", separated by single blanks.
std::string color_to_string(const kvn_color& color);
// Appends the same four numbers to text.
void format_color_components(std::string& text, const kvn_color& color);

// Reads the text form. The text is split at blanks, tabs, carriage returns
// and line feeds (empty tokens skipped); token n (0 to 3, every token
// counts) sets component n (r, g, b, a) when the whole token reads as a
// decimal number. Other components keep their values; tokens after the
// fourth are ignored.
void color_from_string(kvn_color& color, std::string_view text);
void parse_color_components(std::string_view text, kvn_color& color);

// Appends <color r=".." g=".." b=".." a=".."/> to parent (each written as
// a double through TinyXML's double attribute setter).
void color_save_xml(const kvn_color& color, TiXmlNode& parent);
// Reads "r", "g", "b" and "a" of element as doubles into the floats; a
// missing or unreadable attribute leaves its component unchanged.
void color_load_xml(kvn_color& color, const TiXmlElement& element);
