// vec3f: tolerance comparison, the z-y-x ordering used to find distinct
// vertices, the affine transform and the "Vertex3D" element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "foundation/math/kvn_vec3f.h"

namespace {

std::string text_of(const TiXmlNode& node) {
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the result can be compared with a
    // one-line literal.
    printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.CStr();
}

}  // namespace

// The tolerance is exclusive: a difference of half FLT_EPSILON is equal, one of exactly
// FLT_EPSILON is not.
TEST(Vec3f, EqualsWithinFloatEpsilonPerComponent) {
    const vec3f p{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(p.equals({1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE((vec3f{0.0f, 0.0f, 0.0f}.equals({FLT_EPSILON / 2, -FLT_EPSILON / 2, 1e-9f})));
    EXPECT_FALSE((vec3f{0.0f, 0.0f, 0.0f}.equals({0.0f, FLT_EPSILON, 0.0f})));
    EXPECT_FALSE(p.equals({1.0f, 2.0f, 3.001f}));
    EXPECT_FALSE(p.equals({3.0f, 2.0f, 1.0f}));
}

TEST(Vec3f, OrderedByZThenYThenX) {
    struct row {
        vec3f a, b;
        bool a_less;
    };
    // Most pairs appear in both directions, since a sort needs less() to hold for at most one of
    // them. The last row shows that less() is finer than equals(): an x of 1e-9 is ordered after
    // 0, although equals() would treat the two as the same.
    const row rows[] = {
        {{9, 9, 1}, {-9, -9, 2}, true},  // z decides whatever x and y are
        {{-9, -9, 2}, {9, 9, 1}, false},
        {{5, 1, 1}, {0, 2, 1}, true},  // equal z: y decides
        {{0, 2, 1}, {5, 1, 1}, false},
        {{1, 3, 3}, {2, 3, 3}, true},  // equal z and y: x decides
        {{2, 3, 3}, {1, 3, 3}, false},
        {{1, 3, 3}, {1, 3, 3}, false},  // irreflexive
        // z within tolerance counts as equal, then y decides, even though
        // a.z is slightly larger.
        {{0, 1, 1.0f + 5e-8f}, {0, 2, 1}, true},
        // x is compared exactly.
        {{0, 0, 0}, {1e-9f, 0, 0}, true},
    };
    for (const auto& c : rows) {
        EXPECT_EQ(c.a.less(c.b), c.a_less) << "(" << c.a.x << ", " << c.a.y << ", " << c.a.z << ") < (" << c.b.x << ", "
                                           << c.b.y << ", " << c.b.z << ")";
    }
}

TEST(Vec3f, SortAndDropEqualNeighboursGivesDistinctVertices) {
    std::vector<vec3f> points = {{1, 0, 2}, {0, 0, 1}, {1, 0, 2}, {0, 1, 1}, {0, 0, 1.0f + 1e-8f}, {-1, 5, 0}};
    // std::unique compares only neighbours, so the sort has to come first: the two {1, 0, 2}
    // entries start out apart and become adjacent only through it. Six points shrink to four, left
    // in z-y-x order.
    std::sort(points.begin(), points.end(), [](const vec3f& a, const vec3f& b) { return a.less(b); });
    points.erase(std::unique(points.begin(), points.end(), [](const vec3f& a, const vec3f& b) { return a.equals(b); }),
                 points.end());
    const std::vector<vec3f> expected = {{-1, 5, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 2}};
    // This has to stop the test on a mismatch, because the loop below indexes points up to the
    // expected size.
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(points[i].equals(expected[i])) << "index " << i;
    }
}

TEST(Vec3f, TransformIsAffineAndIgnoresTheFourthRow) {
    // Column-major: scale (2, 3, 4), then translate by (10, 20, 30); plus a
    // rotation-free shear term m[4] (x += 0.5 y).
    float m[16] = {2, 0, 0, 0, 0.5f, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1};
    vec3f p{1, 2, 3};
    p.transform(m);
    EXPECT_FLOAT_EQ(p.x, 2 * 1 + 0.5f * 2 + 10);
    EXPECT_FLOAT_EQ(p.y, 3 * 2 + 20);
    EXPECT_FLOAT_EQ(p.z, 4 * 3 + 30);

    // Only the fourth row differs from m. With these values w would be 7 - 4 + 0.75 + 9 = 12.75,
    // so a division by it would move q clearly away from p.
    float projective[16];
    std::copy(m, m + 16, projective);
    projective[3] = 7;  // fourth row: no effect, no division by w
    projective[7] = -2;
    projective[11] = 0.25f;
    projective[15] = 9;
    vec3f q{1, 2, 3};
    q.transform(projective);
    EXPECT_TRUE(q.equals(p));
}

TEST(Vec3f, DataPointsAtContiguousComponents) {
    vec3f points[2] = {{1, 2, 3}, {4, 5, 6}};
    // Reading f[3] to f[5] reaches into points[1], which works only while vec3f holds three floats
    // without padding. Code that passes a whole point array as floats with a stride of 3 relies on
    // this, so an extra member would break it.
    const float* f = vec3f_data(points[0]);
    EXPECT_EQ(f, &points[0].x);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], static_cast<float>(i + 1)) << i;
}

TEST(Vec3f, XmlRoundTripAppendsVertex3DAsLastChild) {
    TiXmlElement parent("Model");
    // A child that is already there makes the position visible: if save_xml inserted at the front,
    // LastChild() would return this element instead.
    parent.InsertEndChild(TiXmlElement("First"));
    const vec3f p{0.1f, -2.5f, 1e6f};
    p.save_xml(parent);

    const TiXmlElement* saved = parent.LastChild()->ToElement();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(text_of(*saved), "<Vertex3D x=\"0.1\" y=\"-2.5\" z=\"1e+06\" />");

    vec3f loaded{9, 9, 9};
    EXPECT_TRUE(loaded.load_xml(*saved));
    EXPECT_TRUE(loaded.equals(p));
    EXPECT_EQ(loaded.z, 1e6f);
}

TEST(Vec3f, IncompleteElementSetsMissingComponentsToZero) {
    struct row {
        const char* xml;
        vec3f expected;
        bool complete;
    };
    // A missing or non-numeric attribute sets its own component to 0 and makes load_xml return
    // false, but the other components are still loaded, so a caller gets usable values along with
    // the failure.
    const row rows[] = {
        {"<Vertex3D x=\"1\" y=\"2\" z=\"3\"/>", {1, 2, 3}, true},
        {"<Vertex3D x=\"1\" z=\"3\"/>", {1, 0, 3}, false},  // not the x value carried over
        {"<Vertex3D y=\"2\"/>", {0, 2, 0}, false},
        {"<Vertex3D x=\"4\" y=\"abc\" z=\"6\"/>", {4, 0, 6}, false},
    };
    for (const auto& c : rows) {
        TiXmlDocument doc;
        doc.Parse(c.xml);
        ASSERT_NE(doc.RootElement(), nullptr) << c.xml;
        // Starting from 9 exposes a component that load_xml leaves untouched, which a start value
        // of 0 would hide.
        vec3f p{9, 9, 9};
        EXPECT_EQ(p.load_xml(*doc.RootElement()), c.complete) << c.xml;
        EXPECT_TRUE(p.equals(c.expected)) << c.xml << " gave " << p.x << ", " << p.y << ", " << p.z;
    }
}
