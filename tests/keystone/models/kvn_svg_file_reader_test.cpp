// The SVG reader: the shapes, paths, closed flags, bounds and document size
// of small drawings (rect, polygon, path data with every command, view
// boxes and transforms), and the texts and files it refuses with the
// caller's image unchanged.
#include "keystone/models/kvn_svg_file_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/kvn_test_env.h"
#include "support/kvn_xml_mutations.h"

namespace {

// Both arguments are pasted in as they are, and the closing svg tag is always added. A body that
// leaves an element open therefore gives mismatched tags.
std::string svg_document(const std::string& root_attributes, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + root_attributes + ">" + body +
           "</svg>";
}

// Paths are stored as cubic curves in one point list: the start, then three points per segment, so
// n segments give 1 + 3n points. A rectangle has four sides and 13 points, an open polyline of two
// lines has 7. Bounds are left, top, right and bottom.
struct svg_case {
    const char* name;
    std::string body;
    std::vector<std::size_t> path_points;  // points of each path, all shapes in order
    std::vector<bool> closed;
    float bounds[4];  // of the first shape
};

}  // namespace

TEST(SvgFileReader, ReadsShapesPathsAndBoundsOfEachElement) {
    // The cubic's control points reach y = 10 but the curve itself peaks at 10 * (0.375 + 0.375) =
    // 7.5, so bounds follow the curve and not its control points. The T command mirrors the
    // control point (5, 10) to (15, -10), which gives the -5. A closing z adds a segment only when
    // the path is not already at its start: 10 points, not 13, for the triangle that returns to 0
    // 0. The group row scales before it moves: 10 * 2 + 100 = 120.
    const std::vector<svg_case> cases = {
        {"rect", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", {13}, {true}, {10, 20, 40, 60}},
        {"polygon", "<polygon points=\"0,0 100,0 50,80\"/>", {10}, {true}, {0, 0, 100, 80}},
        {"polyline stays open", "<polyline points=\"0 0 10 0 10 10\"/>", {7}, {false}, {0, 0, 10, 10}},
        {"path closed and open subpaths",
         "<path d=\"M0 0 L10 0 L10 10 Z M20 20 h5 v5\"/>",
         {10, 7},
         {true, false},
         {0, 0, 25, 25}},
        {"path ending on its start adds no segment",
         "<path d=\"M0 0 L10 0 L10 10 L0 0 Z\"/>",
         {10},
         {true},
         {0, 0, 10, 10}},
        {"relative commands and repeats", "<path d=\"m10 10 10 0 0 10z\"/>", {10}, {true}, {10, 10, 20, 20}},
        {"cubic bounds are tight", "<path d=\"M0 0 C0 10 10 10 10 0\"/>", {4}, {false}, {0, 0, 10, 7.5f}},
        {"smooth and quadratic curves",
         "<path d=\"M0 0 Q5 10 10 0 T20 0 S30 10 40 0\"/>",
         {10},
         {false},
         {0, -5, 40, 5}},
        {"arc of a half circle", "<path d=\"M0 0 A5 5 0 0 1 10 0\"/>", {7}, {false}, {0, -5, 10, 0}},
        {"circle", "<circle cx=\"5\" cy=\"5\" r=\"5\"/>", {13}, {true}, {0, 0, 10, 10}},
        {"group transform",
         "<g transform=\"translate(100 0) scale(2)\"><rect width=\"10\" height=\"5\"/></g>",
         {13},
         {true},
         {100, 0, 120, 10}},
        {"defs and unknown elements draw nothing",
         "<defs><rect width=\"5\" height=\"5\"/></defs><text>x</text><use href=\"other.svg#a\"/>"
         "<image href=\"../../etc/passwd\"/><rect width=\"1\" height=\"1\"/>",
         {13},
         {true},
         {0, 0, 1, 1}},
        {"path data read up to its error", "<path d=\"M0 0 L10 0 L10 10 Z L oops\"/>", {10}, {true}, {0, 0, 10, 10}},
        {"empty shapes are dropped",
         "<rect width=\"0\" height=\"5\"/><path d=\"M5 5\"/><polygon points=\"\"/><rect width=\"2\" height=\"2\"/>",
         {13},
         {true},
         {0, 0, 2, 2}},
    };
    for (const svg_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvn_svg_image image;
        std::string why;
        // The root gives a size but no viewBox, so one unit is one pixel and the expected bounds
        // can be written in the units of the body.
        ASSERT_TRUE(kvn_svg_file_reader::parse(svg_document("width=\"200\" height=\"100\"", c.body), image, why))
            << why;
        std::vector<std::size_t> points;
        std::vector<bool> closed;
        // Paths are gathered across all shapes in drawing order, so a row with one shape of two
        // subpaths and a row with several shapes are compared the same way.
        for (const kvn_svg_shape& s : image.shapes) {
            for (const kvn_svg_path& p : s.paths) {
                points.push_back(p.points.size());
                closed.push_back(p.closed);
                // A closed path repeats its start as its last point. The comparison is exact, so
                // the closing point has to be the start itself and not a value computed close to
                // it.
                if (p.closed) {
                    EXPECT_EQ(p.points.back().x, p.points.front().x);
                    EXPECT_EQ(p.points.back().y, p.points.front().y);
                }
            }
        }
        EXPECT_EQ(points, c.path_points);
        EXPECT_EQ(closed, c.closed);
        // This has to stop the test when it fails, because the next line reads the first shape.
        ASSERT_FALSE(image.shapes.empty());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(image.shapes[0].bounds[i], c.bounds[i], 1e-3) << i;
        EXPECT_EQ(image.height, 100.0f);
    }
}

TEST(SvgFileReader, TheViewBoxMapsOntoTheDocumentSizeInPixels) {
    struct size_case {
        const char* root;
        float width, height;
        float bounds[4];
    };
    // At 96 pixels to the inch, 20mm is 20 / 25.4 * 96 = 75.5906. A viewBox starting at 10 10
    // moves the rectangle to -10 -10. In the 40 x 40 document the uniform scale is 2, so the
    // drawing is 20 high and centred with (40 - 20) / 2 = 10 above it; "none" scales each axis by
    // itself, 2 across and 4 down. Without any size the document takes the extent of its shapes.
    const std::vector<size_case> cases = {
        {"width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\"", 75.5906f, 37.7953f, {0, 0, 75.5906f, 37.7953f}},
        {"viewBox=\"10 10 20 10\"", 20, 10, {-10, -10, 10, 0}},
        {"width=\"40\" height=\"40\" viewBox=\"0 0 20 10\"", 40, 40, {0, 10, 40, 30}},
        {"width=\"40\" height=\"40\" viewBox=\"0 0 20 10\" preserveAspectRatio=\"none\"", 40, 40, {0, 0, 40, 40}},
        {"", 20, 10, {0, 0, 20, 10}},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.root);
        kvn_svg_image image;
        std::string why;
        // The same 20 x 10 rectangle is used in each case, so differences in the bounds come from
        // the root attributes alone.
        ASSERT_TRUE(kvn_svg_file_reader::parse(svg_document(c.root, "<rect width=\"20\" height=\"10\"/>"), image, why))
            << why;
        EXPECT_NEAR(image.width, c.width, 1e-3);
        EXPECT_NEAR(image.height, c.height, 1e-3);
        ASSERT_EQ(image.shapes.size(), 1u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(image.shapes[0].bounds[i], c.bounds[i], 1e-3) << i;
    }
}

TEST(SvgFileReader, RefusedTextsLeaveTheImageUnchanged) {
    struct refusal_case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // Each reason is a fragment looked for in the message, not the whole text. The truncated row
    // leaves its g element open, so the closing svg tag does not match it.
    const std::vector<refusal_case> cases = {
        {"not XML", "this is not svg", "not XML"},
        {"truncated", svg_document("", "<rect width=\"5\" height=\"5\"/><g>"), "not XML"},
        {"another root", "<html><rect width=\"1\" height=\"1\"/></html>", "no svg element"},
        {"empty", "", "not XML"},
        {"nested too deep", svg_document("", kvn_test::nested_xml(5000)), "nest deeper"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvn_svg_image image;
        // These values mark the image as the caller's own. A parser that cleared or filled it
        // before finding the error would change the height or the number of shapes.
        image.height = 7.0f;
        image.shapes.resize(1);
        std::string why;
        EXPECT_FALSE(kvn_svg_file_reader::parse(c.text, image, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(image.height, 7.0f);
        EXPECT_EQ(image.shapes.size(), 1u);
    }
}

// A drawing read from a damaged file has a finite size and finite bounds;
// a refused one names why and leaves the image as it was.
TEST(SvgFileReader, MutatedTextsAreReadFiniteOrRefusedWithAReason) {
    // The text mixes physical units, a viewBox, nested transforms, curves and several element
    // kinds, so damage can fall on many parts of the reader.
    const std::string valid =
        svg_document("width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\"",
                     "<rect x=\"1\" y=\"2\" width=\"5\" height=\"4\"/>"
                     "<g transform=\"translate(3 4) scale(2)\"><circle cx=\"5\" cy=\"5\" r=\"2\"/>"
                     "<path d=\"M0 0 C1 2 3 4 5 6 Q7 8 9 10 L2 2 z\"/></g>"
                     "<polygon points=\"0,0 4,0 4,3\"/><ellipse cx=\"2\" cy=\"2\" rx=\"1\" ry=\"2\"/>");
    const kvn_test::kvn_xml_mutations mutations(7, valid);
    // Either outcome is allowed for a damaged text, but each has its own checks. The case number
    // in a failure is the one to pass to text() to get at that text.
    for (int n = 0; n < kvn_test::kvn_xml_mutations::case_count; ++n) {
        kvn_svg_image image;
        image.height = 7.0f;
        image.shapes.resize(1);
        std::string why;
        // A refusal must give a reason and keep both marks set above. The image then holds no
        // drawing, so the checks for finite values are skipped.
        if (!kvn_svg_file_reader::parse(mutations.text(n), image, why)) {
            ASSERT_FALSE(why.empty()) << "case " << n;
            ASSERT_EQ(image.height, 7.0f) << "case " << n;
            ASSERT_EQ(image.shapes.size(), 1u) << "case " << n;
            continue;
        }
        // A damaged number can turn into infinity or NaN in the size or a transform, and one such
        // value would spoil everything computed from it later.
        ASSERT_TRUE(std::isfinite(image.width) && std::isfinite(image.height)) << "case " << n;
        for (const kvn_svg_shape& shape : image.shapes)
            for (const float bound : shape.bounds) ASSERT_TRUE(std::isfinite(bound)) << "case " << n;
    }
}

TEST(SvgFileReader, DrawingsBeyondThePointCapAreRefused) {
    std::string d = "M0 0";
    // Each line takes three points, so this is the first number of segments whose points alone
    // exceed the cap. Were the cap 100, it would be 100 / 3 + 1 = 34 segments and 102 points, plus
    // the start.
    const std::size_t segments = kvn_svg_file_reader::max_points / 3 + 1;
    d.reserve(segments * 4);
    // Steps down and to the right alternate, so neighbouring lines never run in the same direction
    // and cannot be taken for one longer line.
    for (std::size_t i = 0; i < segments; ++i) d += (i % 2) ? "h1" : "v1";
    kvn_svg_image image;
    std::string why;
    EXPECT_FALSE(kvn_svg_file_reader::parse(svg_document("", "<path d=\"" + d + "\"/>"), image, why));
    EXPECT_NE(why.find("points"), std::string::npos) << why;
}

TEST(SvgFileReader, FilesAreReadAndMissingOrOversizedOnesRefused) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvn_svg_reader_test";
    std::filesystem::create_directories(folder);
    kvn_test::write_file(folder / "square.svg", svg_document("", "<rect width=\"4\" height=\"4\"/>"));
    // The image and the reason are shared by all the reads below: the one shape of the good file
    // must survive both refusals, which the last size check confirms.
    kvn_svg_image image;
    std::string why;
    EXPECT_TRUE(kvn_svg_file_reader::read((folder / "square.svg").string(), image, why)) << why;
    EXPECT_EQ(image.shapes.size(), 1u);
    EXPECT_FALSE(kvn_svg_file_reader::read((folder / "none.svg").string(), image, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos);
    const std::filesystem::path huge = folder / "huge.svg";
    kvn_test::write_file(huge, "<svg/>");
    // The file starts with a small svg element and is then filled with zero bytes to one byte past
    // the cap. The reason must name the size, not the content.
    std::filesystem::resize_file(huge, kvn_svg_file_reader::max_file_bytes + 1);
    EXPECT_FALSE(kvn_svg_file_reader::read(huge.string(), image, why));
    EXPECT_NE(why.find("larger than"), std::string::npos);
    EXPECT_EQ(image.shapes.size(), 1u);
    std::filesystem::remove_all(folder);
}
