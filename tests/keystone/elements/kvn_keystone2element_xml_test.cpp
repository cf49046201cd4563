// "Keystone2Element": a hand-written element saves back the same, damaged
// files load what they can and report, and duplication and renaming.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/report/kvn_report.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_uvpivot.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::keystone_element_test;

// The first difference between two element trees (names, attributes in
// order, child elements in order), or empty when there is none. The
// widget identifiers ("id" of "InnerWidget") differ between runs.
std::string keystone_xml_difference(const TiXmlElement& want, const TiXmlElement& got, const std::string& path) {
    // The path grows with each level, so the message names the place of the difference, for
    // example "/Keystone2Element/Keystone2Pivot".
    const std::string here = path + "/" + want.Value();
    if (std::string(want.Value()) != got.Value()) return here + ": element " + got.Value();
    const bool inner = std::string(want.Value()) == "InnerWidget";
    const TiXmlAttribute* a = want.FirstAttribute();
    const TiXmlAttribute* b = got.FirstAttribute();
    // Both lists are walked in step instead of being looked up by name, so the same attributes in
    // another order count as a difference.
    for (; a && b; a = a->Next(), b = b->Next()) {
        if (std::string(a->Name()) != b->Name()) return here + ": attribute " + b->Name() + " where " + a->Name();
        // Skipped only after the names were compared: the "id" must still be there, in the same
        // place, and just its value may differ.
        if (inner && std::string(a->Name()) == "id") continue;
        // Values are compared as text, so "0.5" and "0.50" differ. This holds the writer to the
        // number format of the stored file.
        if (std::string(a->Value()) != b->Value())
            return here + "@" + a->Name() + ": " + b->Value() + " where " + a->Value();
    }
    // The loop stops at the end of the shorter list, so a pointer that is still set means the
    // other tree has more attributes. The children below are checked the same way.
    if (a || b) return here + ": attribute count";
    const TiXmlElement* x = want.FirstChildElement();
    const TiXmlElement* y = got.FirstChildElement();
    for (; x && y; x = x->NextSiblingElement(), y = y->NextSiblingElement()) {
        // Goes depth first and returns at once, so the first difference in document order is
        // reported.
        const std::string inside = keystone_xml_difference(*x, *y, here);
        if (!inside.empty()) return inside;
    }
    if (x || y) return here + ": child count";
    return {};
}

std::vector<std::string> keystone_xml_all_texts(const kvn_test::log_recorder& log) {
    std::vector<std::string> texts;
    for (const kvn_test::log_record& record : log.records()) texts.push_back(record.text);
    return texts;
}

// Matches a part of the text, so a test does not depend on the rest of the line.
bool keystone_xml_logged(const kvn_test::log_recorder& log, const std::string& part) {
    for (const std::string& text : keystone_xml_all_texts(log)) {
        if (text.find(part) != std::string::npos) return true;
    }
    return false;
}

// An element of n x n empty "Keystone2Pivot" children with the given
// attributes text.
std::string keystone_xml_element_text(const std::string& attributes, int pivot_children) {
    // The attributes are inserted as they are, so the caller writes the quotes and escapes. The
    // number of children should be at least the square of the pivots per side, or the load reports
    // a missing pivot.
    std::string text = "<Keystone2Element " + attributes + ">";
    for (int i = 0; i < pivot_children; ++i) text += "<Keystone2Pivot/>";
    return text + "</Keystone2Element>";
}

class KeystoneElementXml : public keystone_element_test {
protected:
    void SetUp() override {
        keystone_element_test::SetUp();
        reset_error_session();
    }

    void load_text(kvn_keystone2element& element, const std::string& text) {
        // Cleared first because parsing adds to what the document already holds; a second call
        // would otherwise still find the first call's root element.
        document.Clear();
        document.Parse(text.c_str());
        // A failed assertion leaves only this helper, so the calling test runs on with an element
        // that was not loaded.
        ASSERT_FALSE(document.Error()) << text;
        element.load_xml(document.RootElement(), 0);
    }

    TiXmlDocument document;
    // Lives as long as the fixture object, so it holds everything from SetUp on. Tests with
    // several cases have to clear it between them.
    kvn_test::log_recorder log;
};

// A suite name of its own, so that a filter can pick or leave out the test that needs the fixture
// directory.
class KeystoneElementFixture : public KeystoneElementXml {};

TEST_F(KeystoneElementFixture, HandWrittenThreeByThreeElementSavesBackTheSame) {
    // Without KVN_TEST_FIXTURES the test fails; it is not skipped.
    const char* fixtures = std::getenv("KVN_TEST_FIXTURES");
    ASSERT_NE(fixtures, nullptr);
    TiXmlDocument file((std::string(fixtures) + "/keystone/element_3x3.xml").c_str());
    ASSERT_TRUE(file.LoadFile()) << file.ErrorDesc();
    // A reference into file, which must stay alive until the comparison at the end.
    const TiXmlElement& stored = *file.RootElement();

    // Made with 2 pivots per side, so the 9 pivots below show that the load rebuilt the grid to
    // the stored size.
    kvn_keystone2element& element = make_element(2);
    element.load_xml(&stored, 0);
    // front() would be invalid on an empty list, but gtest evaluates the message only when the
    // check fails, and then there is at least one text.
    EXPECT_TRUE(keystone_xml_all_texts(log).empty()) << keystone_xml_all_texts(log).front();

    EXPECT_EQ(element.keystone_element_name, wxString::FromUTF8("B\xC3\xBChne links"));
    EXPECT_EQ(element.pivots.size(), 9u);
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::pivot);
    EXPECT_TRUE(element.uv_pivot->drag_locked == false);
    // The stored pivot positions already include rotation and scale. Both are noted as applied, so
    // that they are not applied a second time to positions that have them.
    EXPECT_EQ(element.applied_rotation, 1500.0f) << "loaded pivots count as turned";
    EXPECT_EQ(element.applied_scale, 80);
    EXPECT_NEAR(element.get_element_position().first, 0.1, 1e-6);
    // A tolerance is used because the values went through decimal text; the index in the message
    // tells which of the four edges is off.
    const auto near_rect = [](const t_kvn_keystone2element_base::rect4& got,
                              const t_kvn_keystone2element_base::rect4& want) {
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
    };
    near_rect(element.output_rect, {-0.6f, -0.52f, 0.61f, 0.55f});
    near_rect(element.texture_rect, {0.0f, 0.0f, 1.0f, 1.0f});
    // Pivots are stored column by column: index 5 in a grid of 3 is column 1, row 2, so u is 1/2
    // and v is 2/2.
    EXPECT_EQ(pivot_at(element, 5).get_uv(), std::make_pair(0.5, 1.0)) << "grid places come from the grid";

    TiXmlElement holder("holder");
    element.store_xml(&holder);
    ASSERT_NE(holder.FirstChildElement(), nullptr);
    EXPECT_EQ(keystone_xml_difference(stored, *holder.FirstChildElement(), ""), "");
}

TEST_F(KeystoneElementXml, MissingAttributesKeepTheirValuesAndMissingModeIsLock) {
    kvn_keystone2element& element = make_element(2);
    // Every field set here differs from its default, so keeping a value and resetting it can be
    // told apart after the load.
    element.set_edit_mode(kvn_keystone_edit_mode::pivot);
    element.video_track_number = 3;
    element.fopacity = 0.7f;
    element.keystone_element_name = "Kept";
    // An attribute that is present but empty is not the same as a missing one: name and helper
    // texture fall back to their defaults, while the missing ones keep the field's value. Four
    // children fill the grid of 2 by 2, so nothing is reported.
    load_text(element, keystone_xml_element_text("keystone_element_name=\"\" helper_texture=\"\"", 4));
    EXPECT_TRUE(keystone_xml_all_texts(log).empty());
    EXPECT_EQ(element.get_construction_mode(), kvn_keystone_edit_mode::lock);
    EXPECT_TRUE(element.uv_pivot->drag_locked) << "the UV handle is locked in Lock";
    EXPECT_EQ(element.video_track_number, 3);
    EXPECT_EQ(element.fopacity, 0.7f);
    EXPECT_EQ(element.inumpivots, 2);
    EXPECT_EQ(element.keystone_element_name, "Element") << "an empty name becomes the type label";
    EXPECT_EQ(element.helper_texture, "Video");
    EXPECT_EQ(element.type, kvn_keystone2element::type_plain);
}

TEST_F(KeystoneElementXml, TooFewPivotsReportsAndKeepsWhatWasRead) {
    kvn_keystone2element& element = make_element(2);
    // Three pivots per side need 9 children, but only 4 follow. Each has its own transX, so the
    // checks also show that pivots are read in document order.
    std::string text = "<Keystone2Element inumpivots=\"3\" keystone_element_name=\"Partial\">";
    for (int i = 0; i < 4; ++i)
        text += "<Keystone2Pivot u_coord=\"0.25\"><Pivot transX=\"" + std::to_string(i) + "\"/></Keystone2Pivot>";
    text += "</Keystone2Element>";
    load_text(element, text);
    EXPECT_TRUE(keystone_xml_logged(log, "Null pointer at xml_pivot"));
    EXPECT_EQ(element.keystone_element_name, "Partial");
    // The grid has its full size before the pivots are read, so a short file leaves valid pivots
    // in the remaining places and no gaps.
    ASSERT_EQ(element.pivots.size(), 9u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pivot_at(element, i).get_x(), static_cast<float>(i)) << i;
        EXPECT_EQ(pivot_at(element, i).get_u(), 0.25f) << i;
    }
    // Index 8 is the last column and the last row, the corner that a fresh grid puts at x 0.5.
    EXPECT_NEAR(pivot_at(element, 8).get_x(), 0.5, 1e-6) << "not read: where the grid put it";
    EXPECT_TRUE(element.is_mesh_dirty());
}

TEST_F(KeystoneElementXml, LayoutValuesAreClampedOnLoadWithAnInformationLine) {
    struct clamp_case {
        const char* attribute;
        const char* value;
        int want;
    };
    // The limits are 2 to 8 pivots per side, 2 to 128 for the precision and 1 to 200 for the
    // scale. Values beyond them end at the nearest limit: 9 pivots become 8, a scale of -20
    // becomes 1.
    const clamp_case cases[] = {
        {"inumpivots", "1", 2}, {"inumpivots", "0", 2}, {"inumpivots", "-5", 2},
        {"inumpivots", "9", 8}, {"iprecision", "1", 2}, {"iprecision", "500", 128},
        {"iscale", "0", 1},     {"iscale", "-20", 1},   {"iscale", "1000", 200},
    };
    for (const clamp_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute << "=" << c.value);
        // Without this, the line logged by an earlier case would satisfy the check for the current
        // one.
        log.clear();
        kvn_keystone2element& element = make_element(2);
        // 64 children are enough for the largest grid, 8 by 8, so no case runs short of pivots.
        // With a smaller grid, the pivot count below must follow the clamped value and not the
        // number of children.
        load_text(element, keystone_xml_element_text(std::string(c.attribute) + "=\"" + c.value + "\"", 64));
        const int got = std::string(c.attribute) == "inumpivots"
                            ? element.inumpivots
                            : (std::string(c.attribute) == "iprecision" ? element.iprecision : element.iscale);
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(keystone_xml_logged(log, std::string("is outside"))) << "an information line";
        EXPECT_EQ(element.pivots.size(), static_cast<std::size_t>(element.inumpivots * element.inumpivots));
        for (const auto& pivot : element.pivots) EXPECT_TRUE(std::isfinite(pivot->get_x()));
    }
}

TEST_F(KeystoneElementXml, NanAndInfiniteNumbersReadLikeMissingOnes) {
    // "1e999" is no special word but too large for a floating-point number, so it becomes infinite
    // when read. It has to be caught by the value and not by the text.
    const char* values[] = {"nan", "NaN", "inf", "-inf", "1e999", "-nan"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        kvn_keystone2element& element = make_element(2);
        element.frotation = 0.0f;
        // 0.4 lets a kept opacity be told from a reset one.
        element.fopacity = 0.4f;
        element.iscale = 100;
        const std::string v = std::string("\"") + value + "\"";
        // An integer reads its leading digits ("1e999" is 1); the others
        // are no integer at all.
        const std::string integers = std::string(value) == "1e999"
                                         ? std::string()
                                         : " iscale=" + v + " iprecision=" + v + " video_track_number=" + v;
        load_text(element, keystone_xml_element_text("frotation=" + v + " fopacity=" + v + integers, 4));
        EXPECT_EQ(element.frotation, 0.0f);
        EXPECT_EQ(element.fopacity, 0.4f);
        EXPECT_EQ(element.iscale, 100);
        EXPECT_EQ(element.iprecision, 10);
        EXPECT_EQ(element.video_track_number, 0);
        // The rotation that counts as applied follows the field that was kept. A NaN here would
        // spread to the pivots with the next rotation, hence the check of each position below.
        EXPECT_EQ(element.applied_rotation, 0.0f);
        for (const auto& pivot : element.pivots) EXPECT_TRUE(std::isfinite(pivot->get_x()));
    }
}

TEST_F(KeystoneElementXml, ALoadWithoutAnElementReportsInsteadOfThrowing) {
    kvn_keystone2element& element = make_element(2);
    // The null element is reported in the log and the load returns, so a caller gets no exception
    // to handle.
    EXPECT_NO_THROW(element.load_xml(nullptr, 0));
    EXPECT_TRUE(keystone_xml_logged(log, "Null pointer"));
}

TEST_F(KeystoneElementXml, DuplicateCopiesEverythingButTheElementUvSwitch) {
    kvn_keystone2element& element = make_element(3);
    element.keystone_element_name = "Left";
    // Changed away from the default, since only then can the copy show that the switch is not
    // carried over.
    element.use_element_uv = false;
    element.video_track_number = 2;
    // Index 4 is the middle of the grid of 3 by 3. Moving and colouring it shows that the copy
    // takes single pivots and does not just lay out a regular grid.
    pivot_at(element, 4).set_position_d({0.1, 0.2});
    pivot_at(element, 4).set_color({0.5f, 0.5f, 0.5f, 1.0f});

    const kvn_wptr<kvn_keystone2element> copy = element.duplicate();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.target(), &element);
    // The copy goes to the end of the editor's list, after the elements already there.
    EXPECT_EQ(editor->elements.back(), copy.target());
    EXPECT_TRUE(copy->use_element_uv) << "not saved, so not copied";
    EXPECT_EQ(copy->pivots.size(), 9u);
    // If the handles were shared, moving a pivot of the copy would also move the original's.
    EXPECT_NE(copy->pivots[4].target(), element.pivots[4].target()) << "pivots of its own";

    TiXmlElement original("holder");
    element.store_xml(&original);
    TiXmlElement copied("holder");
    copy->store_xml(&copied);
    // Comparing the saved form covers every stored value, the pivots included, without listing the
    // fields. A new field that is saved is covered as well, but one that is not saved needs a
    // check of its own, as the UV switch has above.
    EXPECT_EQ(keystone_xml_difference(*original.FirstChildElement(), *copied.FirstChildElement(), ""), "");
    EXPECT_EQ(original.FirstChildElement()->Attribute("use_element_uv"), nullptr);
}

TEST_F(KeystoneElementXml, DuplicateWithoutANewElementFailsWithItsCode) {
    kvn_keystone2element& element = make_element(2);
    editor->fail_default_element = true;
    // The failure is an exception with a code, so a caller never has to test the returned handle
    // for this case.
    EXPECT_EQ(kvn_test::runtime_error_text([&] { element.duplicate(); }), "M010: Cannot duplicate keystone2 element");
}

TEST_F(KeystoneElementXml, RenameUpdatesThePreloadsThatNamedTheElement) {
    kvn_keystone2element& element = make_element(2);
    element.keystone_element_name = "Left";
    // "Left" stands in the list twice, so an update that stops at the first match would fail.
    editor->preload_bank.mapping_element_names = {"Left", "Right", "Left"};
    // The counter proves that the preloads were not even asked, which an unchanged list alone
    // could not show.
    element.rename("Left");
    EXPECT_EQ(editor->preload_bank.rename_calls, 0) << "its own name changes nothing";
    element.rename("Stage");
    EXPECT_EQ(element.keystone_element_name, "Stage");
    EXPECT_EQ(element.get_name(), "Stage");
    // Both entries change, keep their places, and leave "Right" alone.
    EXPECT_EQ(editor->preload_bank.mapping_element_names, (std::vector<wxString>{"Stage", "Right", "Stage"}));
}

}  // namespace
