// XML value helpers that store widget state, against small stand-ins that
// offer only the operations the helpers call, counting every call.
#include "foundation/xml/kvn_xml_widget_values.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/xml/kvn_fake_combo.h"

namespace {

// The member names, with setValue beside get_value, are the ones the concepts checked below
// accept. The setters count their calls, so a test can tell an unchanged value from a setter that
// was never called.
struct fake_widget {
    float value = 0.0f;
    wxString label;
    int set_value_calls = 0;
    int set_label_calls = 0;

    float get_value() const { return value; }
    // Counts before it clamps to 0..1, so a call that changes nothing is counted too.
    void setValue(float v) {
        ++set_value_calls;
        value = std::clamp(v, 0.0f, 1.0f);
    }
    wxString get_label() const { return label; }
    void set_label(wxString text) {
        ++set_label_calls;
        label = text;
    }
};

// given records each number before the clamp, which separates what the helper passed from what the
// control made of it.
struct fake_intcontrol {
    int value = 0;
    int minimum = -10;
    int maximum = 100;
    std::vector<int> given;

    int get_value() const { return value; }
    void set_value(int v) {
        given.push_back(v);
        value = std::clamp(v, minimum, maximum);
    }
};

using kvn_test::fake_combo;

static_assert(kvn_value_widget<fake_widget> && kvn_labelled_widget<fake_widget>);
static_assert(kvn_int_value_control<fake_intcontrol> && kvn_text_combo<fake_combo>);
// An integer control's int value is not a widget's normalised value.
static_assert(!kvn_value_widget<fake_intcontrol>);

// Each test gets a fresh element. e is a member variable because the helpers bind to the pointer
// itself, and text() gives a readable word for a missing attribute.
class XmlWidgetValues : public ::testing::Test {
protected:
    TiXmlElement element{"widgets"};
    TiXmlElement* e = &element;

    const char* text(const char* name) const {
        const char* t = element.Attribute(name);
        return t ? t : "(missing)";
    }
};

TEST_F(XmlWidgetValues, OnOffIsAboveHalf) {
    // The limit is strict: exactly 0.5 is stored as off and 0.51 as on.
    const struct {
        float value;
        const char* stored;
    } cases[] = {{0.0f, "0"}, {0.5f, "0"}, {0.51f, "1"}, {1.0f, "1"}};
    for (const auto& c : cases) {
        fake_widget w;
        w.value = c.value;
        xml_put_widget_bool(e, xml_named_value{"on", &w});
        EXPECT_STREQ(text("on"), c.stored) << c.value;
    }
}

TEST_F(XmlWidgetValues, OnOffReadsAnyPositiveNumberAsOn) {
    const struct {
        const char* stored;
        float value;
    } cases[] = {{"1", 1.0f}, {"2", 1.0f}, {"7x", 1.0f}, {"0", 0.0f}, {"-1", 0.0f}};
    for (const auto& c : cases) {
        fake_widget w;
        // 0.3 is neither of the two possible results, so each row shows that the value was really
        // set.
        w.value = 0.3f;
        element.SetAttribute("on", c.stored);
        xml_get_widget_bool(e, xml_named_value{"on", &w});
        EXPECT_EQ(w.value, c.value) << c.stored;
        // Switching off goes through the setter as well, once per read.
        EXPECT_EQ(w.set_value_calls, 1) << c.stored;
    }
}

TEST_F(XmlWidgetValues, IntControlRoundTripsAndClampsThroughTheControl) {
    fake_intcontrol out;
    out.value = -7;
    xml_put_intcontrol_value(e, xml_named_value{"level", &out});
    EXPECT_STREQ(text("level"), "-7");

    fake_intcontrol in;
    xml_get_intcontrol_value(e, xml_named_value{"level", &in});
    EXPECT_EQ(in.value, -7);

    // The leading number 250 is taken although letters follow, and it lies above the control's
    // maximum of 100.
    element.SetAttribute("level", "250abc");
    xml_get_intcontrol_value(e, xml_named_value{"level", &in});
    EXPECT_EQ(in.given.back(), 250);  // handed over as read ...
    EXPECT_EQ(in.value, 100);         // ... and clamped by the control
}

TEST_F(XmlWidgetValues, LabelRoundTripsAsItStands) {
    fake_widget out;
    out.label = wxString::FromUTF8("Ebene \xc3\xa4 1");
    xml_put_widget_text(e, xml_named_value{"label", &out});
    EXPECT_STREQ(text("label"), "Ebene \xc3\xa4 1");

    fake_widget in;
    xml_get_widget_text(e, xml_named_value{"label", &in});
    EXPECT_EQ(in.label, out.label);
    EXPECT_EQ(in.set_label_calls, 1);
}

TEST_F(XmlWidgetValues, ComboRoundTripsByEntryText) {
    fake_combo out;
    // The entry's text is stored and not its index, so a saved file does not depend on the order
    // of the entries.
    out.selection = 2;
    xml_put_combo_text(e, xml_named_value{"mode", &out});
    EXPECT_STREQ(text("mode"), "Cut");

    fake_combo in;
    xml_get_combo_text(e, xml_named_value{"mode", &in});
    EXPECT_EQ(in.selection, 2);

    // A text the combo does not hold selects nothing new.
    element.SetAttribute("mode", "Wipe");
    // The selection is still 2 from the read before. The record in asked shows that the text did
    // reach the combo, so it is the combo that turns it down.
    xml_get_combo_text(e, xml_named_value{"mode", &in});
    EXPECT_EQ(in.asked.back(), "Wipe");
    EXPECT_EQ(in.selection, 2);
}

TEST_F(XmlWidgetValues, MissingOrNonNumericAttributesCallNothing) {
    // "word" is present but holds no number, which the two number readers treat like a missing
    // attribute.
    element.SetAttribute("word", "on");
    fake_widget w;
    fake_intcontrol control;
    fake_combo combo;
    for (const char* name : {"missing", "word"}) {
        xml_get_widget_bool(e, xml_named_value{name, &w});
        xml_get_intcontrol_value(e, xml_named_value{name, &control});
    }
    // The text readers are tried with the missing name only, since "on" would be a valid text for
    // them.
    xml_get_widget_text(e, xml_named_value{"missing", &w});
    xml_get_combo_text(e, xml_named_value{"missing", &combo});
    EXPECT_EQ(w.set_value_calls, 0);
    EXPECT_EQ(w.set_label_calls, 0);
    EXPECT_TRUE(control.given.empty());
    EXPECT_TRUE(combo.asked.empty());
}

}  // namespace
