// kvn_color's text and XML forms and its arithmetic; no display needed.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>

#include "foundation/gl/kvn_gl_call_recorder.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_color.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

// Checks how kvn_color is written to and read from text and XML attributes, how it adds, and what
// its pulsing variant sends to GL. The reading tests start from a colour of nines, so a component
// that was not read shows up as 9. The pulsing test swaps the GL function for a capturing one and
// drives the engine clock by hand, so no GL context is needed.
void expect_color(const kvn_color& actual, const kvn_color& expected, const std::string& context) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << context;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << context;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << context;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << context;
}

}  // namespace

TEST(KvnColorText, WritesFourFixedNumbersSeparatedByBlanks) {
    EXPECT_EQ(color_to_string(kvn_color{1.0f, 0.5f, 0.0f, 1.0f}), "1.000000 0.500000 0.000000 1.000000");
    // Components are written as they are: neither -1.5 nor 123 is clamped to the range 0 to 1.
    EXPECT_EQ((kvn_color{0.25f, -1.5f, 123.0f, 0.1f}).color_to_string(), "0.250000 -1.500000 123.000000 0.100000");

    // The formatter appends to the string; what is already in it must survive.
    std::string text = "color: ";
    format_color_components(text, kvn_color{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(text, "color: 0.000000 0.000000 0.000000 1.000000");
}

TEST(KvnColorText, ReadsTokensByPositionAndKeepsWhatItCannotRead) {
    struct row {
        const char* text;
        kvn_color expected;  // read into (9, 9, 9, 9)
    };
    const row rows[] = {
        {"0.5 0.25 1", {0.5f, 0.25f, 1.0f, 9.0f}},
        {"x 0.5", {9.0f, 0.5f, 9.0f, 9.0f}},                         // an unreadable token still counts
        {"  0.1\t\t0.2\r\n0.3 \n 0.4  ", {0.1f, 0.2f, 0.3f, 0.4f}},  // runs of separators
        {"1 2 3 4 5 6", {1.0f, 2.0f, 3.0f, 4.0f}},                   // tokens after the fourth ignored
        {"", {9.0f, 9.0f, 9.0f, 9.0f}},
        {"0.5abc -0.5 +2 1e-1", {9.0f, -0.5f, 2.0f, 0.1f}},  // a token must read whole
        {"nan inf 0,5 .5", {9.0f, 9.0f, 9.0f, 0.5f}},
        {"1.000000 0.500000 0.000000 1.000000", {1.0f, 0.5f, 0.0f, 1.0f}},  // the written form
    };
    for (const auto& r : rows) {
        // Set up afresh for each row, so that no component read from one row can hide a failure in
        // the next.
        kvn_color c{9.0f, 9.0f, 9.0f, 9.0f};
        color_from_string(c, r.text);
        expect_color(c, r.expected, std::string("text \"") + r.text + "\"");
    }
}

TEST(KvnColorXml, SavesAColorElementAndLoadsItBack) {
    TiXmlElement parent("Widget");
    color_save_xml(kvn_color{0.1f, 0.2f, 0.75f, 1.0f}, parent);

    const TiXmlElement* element = parent.FirstChildElement();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Value(), "color");
    EXPECT_EQ(element->NextSiblingElement(), nullptr);
    // Checked by name because the loader leaves a component alone when its attribute is missing.
    for (const char* name : {"r", "g", "b", "a"}) EXPECT_NE(element->Attribute(name), nullptr) << name;

    kvn_color loaded{9.0f, 9.0f, 9.0f, 9.0f};
    color_load_xml(loaded, *element);
    expect_color(loaded, {0.1f, 0.2f, 0.75f, 1.0f}, "round trip");
}

TEST(KvnColorXml, MissingOrUnreadableAttributesLeaveTheirComponents) {
    TiXmlElement element("color");
    element.SetAttribute("r", "0.5");
    element.SetAttribute("b", "blue");
    element.SetAttribute("a", "0.25");

    kvn_color c{9.0f, 9.0f, 9.0f, 9.0f};
    color_load_xml(c, element);
    expect_color(c, {0.5f, 9.0f, 9.0f, 0.25f}, "g missing, b unreadable");
}

TEST(KvnColor, AddSumsComponentsAndReturnsItself) {
    kvn_color c{0.1f, 0.2f, 0.3f, 0.4f};
    kvn_color& result = c.add({0.5f, 0.5f, -0.3f, 0.0f});
    // Comparing addresses shows that add returns the object itself and not a copy, so calls can be
    // chained on it.
    EXPECT_EQ(&result, &c);
    expect_color(c, {0.6f, 0.7f, 0.0f, 0.4f}, "sum");
}

namespace {
// Kept at namespace scope because the GL table takes a plain function pointer, which can't carry
// any state of its own.
kvn_color sent_color;
void GLAPIENTRY capture_color(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { sent_color = {r, g, b, a}; }
}  // namespace

TEST(KvnColor, PulsingColourFollowsEngineTimeAndLeavesTheCurrentColour) {
    // Has to come before the table entry is replaced, since the recorder is what puts the table
    // back when the test ends.
    kvn_test::gl_call_recorder recorder(false);  // no context needed; the table comes back at the end
    kvn_gl.Color4f = &capture_color;
    // A fresh shadow gives the current colour a known start of four zeros, which the last check of
    // this test relies on.
    gl_shadow() = kvn_gl_shadow{};
    struct row {
        // Fractions of a millisecond are dropped: 999.9 counts as 999, and (999 - 500) * 0.001 *
        // 0.3 = 0.1497. At 1250 the remainder is 250, which gives -250 * 0.0003 = -0.075.
        double time_ms;
        float pulse;
    };
    // p = ((t mod 1000) - 500) * 0.001 * 0.3: from -0.15 up to +0.15 once a second.
    const row rows[] = {{0.0, -0.15f}, {500.0, 0.0f}, {999.9, 0.1497f}, {1250.0, -0.075f}, {123456.0, -0.0132f}};
    // With blue at 0 the negative pulses go below zero, and the test expects them unclamped: at t
    // = 0 blue is sent as -0.15.
    const kvn_color base{0.5f, 0.25f, 0.0f, 0.8f};
    for (const auto& r : rows) {
        kvn_shell::set_engine_time(r.time_ms);
        base.set_color_pulsing();
        const std::string context = "t = " + std::to_string(r.time_ms);
        EXPECT_NEAR(sent_color.r, base.r + r.pulse, 1e-6) << context;
        EXPECT_NEAR(sent_color.g, base.g + r.pulse, 1e-6) << context;
        EXPECT_NEAR(sent_color.b, base.b + r.pulse, 1e-6) << context;
        // The pulse is added to red, green and blue only; alpha goes out unchanged.
        EXPECT_FLOAT_EQ(sent_color.a, base.a) << context;
    }
    // Engine time outlives this test, so it is set back to 0.
    kvn_shell::set_engine_time(0.0);
    expect_color(get_current_color(), {0.0f, 0.0f, 0.0f, 0.0f}, "current colour untouched");
}
