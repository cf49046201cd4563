// The soft-edge and black-level kinds without GL: defaults, their XML (order,
// the vertical flag, the older layout with "type", damaged values),
// duplication, the factory, and one class-wide program while instances live.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "keystone/elements/kvn_keystone2element_blacklevel.h"
#include "keystone/elements/kvn_keystone2element_softedge.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

using rect4 = t_kvn_keystone2element_base::rect4;

// Names come back in document order and the tests compare whole vectors, so an attribute that is
// moved, added or dropped fails them just as a misspelt one does.
std::vector<std::string> kinds_attribute_names(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) names.emplace_back(a->Name());
    return names;
}

// Counts records, not occurrences: a record that holds the text twice still adds one.
int kinds_count_logged(const kvn_test::log_recorder& log, const std::string& part) {
    int count = 0;
    for (const auto& record : log.records()) count += record.text.find(part) != std::string::npos ? 1 : 0;
    return count;
}

// The tests create elements through the editor by XML name, then compare fields directly or send
// the element through store_xml and load_xml.
class KeystoneElementKinds : public kvn_test::keystone_element_test {
protected:
    // The local handle ends with this call, so the returned reference relies on the editor keeping
    // the element. It must not be used after editor->empty_registries(). A wrong kind makes the
    // reference cast throw std::bad_cast, which fails the test at the point of creation.
    kvn_keystone2element_softedge& make_softedge() {
        auto made = editor->create_element_by_xml_name(kvn_keystone2element_softedge::xml_name);
        return dynamic_cast<kvn_keystone2element_softedge&>(*made.get());
    }
    // Same lifetime rule as make_softedge: the reference is good until the editor empties its
    // registries.
    kvn_keystone2element_blacklevel& make_blacklevel() {
        auto made = editor->create_element_by_xml_name(kvn_keystone2element_blacklevel::xml_name);
        return dynamic_cast<kvn_keystone2element_blacklevel&>(*made.get());
    }
    // The element's XML in a holder.
    static TiXmlElement stored(kvn_keystone2element& element) {
        // store_xml adds the element below the parent it is given, so a throwaway parent is
        // needed. The result is returned by value as a deep copy, because the holder and its
        // children are destroyed on return.
        TiXmlElement holder("holder");
        element.store_xml(&holder);
        // Requires that store_xml added a child; with none, this would dereference null.
        return *holder.FirstChildElement();
    }
};

// Both elements are checked before anything edits them, so the field values and the attribute
// lists are those of a newly created element.
TEST_F(KeystoneElementKinds, NewElementsHaveTheirDefaultsAndWriteTheirAttributesInOrder) {
    kvn_keystone2element_blacklevel& black = make_blacklevel();
    EXPECT_EQ(black.get_type(), kvn_keystone2element::type_blacklevel);
    EXPECT_EQ(black.keystone_element_name, "Black Level");
    EXPECT_EQ(black.get_type_label(), "Black Level");
    EXPECT_EQ(black.edge_smooth, 0.0f);
    EXPECT_FLOAT_EQ(black.opacity, 0.15f);
    EXPECT_FLOAT_EQ(black.saturation, 0.2f);
    EXPECT_FLOAT_EQ(black.power, 1.5f);
    EXPECT_TRUE(black.is_plain_warp());
    EXPECT_TRUE(black.can_be_deleted());

    kvn_keystone2element_softedge& soft = make_softedge();
    EXPECT_EQ(soft.get_type(), kvn_keystone2element::type_softedge);
    EXPECT_EQ(soft.keystone_element_name, "Softedge");
    // The rectangle holds two opposite corners, x before y: from (-0.05, -0.5) to (0.05, 0.5), a
    // strip 0.1 wide and 1.0 high centred on the origin.
    EXPECT_EQ(soft.output_rect, (rect4{-0.05f, -0.5f, 0.05f, 0.5f}));
    EXPECT_EQ(soft.texture_rect, (rect4{0.0f, 0.0f, 1.0f, 1.0f}));
    // Four pivots are a grid of 2 by 2, the smallest that the layout clamp on load allows.
    EXPECT_EQ(soft.pivots.size(), 4u);
    EXPECT_EQ(soft.iprecision, 2);
    EXPECT_EQ(soft.soft_gamma_bw, 1.0f);
    EXPECT_FALSE(soft.vertical);

    const TiXmlElement black_xml = stored(black);
    EXPECT_EQ(std::string(black_xml.Value()), "Keystone2ElementBlacklevel");
    // Only the kind's own parameters may stand on the outer element. The shared part goes into the
    // nested "Keystone2Element" checked below, and this nesting is what sets the current layout
    // apart from the older one.
    EXPECT_EQ(kinds_attribute_names(black_xml),
              (std::vector<std::string>{"edge_smooth", "opacity", "power", "saturation"}));
    ASSERT_NE(black_xml.FirstChildElement("Keystone2Element"), nullptr);
    const TiXmlElement soft_xml = stored(soft);
    EXPECT_EQ(std::string(soft_xml.Value()), "Keystone2ElementSoftedge");
    // "softedge_vertical" is absent here because the flag is false: it is written only when set,
    // so a plain soft edge has five attributes and a vertical one six.
    EXPECT_EQ(kinds_attribute_names(soft_xml), (std::vector<std::string>{"soft_gamma_bw", "soft_intensity_noise",
                                                                         "red_shift", "green_shift", "blue_shift"}));
    ASSERT_NE(soft_xml.FirstChildElement("Keystone2Element"), nullptr);

    // Both well-formed as a file.
    const kvn_test::temp_home home;
    TiXmlDocument document;
    TiXmlElement root("Keystone");
    // InsertEndChild stores a clone. The const copies can therefore be inserted, and root must
    // have both children before it goes into the document, since later additions to root would not
    // reach the document's clone.
    root.InsertEndChild(black_xml);
    root.InsertEndChild(soft_xml);
    document.InsertEndChild(root);
    const std::string path = (home.root() / "kinds.xml").string();
    ASSERT_TRUE(document.SaveFile(path.c_str()));
    // An outside parser judges the file, so TinyXML does not check its own output. xmllint has to
    // be on the PATH: a command the shell cannot find also gives a nonzero status, and with stderr
    // discarded the two failures look alike. The quotes keep a path with spaces in one piece.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
}

TEST_F(KeystoneElementKinds, AVerticalSoftEdgeComesBackVerticalAndAPlainOneNot) {
    kvn_keystone2element_softedge& vertical = make_softedge();
    vertical.vertical = true;
    // A value other than the default, so the reload below shows that a number survives next to the
    // flag.
    vertical.blue_shift = 0.125f;
    const TiXmlElement vertical_xml = stored(vertical);
    // The flag comes after the five numbers, so their order is the same with and without it.
    EXPECT_EQ(kinds_attribute_names(vertical_xml),
              (std::vector<std::string>{"soft_gamma_bw", "soft_intensity_noise", "red_shift", "green_shift",
                                        "blue_shift", "softedge_vertical"}));

    // The copy starts out not vertical, so true after the load can only have come from the XML.
    kvn_keystone2element_softedge& copy = make_softedge();
    const kvn_test::log_recorder log;
    copy.load_xml(&vertical_xml, 0);
    EXPECT_TRUE(copy.vertical);
    EXPECT_FLOAT_EQ(copy.blue_shift, 0.125f);
    EXPECT_EQ(kinds_count_logged(log, "M013"), 0) << "a current soft edge is no older layout";

    const TiXmlElement plain_xml = stored(make_softedge());
    // The same element is loaded again while its flag is still true. A missing flag has to clear
    // it, unlike the numeric parameters, which keep the field's value when the XML gives nothing
    // usable. Treating the flag like them would leave a reloaded plain edge vertical.
    copy.load_xml(&plain_xml, 0);
    EXPECT_FALSE(copy.vertical) << "an absent flag reads false";
}

TEST_F(KeystoneElementKinds, AnOlderSoftEdgeWithType6IsMirroredOnAFreshGridAndSaysSoOnce) {
    // The older layout: the base's attributes and pivots on the soft-edge element itself.
    kvn_keystone2element& plain = editor->make_element({0.2f, -0.5f, 0.3f, 0.5f}, {0, 0, 1, 1}, 2, 2, 0);
    // A plain element writes the base's attributes and pivots directly on its own element.
    // Changing the element's name and adding the soft-edge attributes turns that into the older
    // layout without a stored sample file.
    TiXmlElement older = stored(plain);
    older.SetValue("Keystone2ElementSoftedge");
    // Type 6 is the case that gets mirrored: the u range 0 to 1 becomes 1 to 0, while v stays as
    // it was.
    older.SetAttribute("type", "6");
    older.SetDoubleAttribute("soft_gamma_bw", 2.0);

    kvn_keystone2element_softedge& soft = make_softedge();
    const kvn_test::log_recorder log;
    soft.load_xml(&older, 0);
    // One load gives exactly one warning, although the older layout affects several values.
    EXPECT_EQ(kinds_count_logged(log,
                                 "M013: Warning: keystone file was stored with a lower software version(V5 and "
                                 "lower), import softedge"),
              1);
    EXPECT_EQ(soft.soft_gamma_bw, 2.0f);
    EXPECT_EQ(soft.texture_rect, (rect4{1.0f, 0.0f, 0.0f, 1.0f}));
    ASSERT_EQ(soft.pivots.size(), 4u);
    // Column-major: column 0 carries u 1, column 1 u 0; positions from the loaded output area.
    EXPECT_EQ(pivot_at(soft, 0).get_base_position(), (std::pair<double, double>{1.0, 0.0}));
    // In a grid of 2 by 2, index 3 is column 1, row 1, so mirrored u is 0 and v is 1.
    EXPECT_EQ(pivot_at(soft, 3).get_base_position(), (std::pair<double, double>{0.0, 1.0}));
    // Only the texture side is mirrored. Pivot 0 stays at the left edge of the output area, x 0.2,
    // and pivot 3 at y 0.5.
    EXPECT_NEAR(position_of(pivot_at(soft, 0)).first, 0.2, 1e-6);
    EXPECT_NEAR(position_of(pivot_at(soft, 3)).second, 0.5, 1e-6);

    // The same element was mirrored by the load before, so this also shows that a mirror does not
    // carry over into the next load.
    older.SetAttribute("type", "5");
    soft.load_xml(&older, 0);
    EXPECT_EQ(soft.texture_rect, (rect4{0.0f, 0.0f, 1.0f, 1.0f}));
    // Reading only the leading digits would turn "6x" into 6 and mirror the edge; the whole text
    // has to be a number.
    older.SetAttribute("type", "6x");
    soft.texture_rect = rect4{0.0f, 0.0f, 0.5f, 0.5f};
    soft.load_xml(&older, 0);
    EXPECT_EQ(soft.pivots.size(), 4u);
    EXPECT_NE(soft.texture_rect, (rect4{1.0f, 0.0f, 0.0f, 1.0f})) << "no decimal integer: no mirror";
}

TEST_F(KeystoneElementKinds, DamagedValuesReadAsMissingAndOthersClampToThePanelRanges) {
    kvn_keystone2element_softedge& soft = make_softedge();
    // The source gets 0.05 while the loading element keeps its default of 0. A result of 0 then
    // proves that the loading element's own value was kept.
    soft.soft_intensity_noise = 0.05f;
    TiXmlElement soft_xml = stored(soft);
    soft_xml.SetAttribute("soft_gamma_bw", "nan");
    soft_xml.SetAttribute("soft_intensity_noise", "inf");
    // Finite values out of range are pulled to the nearest bound: a shift of 7 becomes 0.25 and -1
    // becomes 0, while 0.1 lies inside and passes unchanged.
    soft_xml.SetAttribute("red_shift", "7");
    soft_xml.SetAttribute("green_shift", "-1");
    soft_xml.SetAttribute("blue_shift", "0.1");
    kvn_keystone2element_softedge& loaded = make_softedge();
    // 3 differs from the default of 1, so a load that falls back to the default instead of keeping
    // the field is caught.
    loaded.soft_gamma_bw = 3.0f;
    loaded.load_xml(&soft_xml, 0);
    EXPECT_EQ(loaded.soft_gamma_bw, 3.0f);
    EXPECT_EQ(loaded.soft_intensity_noise, 0.0f) << "infinite: the field keeps its value";
    EXPECT_EQ(loaded.red_shift, 0.25f);
    EXPECT_EQ(loaded.green_shift, 0.0f);
    EXPECT_FLOAT_EQ(loaded.blue_shift, 0.1f);

    kvn_keystone2element_blacklevel& black = make_blacklevel();
    TiXmlElement black_xml = stored(black);
    // The lower bound of power is 0.001, not 0, so a stored 0 does not survive the load. Opacity 2
    // becomes 1 and edge_smooth -3 becomes 0.
    black_xml.SetAttribute("power", "0");
    black_xml.SetAttribute("opacity", "2");
    black_xml.SetAttribute("edge_smooth", "-3");
    black_xml.SetAttribute("saturation", "NaN");
    kvn_keystone2element_blacklevel& other = make_blacklevel();
    // Again neither the default 0.2 nor what the XML was stored with, so only a kept field gives
    // 0.5.
    other.saturation = 0.5f;
    other.load_xml(&black_xml, 0);
    EXPECT_FLOAT_EQ(other.power, 0.001f);
    EXPECT_EQ(other.opacity, 1.0f);
    EXPECT_EQ(other.edge_smooth, 0.0f);
    EXPECT_EQ(other.saturation, 0.5f);

    const kvn_test::log_recorder log;
    other.load_xml(nullptr, 0);
    EXPECT_EQ(kinds_count_logged(log, "Null pointer"), 1) << "reported, not thrown";
}

TEST_F(KeystoneElementKinds, DuplicatesCopyTheParametersOrFailWithM011) {
    kvn_keystone2element_softedge& soft = make_softedge();
    soft.soft_gamma_bw = 2.2f;
    soft.red_shift = 0.1f;
    soft.vertical = true;
    soft.keystone_element_name = "Left";
    // duplicate() returns a handle to the base type. The casts below check that the copy is of the
    // same kind, which a plain mapping element with equal base values would not pass.
    const kvn_wptr<kvn_keystone2element> copy = soft.duplicate();
    auto* soft_copy = dynamic_cast<kvn_keystone2element_softedge*>(copy.target());
    ASSERT_NE(soft_copy, nullptr);
    EXPECT_NE(soft_copy, &soft);
    EXPECT_FLOAT_EQ(soft_copy->soft_gamma_bw, 2.2f);
    EXPECT_FLOAT_EQ(soft_copy->red_shift, 0.1f);
    EXPECT_TRUE(soft_copy->vertical);
    EXPECT_EQ(soft_copy->keystone_element_name, "Left");

    kvn_keystone2element_blacklevel& black = make_blacklevel();
    black.opacity = 0.3f;
    const kvn_wptr<kvn_keystone2element> black_copy = black.duplicate();
    auto* black_made = dynamic_cast<kvn_keystone2element_blacklevel*>(black_copy.target());
    ASSERT_NE(black_made, nullptr);
    EXPECT_FLOAT_EQ(black_made->opacity, 0.3f);

    // With this switch the editor supplies no new element, so both kinds must throw rather than
    // return an empty handle. Their code is M011, whereas the base element's own duplicate()
    // reports M010.
    editor->fail_default_element = true;
    EXPECT_EQ(kvn_test::runtime_error_text([&] { soft.duplicate(); }),
              "M011: Cannot duplicate this type of keystone2 element");
    EXPECT_EQ(kvn_test::runtime_error_text([&] { black.duplicate(); }),
              "M011: Cannot duplicate this type of keystone2 element");
}

TEST_F(KeystoneElementKinds, EachKindHoldsOneProgramWhileItsInstancesLive) {
    // The programs belong to the class, not to an instance, so these two checks also need every
    // element of earlier tests in the process to be gone.
    EXPECT_FALSE(kvn_keystone2element_softedge::softedge_program().exists());
    EXPECT_FALSE(kvn_keystone2element_blacklevel::blacklevel_program().exists());
    // The returned references are dropped on purpose of the test's shape: empty_registries() below
    // destroys the elements, and a kept reference would dangle.
    make_softedge();
    make_softedge();
    EXPECT_TRUE(kvn_keystone2element_softedge::softedge_program().exists());
    EXPECT_FALSE(kvn_keystone2element_blacklevel::blacklevel_program().exists()) << "per kind";
    make_blacklevel();
    EXPECT_TRUE(kvn_keystone2element_blacklevel::blacklevel_program().exists());
    // Emptying the registries destroys the instances of both kinds at once, and each program goes
    // with the last instance of its kind.
    editor->empty_registries();
    EXPECT_FALSE(kvn_keystone2element_softedge::softedge_program().exists()) << "gone with the last instance";
    EXPECT_FALSE(kvn_keystone2element_blacklevel::blacklevel_program().exists());
    // Creation after the count has fallen to zero must build the program anew, so the release may
    // not leave the class in a state that blocks it.
    make_blacklevel();
    EXPECT_TRUE(kvn_keystone2element_blacklevel::blacklevel_program().exists()) << "made again";
}

}  // namespace
