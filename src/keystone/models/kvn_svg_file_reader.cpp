/*
 * Reads an SVG document into shapes made of cubic curves in document pixels. read checks the
 * file's size and loads its bytes, and parse checks and parses the XML, works out the document
 * size and the view box mapping, and hands the root's children to svg_document_walk. The walk goes
 * down through groups, multiplying up their transforms, and has a path builder turn each drawing
 * element into paths, which are then transformed and measured. Both entry points return false with
 * a reason on failure, and the caller's image is replaced only at the very end of a successful
 * parse.
 */
#include "keystone/models/kvn_svg_file_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <tinyxml.h>

#include "foundation/text/kvn_number_text.h"
#include "foundation/xml/kvn_xml_precheck.h"
#include "keystone/models/kvn_svg_numbers.h"
#include "keystone/models/kvn_svg_transform.h"

namespace {

// Pixels an inch, the base for the absolute units: 72pt, 6pc, 25.4mm and 2.54cm each come to 96
// pixels.
constexpr float svg_reader_dpi = 96.0f;

// The element name without a namespace prefix ("svg:rect" -> "rect").
std::string_view svg_local_name(const TiXmlElement& element) {
    // TinyXML keeps a prefix as part of the name, so without this step "svg:rect" would match none
    // of the names tested below.
    const std::string_view name = element.Value();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A length attribute in pixels: a number with an optional unit; percentages
// count against reference. Missing or unreadable text gives fallback.
float svg_length(const TiXmlElement& element, const char* name, float reference, float fallback) {
    const char* text = element.Attribute(name);
    if (!text) return fallback;
    kvn_svg_numbers scan(text);
    float value = 0.0f;
    if (!scan.number(value)) return fallback;
    // The percent sign is looked for by itself, before a unit word is read.
    const std::string_view unit = scan.peek() == '%' ? std::string_view("%") : scan.word();
    if (unit.empty() || unit == "px") return value;
    if (unit == "pt") return value * svg_reader_dpi / 72.0f;
    if (unit == "pc") return value * svg_reader_dpi / 6.0f;
    if (unit == "mm") return value * svg_reader_dpi / 25.4f;
    if (unit == "cm") return value * svg_reader_dpi / 2.54f;
    if (unit == "in") return value * svg_reader_dpi;
    if (unit == "%") return value / 100.0f * reference;
    // Units not listed, such as "em", give the fallback rather than the bare number, which would
    // be in the wrong scale.
    return fallback;
}

// Whether the length attribute is given as a percentage (of a viewport the
// reader does not know for the root).
bool svg_is_percentage(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text && std::string_view(text).find('%') != std::string_view::npos;
}

// The cubic's extreme points along one axis, t in (0, 1).
void svg_cubic_extremes(float p0, float p1, float p2, float p3, float out[2], int& count) {
    // These are the coefficients of a third of the cubic's derivative, a t² + b t + c, whose roots
    // are the turning points. out receives the parameters t, at most two, not the points. For 0,
    // 1, 1, 0 this gives a = 0, b = -2, c = 1, so t = 0.5, where the curve reaches 0.75.
    const double a = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    const double b = 2.0 * (p0 - 2.0 * p1 + p2);
    const double c = p1 - p0;
    count = 0;
    auto add = [&](double t) {
        // The ends are left out because svg_shape_bounds adds them itself.
        if (t > 0.0 && t < 1.0) out[count++] = static_cast<float>(t);
    };
    // With a near 0 the quadratic formula would divide by almost nothing, so the linear equation
    // is solved instead; with b near 0 as well the axis has no single turning point.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) add(-c / b);
        return;
    }
    const double discriminant = b * b - 4.0 * a * c;
    // No real root means the curve runs in one direction along this axis, and its ends bound it.
    if (discriminant < 0.0) return;
    const double root = std::sqrt(discriminant);
    add((-b + root) / (2.0 * a));
    add((-b - root) / (2.0 * a));
}

// Weights the four points by the Bernstein polynomials; the weights add up to 1 for any t.
kvn_point2f svg_cubic_at(const kvn_point2f* p, float t) {
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    return {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
            w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y};
}

void svg_widen(float bounds[4], kvn_point2f p) {
    bounds[0] = std::min(bounds[0], p.x);
    bounds[1] = std::min(bounds[1], p.y);
    bounds[2] = std::max(bounds[2], p.x);
    bounds[3] = std::max(bounds[3], p.y);
}

// The tight bounds of the shape's curves.
void svg_shape_bounds(kvn_svg_shape& shape) {
    float b[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const kvn_svg_path& path : shape.paths) {
        // Requires at least one point in the path; it also bounds a path that has no curve.
        svg_widen(b, path.points.front());
        // Steps by three because a curve's end point is the next one's start: 7 points hold the
        // curves 0 to 3 and 3 to 6.
        for (std::size_t i = 0; i + 3 < path.points.size(); i += 3) {
            const kvn_point2f* p = &path.points[i];
            svg_widen(b, p[3]);
            float ts[2];
            int n = 0;
            svg_cubic_extremes(p[0].x, p[1].x, p[2].x, p[3].x, ts, n);
            // A turning point in x is added as a whole point. Its y lies on the curve too, so it
            // cannot make the bounds too large.
            for (int k = 0; k < n; ++k) svg_widen(b, svg_cubic_at(p, ts[k]));
            svg_cubic_extremes(p[0].y, p[1].y, p[2].y, p[3].y, ts, n);
            for (int k = 0; k < n; ++k) svg_widen(b, svg_cubic_at(p, ts[k]));
        }
    }
    std::copy(b, b + 4, shape.bounds);
}

class svg_document_walk {
public:
    // The viewport size is what percentages in the shapes' attributes are measured against, width
    // for horizontal lengths and height for vertical ones.
    svg_document_walk(float viewport_width, float viewport_height)
        : viewport_width_(viewport_width), viewport_height_(viewport_height) {}

    // Adds the shapes of element and its children; false when the point
    // cap was passed.
    bool walk(const TiXmlElement& element, const kvn_svg_transform& outer);
    // Moves the shapes out, so it is to be called once, after the walk is over.
    std::vector<kvn_svg_shape> take_shapes() { return std::move(shapes_); }

private:
    bool add_shape(const TiXmlElement& element, std::string_view name, const kvn_svg_transform& transform);
    float length(const TiXmlElement& e, const char* name, bool horizontal) const {
        return svg_length(e, name, horizontal ? viewport_width_ : viewport_height_, 0.0f);
    }

    float viewport_width_;
    float viewport_height_;
    std::vector<kvn_svg_shape> shapes_;
    // Points of all shapes so far; the cap holds for the whole document, not for one shape.
    std::size_t points_ = 0;
};

// Recurses depth first, so shapes come out in document order. False travels up through every level
// and ends the walk at once.
bool svg_document_walk::walk(const TiXmlElement& element, const kvn_svg_transform& outer) {
    kvn_svg_transform own;
    // An unreadable transform list is ignored, as viewers do.
    if (const char* text = element.Attribute("transform")) kvn_svg_transform::parse(text, own);
    // The element's own transform acts on its points first and the surrounding ones after it;
    // swapping the two would, for instance, scale a group's offset by its child's scaling.
    const kvn_svg_transform transform = outer.then_inner(own);
    const std::string_view name = svg_local_name(element);
    // Children are visited for these container names alone. Anything else goes to add_shape, which
    // passes over names it does not know, so shapes inside a "defs" are not drawn where they are
    // defined.
    if (name == "g" || name == "a" || name == "switch" || name == "svg") {
        for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
            if (!walk(*child, transform)) return false;
        return true;
    }
    return add_shape(element, name, transform);
}

bool svg_document_walk::add_shape(const TiXmlElement& e, std::string_view name, const kvn_svg_transform& transform) {
    kvn_svg_path_builder builder;
    if (name == "rect") {
        // A missing corner radius is passed as -1, which keeps it apart from a radius given as 0.
        builder.add_rectangle(length(e, "x", true), length(e, "y", false), length(e, "width", true),
                              length(e, "height", false), svg_length(e, "rx", viewport_width_, -1.0f),
                              svg_length(e, "ry", viewport_height_, -1.0f));
    } else if (name == "circle") {
        const float r = length(e, "r", true);
        builder.add_ellipse(length(e, "cx", true), length(e, "cy", false), r, r);
    } else if (name == "ellipse") {
        builder.add_ellipse(length(e, "cx", true), length(e, "cy", false), length(e, "rx", true),
                            length(e, "ry", false));
    } else if (name == "line") {
        builder.move_to({length(e, "x1", true), length(e, "y1", false)});
        builder.line_to({length(e, "x2", true), length(e, "y2", false)});
    } else if (name == "polyline" || name == "polygon") {
        const char* points = e.Attribute("points");
        builder.add_point_list(points ? points : "", name == "polygon");
    } else if (name == "path") {
        const char* d = e.Attribute("d");
        builder.add_path_data(d ? d : "");
    } else {
        // An unknown element is not an error; false is kept for the point cap, which stops the
        // whole walk.
        return true;
    }
    kvn_svg_shape shape;
    shape.paths = builder.take_paths();
    // A shape without paths would keep the inside-out starting bounds, so it is not stored.
    if (shape.paths.empty()) return true;
    for (kvn_svg_path& path : shape.paths) {
        points_ += path.points.size();
        // Transforming the control points transforms the curve itself, as the mapping is affine,
        // so no flattening is needed here.
        for (kvn_point2f& p : path.points) p = transform.apply(p);
    }
    if (points_ > kvn_svg_file_reader::max_points) return false;
    // Has to follow the transform, so that the bounds are in document pixels like the points.
    svg_shape_bounds(shape);
    shapes_.push_back(std::move(shape));
    return true;
}

// The root's mapping of its view box onto its width and height
// (preserveAspectRatio: alignment, meet or slice, or none).
kvn_svg_transform svg_view_box_transform(const TiXmlElement& root, float width, float height, const float box[4]) {
    const std::string_view aspect = root.Attribute("preserveAspectRatio") ? root.Attribute("preserveAspectRatio") : "";
    // Divides by the box's width and height, which svg_read_view_box has found to be greater than
    // 0.
    float sx = width / box[2];
    float sy = height / box[3];
    float tx = 0.0f, ty = 0.0f;
    if (aspect.find("none") == std::string_view::npos) {
        // One scale for both axes keeps the proportions: the smaller one shows the whole box, the
        // larger one ("slice") fills the area. A box of 100 by 100 on 200 by 100 gives sx = 2 and
        // sy = 1, so s is 1, or 2 with "slice".
        const float s = aspect.find("slice") != std::string_view::npos ? std::max(sx, sy) : std::min(sx, sy);
        const float ax = aspect.find("xMin") != std::string_view::npos   ? 0.0f
                         : aspect.find("xMax") != std::string_view::npos ? 1.0f
                                                                         : 0.5f;
        const float ay = aspect.find("YMin") != std::string_view::npos   ? 0.0f
                         : aspect.find("YMax") != std::string_view::npos ? 1.0f
                                                                         : 0.5f;
        // Shares out the space left over, by default half on either side. In the example above tx
        // is (200 - 100) * 0.5 = 50 and ty is 0; with "slice" ty is (100 - 200) * 0.5 = -50, which
        // cuts off top and bottom equally.
        tx = (width - box[2] * s) * ax;
        ty = (height - box[3] * s) * ay;
        sx = sy = s;
    }
    // Read from the last to the first: move the box's corner to the origin, scale, then shift into
    // place.
    return kvn_svg_transform::translation(tx, ty)
        .then_inner(kvn_svg_transform::scaling(sx, sy))
        .then_inner(kvn_svg_transform::translation(-box[0], -box[1]));
}

// Needs four readable numbers with a positive width and height. On false, box may be partly filled
// and must not be used.
bool svg_read_view_box(const TiXmlElement& root, float box[4]) {
    const char* text = root.Attribute("viewBox");
    if (!text) return false;
    kvn_svg_numbers scan(text);
    for (int i = 0; i < 4; ++i)
        if (!scan.number(box[i])) return false;
    return box[2] > 0.0f && box[3] > 0.0f;
}

}  // namespace

bool kvn_svg_file_reader::parse(std::string_view text, kvn_svg_image& image, std::string& why) {
    // Runs on the raw text, before TinyXML sees it; an empty refusal means the text may be parsed.
    if (const std::string refusal = kvn_xml_precheck::refusal(text, max_file_bytes); !refusal.empty()) {
        why = refusal;
        return false;
    }
    TiXmlDocument document;
    // The view need not end in a null character, which TinyXML's Parse relies on, hence the copy.
    const std::string owned(text);
    // Text that is not valid UTF-8 is parsed in TinyXML's legacy mode, which takes it byte by
    // byte.
    document.Parse(owned.c_str(), nullptr,
                   kvn_number_text::is_valid_utf8(owned) ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        why = std::string("it is not XML: ") + document.ErrorDesc();
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || svg_local_name(*root) != "svg") {
        why = "it has no svg element";
        return false;
    }
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool has_box = svg_read_view_box(*root, box);
    kvn_svg_image result;
    // A percentage would refer to a surrounding page that does not exist here, so it counts as no
    // size and the view box may supply one below.
    result.width = svg_is_percentage(*root, "width") ? 0.0f : svg_length(*root, "width", 0.0f, 0.0f);
    result.height = svg_is_percentage(*root, "height") ? 0.0f : svg_length(*root, "height", 0.0f, 0.0f);
    // Has to come before the root transform is built, which scales by these sizes: a width of 0
    // would squeeze the drawing flat. With a box of 300 by 150 and no size given, the scale
    // becomes 1.
    if (has_box && !(result.width > 0.0f)) result.width = box[2];
    if (has_box && !(result.height > 0.0f)) result.height = box[3];
    const kvn_svg_transform root_transform =
        has_box ? svg_view_box_transform(*root, result.width, result.height, box) : kvn_svg_transform{};
    // The shapes' coordinates are in view box units when there is a box, so their percentages
    // count against the box and not against the document size.
    svg_document_walk walk(has_box ? box[2] : result.width, has_box ? box[3] : result.height);
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Passing the point cap refuses the whole drawing; the shapes gathered so far go with
        // walk, and image stays as it was.
        if (!walk.walk(*child, root_transform)) {
            why = "the drawing has more than " + std::to_string(max_points) + " points";
            return false;
        }
    }
    result.shapes = walk.take_shapes();
    // Without a size of its own the document reaches to its shapes' far edges.
    for (const kvn_svg_shape& shape : result.shapes) {
        if (!(result.width > 0.0f) && !has_box) result.width = std::max(result.width, shape.bounds[2]);
        if (!(result.height > 0.0f) && !has_box) result.height = std::max(result.height, shape.bounds[3]);
    }
    image = std::move(result);
    return true;
}

bool kvn_svg_file_reader::read(const std::string& path, kvn_svg_image& image, std::string& why) {
    std::error_code error;
    const std::filesystem::path file(path);
    // The size is asked for with an error code, so a missing file or a directory ends in a reason
    // text instead of an exception.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        why = "the file cannot be read (" + error.message() + ")";
        return false;
    }
    // Tested before the buffer is allocated, so that the file's size cannot ask for more memory
    // than the cap.
    if (size > max_file_bytes) {
        why = "the file is larger than " + std::to_string(max_file_bytes) + " bytes";
        return false;
    }
    // Binary mode keeps line ends as they are; translating them could yield fewer bytes than size
    // and make the read fail.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A file that has become shorter since its size was taken fails here, as read wants exactly
    // size bytes.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        why = "the file cannot be read";
        return false;
    }
    return parse(text, image, why);
}
