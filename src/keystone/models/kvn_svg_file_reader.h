// kvn_svg_file_reader: reads a flat SVG drawing into shapes of cubic Bézier
// paths, in document order, with every coordinate in pixels (96 per inch)
// of the document's own frame: the root's view box is mapped onto its width
// and height, and the transforms of groups and shapes are applied.
//
// Drawn elements: rect (with rounded corners), circle, ellipse, line,
// polyline, polygon and path (every path command, arcs included), inside
// any nesting of g, a, switch and svg. Nothing else is drawn: text,
// images, and whatever defs, symbols, clip paths, masks, patterns and
// markers hold. References to other files or elements (use, image, style
// sheets) are never followed. Fill, stroke and visibility are not read.
//
// Reading defensively: a file beyond the size cap, XML nesting deeper than
// the XML precheck allows, text that is not XML, a root that is not svg,
// and a drawing of more points than the point cap are refused with a reason
// and leave the caller's image unchanged. Within a drawing, path data is
// read up to its first error, as SVG viewers draw it. No state; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keystone/models/kvn_svg_path_builder.h"

struct kvn_svg_shape {
    // Smallest x and y, largest x and y of the shape's curves.
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<kvn_svg_path> paths;
};

struct kvn_svg_image {
    // The document's size in pixels; from the view box when the root gives
    // none, from the shapes' extent when there is no view box either.
    float width = 0.0f;
    float height = 0.0f;
    std::vector<kvn_svg_shape> shapes;
};

class kvn_svg_file_reader {
public:
    static constexpr std::uintmax_t max_file_bytes = 64u * 1024u * 1024u;
    // The most path points of a whole drawing.
    static constexpr std::size_t max_points = 4u * 1024u * 1024u;

    // Reads the file at path (a narrow, UTF-8 path) into image; false with
    // the reason in why when it is refused.
    static bool read(const std::string& path, kvn_svg_image& image, std::string& why);

    // Reads SVG text into image; false with the reason in why.
    static bool parse(std::string_view text, kvn_svg_image& image, std::string& why);
};
