// Routes between widgets: store_w with its duplicate refusal, the route
// lists and route state, the per-frame pass, and the detaching of routes
// when either end goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <wx/log.h>

#include "kvn_fake_route.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"

using kvn_test::as_fake;
using kvn_test::probe_widget;
using kvn_test::runtime_error_text;

namespace {

class WidgetRoutes : public kvn_test::registry_test {
protected:
    // store_w gets its routes from a route maker and throws std::logic_error when there is none,
    // so the fixture holds one for the length of each test. It also counts the routes it made.
    kvn_test::fake_route_maker maker;
};

long count_of(const std::vector<std::string>& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
}

TEST_F(WidgetRoutes, StoreWLinksBothEndsOnceAndRefusesTheDuplicate) {
    kvn_test::log_recorder log;
    // wxLog drops messages beyond its log level, so debug messages have to be let through before
    // the first store_w or the counts below would be zero.
    wxLog::SetLogLevel(wxLOG_Debug);
    probe_widget source;
    probe_widget target;
    source.store_w(target.self());
    // The second call neither throws nor makes a route: the maker's count stays at one, so the
    // duplicate is found before a new route is asked for.
    source.store_w(target.self());

    EXPECT_EQ(maker.made, 1);
    ASSERT_EQ(source.get_outgoing_routes().size(), 1u);
    ASSERT_EQ(target.get_incoming_routes().size(), 1u);
    const kvn_wptr<kvn_route> route = source.get_outgoing_routes().front();
    EXPECT_EQ(target.get_incoming_routes().front(), route);
    EXPECT_EQ(route->get_type_id(), kvn_widget_kind::route);
    EXPECT_EQ(registry->top_layer_widgets().size(), 1u);
    // A route is a widget too and sits in the registry's top layer, which both ends only refer to
    // through weak pointers.
    EXPECT_EQ(registry->top_layer_widgets().front(), kvn_wptr<kvn_widget>(route));
    EXPECT_TRUE(registry->is_updating_widget(source.self()));
    EXPECT_TRUE(registry->is_updating_widget(target.self()));
    const auto debug = log.texts(wxLOG_Debug);
    EXPECT_EQ(count_of(debug, "appended route"), 1);
    EXPECT_EQ(count_of(debug, "cowardly refusing to add duplicate route"), 1);
}

TEST_F(WidgetRoutes, RouteStateTellsWhichListsHoldRoutes) {
    probe_widget a, b, c, lone;
    a.store_w(b.self());
    EXPECT_EQ(a.route_state(), kvn_widget::routes_outgoing_only);
    EXPECT_EQ(b.route_state(), kvn_widget::routes_incoming_only);
    // Now a has a route to b and one from c. Once the route to b is removed below, the one from c
    // must remain, which leaves a with incoming routes only.
    c.store_w(a.self());
    EXPECT_EQ(a.route_state(), kvn_widget::routes_both);
    EXPECT_EQ(lone.route_state(), kvn_widget::routes_none);
    // Removing takes the route out of both lists of a widget.
    const kvn_wptr<kvn_route> route = a.get_outgoing_routes().front();
    a.remove_route(route);
    EXPECT_EQ(a.route_state(), kvn_widget::routes_incoming_only);
}

TEST_F(WidgetRoutes, FrameUpdatePassesTheSourceValueOn) {
    probe_widget source, target;
    source.store_w(target.self());
    source.setValue(0.7f);
    // One frame runs the route exactly once and carries 0.7 from source to target.
    registry->frame_update();
    EXPECT_FLOAT_EQ(target.get_value(), 0.7f);
    EXPECT_EQ(as_fake(source.get_outgoing_routes().front())->evaluations, 1);
}

TEST_F(WidgetRoutes, DestroyingEitherEndDetachesAndDeletesTheRoute) {
    for (const bool destroy_source : {true, false}) {
        auto source = std::make_unique<probe_widget>();
        auto target = std::make_unique<probe_widget>();
        source->store_w(target->self());
        // The weak pointer doesn't keep the route alive, so it can tell when the route is really
        // deleted.
        const kvn_wptr<kvn_route> route = source->get_outgoing_routes().front();
        auto& survivor = destroy_source ? *target : *source;
        (destroy_source ? source : target).reset();
        // Losing a route takes two steps: the destroyed end detaches it from the survivor at once,
        // but the route object lives on until the next frame update. Code that holds a route
        // pointer may therefore still find it set after an end has gone.
        EXPECT_EQ(survivor.route_state(), kvn_widget::routes_none) << destroy_source;
        EXPECT_TRUE(route) << "deleted only at the next frame update";
        registry->frame_update();
        EXPECT_FALSE(route) << destroy_source;
        EXPECT_TRUE(registry->top_layer_widgets().empty());
    }
}

TEST_F(WidgetRoutes, ARouteToItselfGoesWithItsWidget) {
    auto w = std::make_unique<probe_widget>();
    // The same route is in both lists of one widget, so the widget's destruction meets it twice
    // and must still detach and delete it properly.
    w->store_w(w->self());
    EXPECT_EQ(w->route_state(), kvn_widget::routes_both);
    const kvn_wptr<kvn_route> route = w->get_outgoing_routes().front();
    w.reset();
    registry->frame_update();
    EXPECT_FALSE(route);
}

TEST_F(WidgetRoutes, EmptyTargetsAndEmptiedRoutesFailLoudly) {
    probe_widget source, target;
    // The empty target is refused before the maker is called, so no route without an end comes
    // into being.
    EXPECT_EQ(runtime_error_text([&] { source.store_w(kvn_wptr<kvn_widget>()); }), "Null pointer");
    EXPECT_EQ(maker.made, 0);
    source.store_w(target.self());
    // Deleting the top layer deletes the route without detaching it.
    registry->reset();
    // The source's list still has its entry, but the pointer in it is now empty. Both the frame
    // pass and the XML output throw on such an entry instead of skipping it.
    EXPECT_EQ(runtime_error_text([&] { source.update(); }), "Null pointer");
    TiXmlElement parent("Button");
    EXPECT_EQ(runtime_error_text([&] { source.store_xml(&parent); }), "Null pointer");
}

TEST(WidgetRoutesWithoutMaker, StoreWNeedsARouteMaker) {
    // Declared before the widgets so that it is destroyed after them. This test uses no fixture,
    // so there is no route maker.
    kvn_widgetregistry registry;
    probe_widget source, target;
    EXPECT_THROW(source.store_w(target.self()), std::logic_error);
    // The failed call leaves no half-linked route behind in the source.
    EXPECT_EQ(source.route_state(), kvn_widget::routes_none);
}

}  // namespace
