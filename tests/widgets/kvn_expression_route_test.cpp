// The program's routes: formulas with their clamping, delta and receiver
// functions, frozen routes, Curve mode, the "Route" element in both address
// forms, unresolved and vanishing ends, and the editor's linear templates,
// reset and favourites.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <tinyxml.h>
#include <wx/log.h>

#include "kvn_fake_route_services.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/routes/kvn_expression_route.h"
#include "widgetkinds/routes/kvn_route_favourites.h"
#include "widgetkinds/routes/kvn_route_templates.h"

using kvn_test::probe_widget;
using device = kvn_route_services::device;

namespace {

// The services member installs its route maker when the fixture is built, so store_w in a test
// body creates real expression routes. Widgets are locals of the test body and are therefore
// destroyed before the services that their routes use.
class ExpressionRoute : public kvn_test::registry_test {
protected:
    // Storing a reference to the target in the source is what creates the route. The result is
    // looked up as the source's first outgoing route, so this returns the new route only for a
    // source that had none before.
    kvn_expression_route& connect(probe_widget& from, probe_widget& to) {
        from.store_w(to.self());
        return route_of(from);
    }
    // A missing route makes at(0) throw and a route of another class throws here, so a wrong setup
    // ends the test with an exception instead of a null dereference.
    static kvn_expression_route& route_of(const probe_widget& from) {
        auto* route = dynamic_cast<kvn_expression_route*>(from.get_outgoing_routes().at(0).target());
        if (!route) throw std::logic_error("no expression route");
        return *route;
    }
    // One frame: the source's value, then the registry's per-frame pass.
    void frame(probe_widget& source, float value) {
        // The value has to be set before the registry's pass, because that pass evaluates the
        // routes and should read this frame's value.
        source.setValue(value);
        registry->frame_update();
    }

    kvn_test::fake_route_services services;
};

TEST_F(ExpressionRoute, DefaultFormulaPassesTheValueAndResultsAreClamped) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    EXPECT_EQ(route.get_expression(), "1.000 * x");
    EXPECT_EQ(route.get_type_id(), kvn_widget_kind::route);
    frame(source, 0.35f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.35f);

    kvn_test::log_recorder log;
    const wxLogLevel level = wxLog::GetLogLevel();
    // The NaN message is logged at debug level, so the level is raised for it to reach the
    // recorder and put back after the loop so that later tests are not affected.
    wxLog::SetLogLevel(wxLOG_Debug);
    struct clamp_case {
        const char* formula;
        float expected;
    };
    // With x = 0.35, "x + 0.9" gives 1.25 and is cut to 1, while "0.2 + 0.6 * x" gives 0.2 + 0.21
    // = 0.41 and passes unchanged. "0/0" is NaN, which arrives as 0 and leaves the debug message
    // checked below.
    for (const clamp_case& c : {clamp_case{"1.7", 1.0f}, clamp_case{"-0.2", 0.0f}, clamp_case{"x + 0.9", 1.0f},
                                clamp_case{"0.2 + 0.6 * x", 0.41f}, clamp_case{"0/0", 0.0f}}) {
        SCOPED_TRACE(c.formula);
        // 0.5 is none of the expected results, so a formula that wrote nothing would fail the
        // check instead of passing on the previous case's value.
        target.setValue(0.5f);
        route.set_expression(c.formula);
        frame(source, 0.35f);
        EXPECT_NEAR(target.get_value(), c.expected, 1e-6);
    }
    wxLog::SetLogLevel(level);
    const auto debug = log.texts(wxLOG_Debug);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "NaN in kvn_widget::setValue"), debug.end());
}

TEST_F(ExpressionRoute, DeltaSumsOnlyIncreasesAndIsSeenOneFrameLate) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    route.set_expression("delta");
    // The increases are 0.2 (from 0), 0.3, none and 0.3, so the sum after each frame is 0.2, 0.5,
    // 0.5 and 0.8. The formula is evaluated before the current increase is added and sees 0, 0.2,
    // 0.5 and 0.5; get_delta() afterwards returns the full 0.8.
    const float values[] = {0.2f, 0.5f, 0.3f, 0.6f};
    const float seen[] = {0.0f, 0.2f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        frame(source, values[i]);
        EXPECT_NEAR(target.get_value(), seen[i], 1e-6) << "frame " << i;
    }
    EXPECT_NEAR(route.get_delta(), 0.8, 1e-6);
}

TEST_F(ExpressionRoute, CommentIsKeptInTheFunctionButNotCompiled) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    // The words after the slashes would not compile as a formula, so the target receiving 0.25
    // shows that they were cut off first. The stored attribute still carries the whole text.
    route.set_expression("x // 0/0 is not read");
    frame(source, 0.25f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.25f);
    TiXmlElement parent("InnerWidget");
    route.store_xml(&parent);
    EXPECT_STREQ(parent.FirstChildElement("Route")->Attribute("Function"), "x // 0/0 is not read");
}

TEST_F(ExpressionRoute, ReceiverFunctionsReadTheLastValuesOrGiveZero) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    // The table is keyed by device and two numbers. dmx() takes a single argument, which is looked
    // up as the second number with 0 as the first.
    services.values[{device::midi, 1, 64}] = 0.75f;
    services.values[{device::keyboard, 0, 65}] = 0.5f;
    services.values[{device::wii, 2, 3}] = 0.25f;
    services.values[{device::dmx, 0, 5}] = 0.125f;
    struct reader_case {
        const char* formula;
        float expected;
    };
    // Arguments are cut to whole numbers, not rounded: midi(1.9, 64.2) reads entry (1, 64). Entry
    // (1, 65) is not in the table and gives 0. With x = 0.4, clamp limits 0.8 to 0.3, mod(7, 4) /
    // 4 is 3 / 4, and ceil(x) / 2 is 1 / 2.
    for (const reader_case& c :
         {reader_case{"midi(1, 64)", 0.75f}, reader_case{"midi(1.9, 64.2)", 0.75f}, reader_case{"midi(1, 65)", 0.0f},
          reader_case{"keyboard(0, 65)", 0.5f}, reader_case{"wii(2, 3)", 0.25f}, reader_case{"dmx(5)", 0.125f},
          reader_case{"clamp(2 * x, 0.1, 0.3)", 0.3f}, reader_case{"mod(7, 4) / 4", 0.75f},
          reader_case{"ceil(x) / 2", 0.5f}}) {
        SCOPED_TRACE(c.formula);
        route.set_expression(c.formula);
        frame(source, 0.4f);
        EXPECT_NEAR(target.get_value(), c.expected, 1e-6);
    }
    // Without any receivers the readers give 0.
    kvn_expression_route lone(nullptr, source.self(), target.self());
    // This route is built directly with null services and evaluated by hand, so no registry pass
    // is involved. The 0.5 shows that the rest of the formula still counts when the reader has
    // nothing to ask.
    lone.set_expression("0.5 + midi(1, 64)");
    lone.evaluate();
    EXPECT_FLOAT_EQ(target.get_value(), 0.5f);
}

TEST_F(ExpressionRoute, FrozenRouteAdvancesDeltaButLeavesTheTarget) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    route.set_frozen(true);
    target.setValue(0.9f);
    frame(source, 0.3f);
    frame(source, 0.6f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.9f);
    // The two frames add 0.3 each to the sum although nothing was written to the target. Once
    // thawed, the route writes 0.6 even though the source's value did not change in that frame.
    EXPECT_NEAR(route.get_delta(), 0.6, 1e-6);
    route.set_frozen(false);
    frame(source, 0.6f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.6f);
}

TEST_F(ExpressionRoute, CurveModeReadsTheCurveAtTheSinglePrecisionValue) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    route.set_mode(kvn_expression_route::route_mode::curve);
    // The curve is the straight line from (0, 1) to (1, 0), that is y = 1 - x, so an input of 0.1
    // should give 0.9.
    route.curve().set_curve({{0.0, 1.0}, {1.0, 0.0}}, 0, kvn_splinecontrol::linear);
    const double x = 0.1;  // not a float
    source.setValue(static_cast<float>(x));
    registry->frame_update();
    // This comparison is exact on purpose: 0.1 as a double and as a float differ, so a position
    // taken from the double would fail here.
    EXPECT_EQ(route.curve().get_position(), static_cast<float>(x));
    EXPECT_FLOAT_EQ(target.get_value(), route.curve().evaluate(static_cast<float>(x)).second);
    EXPECT_NEAR(target.get_value(), 0.9, 1e-6);
}

// The element a widget writes, read back after its routes are gone.
std::unique_ptr<TiXmlElement> written_element(kvn_widget& widget) {
    // The parent owns the written child and deletes it on return, so the caller gets a copy of its
    // own, which can be loaded after the route itself has been removed.
    TiXmlElement parent("parent");
    widget.store_xml(&parent);
    return std::make_unique<TiXmlElement>(*parent.FirstChildElement("InnerWidget"));
}

TEST_F(ExpressionRoute, RouteElementRoundTripsWithAnAddressedSource) {
    probe_widget source, target;
    source.set_address("/kvn/probe/source");
    kvn_expression_route& route = connect(source, target);
    route.set_expression("1.0 - x // inverted");
    route.set_mode(kvn_expression_route::route_mode::curve);
    // With an address on the source, the route is written into the target's element, and loading
    // that element into the target brings it back on the source. The next test has the address on
    // the target and finds the route in the source's element instead.
    const auto element = written_element(target);
    const TiXmlElement* written = element->FirstChildElement("Route");
    ASSERT_NE(written, nullptr);
    EXPECT_STREQ(written->Attribute("from_id"), "/kvn/probe/source");
    EXPECT_EQ(written->Attribute("to_id"), target.get_address_or_id().utf8_string());
    EXPECT_STREQ(written->Attribute("Mode"), "Curve");
    EXPECT_NE(written->FirstChildElement("SplineCurve"), nullptr);

    // The old route has to be off the source before loading: a second route to the same target is
    // refused, and route_of would then return the old one and prove nothing.
    route.remove();
    registry->frame_update();
    ASSERT_TRUE(source.get_outgoing_routes().empty());
    target.load_xml(element.get(), 0);
    kvn_expression_route& loaded = route_of(source);
    EXPECT_EQ(loaded.get_expression(), "1.0 - x // inverted");
    EXPECT_EQ(loaded.get_mode(), kvn_expression_route::route_mode::curve);
    EXPECT_EQ(loaded.get_route_target(), target.self());
    // The Wire window's sliders and plot show the formula read, not the
    // default one, and the text keeps its comment.
    EXPECT_TRUE(loaded.is_template_recognised());
    EXPECT_EQ(loaded.get_base(), 1.0);
    EXPECT_EQ(loaded.get_range(), -1.0);
}

TEST_F(ExpressionRoute, RouteElementRoundTripsWithAnAddressedTarget) {
    probe_widget source, target;
    target.set_address("/kvn/probe/target");
    kvn_expression_route& route = connect(source, target);
    route.set_expression("0.5 * x");
    const auto element = written_element(source);
    const TiXmlElement* written = element->FirstChildElement("Route");
    ASSERT_NE(written, nullptr);
    EXPECT_STREQ(written->Attribute("to_id"), "/kvn/probe/target");
    // Expression mode writes no "Mode" attribute, and an element without one loads as expression
    // mode, as checked below.
    EXPECT_EQ(written->Attribute("Mode"), nullptr);

    route.remove();
    registry->frame_update();
    source.load_xml(element.get(), 0);
    kvn_expression_route& loaded = route_of(source);
    EXPECT_EQ(loaded.get_route_target(), target.self());
    EXPECT_EQ(loaded.get_mode(), kvn_expression_route::route_mode::expression);
    frame(source, 0.8f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.4f);
}

TEST_F(ExpressionRoute, TargetIdNamingNothingDoesNothingAndWritesNoToId) {
    probe_widget source, target;
    source.load_xml(written_element(source).get(), 3);
    TiXmlElement element("InnerWidget");
    TiXmlElement route_element("Route");
    route_element.SetAttribute("Function", "1.0 - x");
    route_element.SetAttribute("from_id", "000001");
    // No widget has this id. The route is created all the same and stays on the source, but it
    // finds no target when it is evaluated.
    route_element.SetAttribute("to_id", "987654");
    element.InsertEndChild(route_element);
    kvn_test::log_recorder log;
    source.load_xml(&element, 3);
    ASSERT_EQ(source.get_outgoing_routes().size(), 1u);
    target.setValue(0.2f);
    frame(source, 0.7f);
    frame(source, 0.7f);
    // Had the formula reached the target, it would hold 1.0 - 0.7 = 0.3; it still has 0.2 after
    // two frames.
    EXPECT_FLOAT_EQ(target.get_value(), 0.2f);
    TiXmlElement parent("parent");
    route_of(source).store_xml(&parent);
    EXPECT_EQ(parent.FirstChildElement("Route")->Attribute("to_id"), nullptr);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(ExpressionRoute, BadFunctionFromAFileIsLoggedAndSetsNothing) {
    probe_widget source, target;
    target.set_address("/kvn/probe/bad");
    TiXmlElement element("InnerWidget");
    TiXmlElement route_element("Route");
    // The formula breaks off after its operator and cannot compile.
    route_element.SetAttribute("Function", "1.0 - ");
    route_element.SetAttribute("from_id", "000001");
    route_element.SetAttribute("to_id", "/kvn/probe/bad");
    element.InsertEndChild(route_element);
    kvn_test::log_recorder log;
    source.load_xml(&element, 0);
    kvn_expression_route& route = route_of(source);
    // The text still reads as the default formula, but the route does not run it: the default
    // would pass 0.7 on, while the target keeps its 0.2 until a formula that compiles is set.
    EXPECT_EQ(route.get_expression(), "1.000 * x");
    bool logged = false;
    for (const auto& record : log.records()) logged |= record.text.find("IO047") != std::string::npos;
    EXPECT_TRUE(logged);
    target.setValue(0.2f);
    frame(source, 0.7f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.2f);
    // A formula that compiles takes over.
    route.set_expression("x");
    frame(source, 0.7f);
    EXPECT_FLOAT_EQ(target.get_value(), 0.7f);
}

TEST_F(ExpressionRoute, EitherEndDyingDetachesAndDeletesTheRoute) {
    for (const bool source_dies : {true, false}) {
        SCOPED_TRACE(source_dies ? "source dies" : "target dies");
        auto source = std::make_unique<probe_widget>();
        auto target = std::make_unique<probe_widget>();
        connect(*source, *target);
        // The single top layer widget is the route itself, so an empty list after the frame pass
        // means that the route was deleted.
        ASSERT_EQ(registry->top_layer_widgets().size(), 1u);
        (source_dies ? source : target).reset();
        registry->frame_update();
        EXPECT_TRUE(registry->top_layer_widgets().empty());
        // One of the two pointers is null by now, so in each round just the surviving end is
        // checked for a leftover reference to the route.
        if (source) {
            EXPECT_TRUE(source->get_outgoing_routes().empty());
        }
        if (target) {
            EXPECT_TRUE(target->get_incoming_routes().empty());
        }
    }
}

TEST_F(ExpressionRoute, SecondRouteToTheSameTargetIsRefused) {
    probe_widget source, target;
    connect(source, target);
    // This repeats the call that connect() made. Neither the source's list nor the top layer may
    // grow, so no stray route is left behind outside the list either.
    source.store_w(target.self());
    EXPECT_EQ(source.get_outgoing_routes().size(), 1u);
    EXPECT_EQ(registry->top_layer_widgets().size(), 1u);
}

// ---- the editor's templates, reset and favourites

TEST(RouteTemplates, LinearFormsAreRecognisedAndRewritten) {
    // For a formula that is not recognised, the last three fields are not read, because the loop
    // goes on to the next case before comparing them.
    struct template_case {
        const char* formula;
        bool recognised;
        double base;
        double range;
        const char* canonical;
    };
    // Rebuilding writes three decimals and keeps the recognised form: "1.0 - x" stays "1.000 - x".
    // A subtracted factor becomes a negative range, so "0.8 - 0.4 * x" comes back as "0.800 +
    // -0.400 * x". A trailing comment does not prevent recognition but is missing from the rebuilt
    // text.
    for (const template_case& c : {
             template_case{"0.5 + 0.25 * x", true, 0.5, 0.25, "0.500 + 0.250 * x"},
             template_case{"0.8 - 0.4 * x", true, 0.8, -0.4, "0.800 + -0.400 * x"},
             template_case{"0.2 * x", true, 0.0, 0.2, "0.200 * x"},
             template_case{"1.0 - x", true, 1.0, -1.0, "1.000 - x"},
             template_case{"0.25 + x", true, 0.25, 1.0, "0.250 + x"},
             template_case{"1.0 - x                         // the negative", true, 1.0, -1.0, "1.000 - x"},
             template_case{"sin(x)", false, 0.0, 0.0, ""},
         }) {
        SCOPED_TRACE(c.formula);
        const auto found = kvn_route_templates::recognise(c.formula);
        ASSERT_EQ(found.has_value(), c.recognised);
        if (!found) continue;
        EXPECT_NEAR(found->base, c.base, 1e-9);
        EXPECT_NEAR(found->range, c.range, 1e-9);
        EXPECT_EQ(kvn_route_templates::rebuild(found->form, found->base, found->range), c.canonical);
    }
}

TEST_F(ExpressionRoute, EditingRecognisesTemplatesAndKeepsTheLastGoodFormula) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    // A recognised formula is replaced by its rebuilt text, both in the route and in the edit
    // field, unlike set_expression, which keeps the text as given.
    route.edit("0.5 + 0.25 * x");
    EXPECT_EQ(route.get_expression(), "0.500 + 0.250 * x");
    EXPECT_EQ(route.get_edit_text(), "0.500 + 0.250 * x");
    EXPECT_TRUE(route.is_template_recognised());
    route.edit("sin(x)");
    EXPECT_FALSE(route.is_template_recognised());
    EXPECT_EQ(route.get_base(), 0.0);
    EXPECT_EQ(route.get_range(), 0.0);
    // The edit field keeps the unfinished text so that typing can go on, while the route holds on
    // to "sin(x)", the last formula that compiled.
    route.edit("0.2 + 0.6 *");
    EXPECT_FALSE(route.is_expression_valid());
    EXPECT_EQ(route.get_expression(), "sin(x)");
    EXPECT_EQ(route.get_edit_text(), "0.2 + 0.6 *");
    // Moving the base slider rewrites into base + range * x.
    route.set_base_range(0.3, 0.5);
    // The rebuilt formula replaces the broken text, which also makes the expression valid again.
    route.rebuild_expression(0);
    EXPECT_EQ(route.get_expression(), "0.300 + 0.500 * x");
    EXPECT_TRUE(route.is_expression_valid());
    route.choose(route.get_templates()[1]);
    EXPECT_EQ(route.get_expression(), "1.000 - x");
}

TEST_F(ExpressionRoute, ResetRestoresTheLastGoodFormulaThenTheDefault) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    route.edit("0.8 - 0.4 * x");
    route.edit("0.8 - ");
    ASSERT_FALSE(route.is_expression_valid());
    // The first reset only discards the broken text and returns to the last good formula. The
    // second finds a valid formula and goes on to the default, so a reset after a typing error
    // does not lose the formula in use.
    route.reset();
    EXPECT_TRUE(route.is_expression_valid());
    EXPECT_EQ(route.get_edit_text(), "0.800 + -0.400 * x");
    route.reset();
    EXPECT_EQ(route.get_expression(), "1.000 * x");
    EXPECT_EQ(route.get_edit_text(), "1.000 * x");
    // In Curve mode the curve goes back to the diagonal.
    route.set_mode(kvn_expression_route::route_mode::curve);
    route.curve().set_curve({{0.0, 1.0}, {1.0, 0.0}}, 0, kvn_splinecontrol::linear);
    route.reset();
    // The curve set above would give 0.7 at 0.3. After the reset it has five points of catmull
    // type and gives 0.3 back, within a tolerance wider than the one for the linear curve.
    EXPECT_EQ(route.curve().pivot_points().size(), 5u);
    EXPECT_EQ(route.curve().get_curve_type(), kvn_splinecontrol::catmull);
    EXPECT_NEAR(route.curve().evaluate(0.3).second, 0.3, 1e-3);
}

TEST_F(ExpressionRoute, FavouritesAreStoredUnderRouteEditingAndRemoved) {
    probe_widget source, target;
    kvn_expression_route& route = connect(source, target);
    route.edit("0.2 + 0.6 * x");
    route.add_favourite({"x * x"});
    // Loading the list from the store makes the next check cover what was saved, not only what the
    // route holds in memory. The route's formula appears in its rewritten form, behind the entry
    // that was passed in.
    route.favourites() = kvn_route_favourites::load(services.config());
    EXPECT_EQ(route.favourites(), (std::vector<std::string>{"x * x", "0.200 + 0.600 * x"}));
    route.remove_favourite(0);
    // The removal is already in the store without a separate save, since this load sees one entry.
    EXPECT_EQ(kvn_route_favourites::load(services.config()), (std::vector<std::string>{"0.200 + 0.600 * x"}));
    const auto section = services.config().get_section_copy("/routeediting/");
    int children = 0;
    // Counting the section's elements shows that the removed favourite leaves no element behind,
    // which the loaded list alone might not reveal.
    for (const TiXmlElement* child = section->FirstChildElement(); child; child = child->NextSiblingElement())
        ++children;
    EXPECT_EQ(children, 1);
}

}  // namespace
