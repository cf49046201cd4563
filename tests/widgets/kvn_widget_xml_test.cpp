// The "InnerWidget" element: identifier and bounding box, and the "Route"
// elements written by either end of a route and read back in any order
// without losing, doubling or turning a route onto its own source.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <tinyxml.h>

#include "kvn_fake_route.h"
#include "kvn_widget_test_support.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_audioanalyzer_channels.h"

using kvn_test::as_fake;
using kvn_test::probe_widget;

namespace {

class WidgetXml : public kvn_test::registry_test {
protected:
    // Supplies the routes that store_w and load_xml create in these tests, which is why as_fake
    // can look inside them and made can count them.
    kvn_test::fake_route_maker maker;
};

std::string attribute(const TiXmlElement* element, const char* name) {
    // A null element and an absent attribute both read as "(none)", which keeps them distinct from
    // an attribute that is present but empty.
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? text : "(none)";
}

int attribute_count(const TiXmlElement* element) {
    int count = 0;
    // Unlike attribute(), this needs a real element; null is not handled.
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++count;
    return count;
}

// The InnerWidget that w writes.
std::unique_ptr<TiXmlElement> stored(kvn_widget& w) {
    auto parent = std::make_unique<TiXmlElement>("Button");
    w.store_xml(parent.get());
    // The parent owns its children and is deleted on return, so the caller gets a clone of its
    // own. store_xml must have added an InnerWidget, since the lookup is not checked.
    return std::unique_ptr<TiXmlElement>(parent->FirstChildElement("InnerWidget")->Clone()->ToElement());
}

std::unique_ptr<TiXmlElement> parse_element(const char* xml) {
    TiXmlDocument document;
    document.Parse(xml);
    // Cloned because the document frees its tree at the end of this function. The text must
    // contain a root element.
    return std::unique_ptr<TiXmlElement>(document.RootElement()->Clone()->ToElement());
}

TEST_F(WidgetXml, DefaultBoxWritesOnlyTheIdentifier) {
    // Takes identifier 0, so the widget under test gets 1 and writes it padded to six digits.
    probe_widget first;
    probe_widget w;
    TiXmlElement parent("Button");
    w.store_xml(&parent);
    const TiXmlElement* inner = parent.FirstChildElement("InnerWidget");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(attribute_count(inner), 1);
    EXPECT_EQ(attribute(inner, "id"), "000001");
    EXPECT_EQ(inner->FirstChildElement(), nullptr);
}

TEST_F(WidgetXml, BoundingBoxRoundTripAndMissingCoordinatesStay) {
    probe_widget w;
    w.set_bbox(kvn_rect(0.25f, -1.5f, 3.125f, 1.0f));
    const auto inner = stored(w);
    EXPECT_EQ(attribute(inner.get(), "bboxx1"), "0.25");
    EXPECT_EQ(attribute(inner.get(), "bboxy1"), "-1.5");
    EXPECT_EQ(attribute(inner.get(), "bboxx2"), "3.125");
    // The fourth coordinate has its default, 1, and is therefore left out. Loading then keeps
    // whatever the receiving widget already has there, the 9 below.
    EXPECT_EQ(attribute(inner.get(), "bboxy2"), "(none)");

    probe_widget loaded;
    loaded.set_bbox(kvn_rect(9, 9, 9, 9));
    loaded.load_xml(inner.get(), 0);
    EXPECT_TRUE(loaded.get_bbox().equals(kvn_rect(0.25f, -1.5f, 3.125f, 9.0f)));

    probe_widget untouched;
    untouched.set_bbox(kvn_rect(1, 2, 3, 4));
    // Text that is not a number counts like a missing coordinate: the box stays as it was.
    untouched.load_xml(parse_element("<InnerWidget id=\"000007\" bboxx1=\"junk\"/>").get(), 0);
    EXPECT_TRUE(untouched.get_bbox().equals(kvn_rect(1, 2, 3, 4)));
}

TEST_F(WidgetXml, StoredIdentifierIsRecordedForTheLoadMode) {
    probe_widget w;
    w.load_xml(parse_element("<InnerWidget id=\"000042\"/>").get(), 3);
    // The load mode is part of the key, so the same identifier under mode 0 finds nothing.
    EXPECT_EQ(registry->find_by_id_pair(42, 3).target(), &w);
    EXPECT_FALSE(registry->find_by_id_pair(42, 0));
    probe_widget without_id;
    without_id.load_xml(parse_element("<InnerWidget/>").get(), 5);
    // An element without an identifier records nothing; in particular it is not filed under 0.
    EXPECT_FALSE(registry->find_by_id_pair(0, 5));
}

// Saves a route between two widgets, deletes both, makes two fresh ones
// (with the same addresses) and loads them in the given order.
struct route_case {
    bool source_address;
    bool target_address;
    bool source_loads_first;
};

class WidgetRouteXml : public WidgetXml, public ::testing::WithParamInterface<route_case> {};

TEST_P(WidgetRouteXml, RouteSurvivesSaveAndLoadExactlyOnce) {
    const route_case c = GetParam();
    // Not zero, so that the check of curve_load_mode below proves the mode was passed on to the
    // route.
    const std::int32_t mode = 2;
    std::unique_ptr<TiXmlElement> source_xml, target_xml;
    {
        probe_widget source;  // the first widget of the registry: identifier 0
        probe_widget target;
        ASSERT_EQ(source.get_id(), 0u);
        if (c.source_address) source.set_address("/kvn/test/source");
        if (c.target_address) target.set_address("/kvn/test/target");
        source.store_w(target.self());
        // A mark on the old route. Finding it on the new one shows that the route's own data went
        // through the XML.
        as_fake(source.get_outgoing_routes().front())->expression = "0.5 * x";
        source_xml = stored(source);
        target_xml = stored(target);
        const TiXmlElement* written = source_xml->FirstChildElement("Route");
        // The from_id is the source's address if it has one and its identifier otherwise, here 0
        // in six digits.
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(attribute(written, "from_id"), c.source_address ? "/kvn/test/source" : "000000");
        // The target writes the route too when its source has an address.
        EXPECT_EQ(target_xml->FirstChildElement("Route") != nullptr, c.source_address);
    }
    registry->frame_update();  // deletes the old route
    ASSERT_TRUE(registry->top_layer_widgets().empty());

    probe_widget filler;  // the fresh widgets get other identifiers
    probe_widget source;
    probe_widget target;
    if (c.source_address) source.set_address("/kvn/test/source");
    if (c.target_address) target.set_address("/kvn/test/target");
    // The end that loads first names a partner that has not been loaded yet, so the route may only
    // become complete with the second load. When both ends wrote the route, the second must
    // recognise it and not make another.
    if (c.source_loads_first) {
        source.load_xml(source_xml.get(), mode);
        target.load_xml(target_xml.get(), mode);
    } else {
        target.load_xml(target_xml.get(), mode);
        source.load_xml(source_xml.get(), mode);
    }

    ASSERT_EQ(source.get_outgoing_routes().size(), 1u);
    EXPECT_TRUE(target.get_outgoing_routes().empty());
    auto* route = as_fake(source.get_outgoing_routes().front());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->get_route_source().target(), &source);
    EXPECT_EQ(route->get_route_target().target(), &target);
    EXPECT_EQ(route->expression, "0.5 * x");
    // One load even where both elements describe the route.
    EXPECT_EQ(route->curve_loads, 1);
    EXPECT_EQ(route->curve_load_mode, mode);
    // Routes sit in the registry's top layer, so a doubled one would show up here even if the
    // source did not list it.
    EXPECT_EQ(registry->top_layer_widgets().size(), 1u);
    source.setValue(0.25f);
    registry->frame_update();
    // The value crosses the route during frame_update(). The fake passes it on unchanged and does
    // not apply its expression, which would give 0.125.
    EXPECT_FLOAT_EQ(target.get_value(), 0.25f);
}

// All eight combinations of the three flags.
INSTANTIATE_TEST_SUITE_P(AddressesAndLoadOrders, WidgetRouteXml,
                         ::testing::Values(route_case{false, false, true}, route_case{false, false, false},
                                           route_case{true, false, true}, route_case{true, false, false},
                                           route_case{false, true, true}, route_case{false, true, false},
                                           route_case{true, true, true}, route_case{true, true, false}));

TEST_F(WidgetXml, ReloadingARouteThatExistsAddsNothing) {
    probe_widget source;
    probe_widget target;
    source.set_address("/kvn/test/source");
    source.store_w(target.self());
    const auto source_xml = stored(source);
    const auto target_xml = stored(target);
    // Read again in the same session, as an undo step does, in either order.
    source.load_xml(source_xml.get(), 0);
    target.load_xml(target_xml.get(), 0);
    source.load_xml(source_xml.get(), 1);
    target.load_xml(target_xml.get(), 1);
    EXPECT_EQ(source.get_outgoing_routes().size(), 1u);
    EXPECT_EQ(target.get_incoming_routes().size(), 1u);
    // Also rules out a duplicate that was made and then discarded, which the two size checks would
    // miss.
    EXPECT_EQ(maker.made, 1);
}

class fake_audioanalyzer : public kvn_audioanalyzer_channels {
public:
    fake_audioanalyzer() : previous(kvn_app_context::current().install(this)) {}
    ~fake_audioanalyzer() override { kvn_app_context::current().install(previous); }
    kvn_audioanalyzer_channels* previous;
    void add_channel_slider(int channel, float first, float second, float third) override {
        requests.push_back({static_cast<float>(channel), first, second, third});
        // The slider gets the address that the route names as its source, so it can be found once
        // this call returns. It is kept in sliders because the route needs its source alive.
        auto slider = std::make_unique<probe_widget>();
        slider->set_address(wxString::Format("/kvn/audiochannel%d", channel));
        sliders.push_back(std::move(slider));
    }
    std::vector<std::array<float, 4>> requests;
    std::vector<std::unique_ptr<probe_widget>> sliders;
};

TEST_F(WidgetXml, RoutesFromUnknownAddressesAreSkippedUnlessAnAudioChannelCanBeMade) {
    // Only an address that ends in a channel number, with an analyzer installed, leads to a route;
    // "x" in place of the number, another path and an empty address do not.
    const struct {
        const char* from_id;
        bool analyzer;
        bool routed;
    } rows[] = {{"/kvn/audiochannel3", true, true},
                {"/kvn/audiochannel3", false, false},
                {"/kvn/audiochannelx", true, false},
                {"/kvn/unknown", true, false},
                {"", true, false}};
    for (const auto& r : rows) {
        // Declared before w, so w is destroyed first, while the slider at the other end still
        // exists. Ending with each row also uninstalls the analyzer, which the second row relies
        // on.
        std::unique_ptr<fake_audioanalyzer> analyzer;
        if (r.analyzer) analyzer = std::make_unique<fake_audioanalyzer>();
        probe_widget w;
        const std::string xml = std::string("<InnerWidget id=\"000009\"><Route Function=\"x\" from_id=\"") + r.from_id +
                                "\" to_id=\"000009\"/></InnerWidget>";
        w.load_xml(parse_element(xml.c_str()).get(), 0);
        EXPECT_EQ(w.route_state(), r.routed ? kvn_widget::routes_incoming_only : kvn_widget::routes_none)
            << r.from_id << " " << r.analyzer;
        if (r.routed) {
            ASSERT_EQ(analyzer->requests.size(), 1u);
            // The 3 is read from the end of the address; the other three numbers are the same for
            // any channel in this test.
            EXPECT_EQ(analyzer->requests.front(), (std::array<float, 4>{3.0f, 0.0f, 0.05f, 0.5f}));
            EXPECT_EQ(analyzer->sliders.front()->route_state(), kvn_widget::routes_outgoing_only);
        }
    }
}

}  // namespace
