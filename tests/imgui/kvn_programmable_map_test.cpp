// The "Trigger" panel's pages: facets placed by the skin's rectangles, no
// facets without a picture (S027), the shipped device skins, the ReSync
// button only where the receiver has key ranges, and one headless frame of
// the panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/iomap/kvn_mappage.h"
#include "editor/iomap/kvn_programmablemap.h"
#include "io/kvn_io_test_fixture.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace {

using namespace kvn_io_test;

// Checks how skins and pictures become facets on a page, and how the panel gathers one page per
// receiver. The page tests feed small XML skins and a plain picture to a page and read back its
// facets, while another test loads the skin files from the program folder. The last test follows a
// value from a posted event through the receiver's list of applied values, then has the panel send
// it again. This receiver differs from its base in reporting key ranges, which is what the ReSync
// button depends on.
class ranged_receiver : public test_receiver {
public:
    using test_receiver::test_receiver;
    bool has_key_ranges() const override { return true; }
};

kvn_mappage::picture flat_picture(int width, int height) {
    kvn_mappage::picture made;
    made.width = width;
    made.height = height;
    // Four bytes a pixel; the cast comes first so that the product is computed in std::size_t
    // rather than int.
    made.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0x80);
    return made;
}

bool logged(const kvn_test::log_recorder& log, const std::string& text) {
    const auto records = log.records();
    // A match anywhere within a record's text is enough, so callers can pass just the distinctive
    // part of a message.
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& record) { return record.text.find(text) != std::string::npos; });
}

class MapPage : public io_test {};

TEST_F(MapPage, FacetsArePlacedByTheSkinRectanglesAsFractionsOfThePicture) {
    // The first face has its corners swapped, so the page has to sort them: x 20 to 30 of 200
    // gives 0.1 to 0.15, and y 10 to 90 of 100 gives 0.1 to 0.9. It is tall, 10 x 80, and expected
    // as a fader; the second is 50 x 50 and expected as a knob. The second also lacks a comment,
    // which brings out the default name.
    const kvn_io_skin skin = kvn_io_skin::read_text(
        "<map iotype=\"midi\">"
        "<face x1=\"30\" y1=\"90\" x2=\"20\" y2=\"10\" keyA=\"0\" keyB=\"7\" comment=\"Volume\"/>"
        "<face x1=\"100\" y1=\"0\" x2=\"150\" y2=\"50\" keyA=\"0\" keyB=\"16\"/>"
        "</map>");
    kvn_mappage page(receiver.get(), flat_picture(200, 100), skin);
    ASSERT_EQ(page.facets().size(), 2u);
    const kvn_io_map_facet& fader = *page.facets()[0];
    EXPECT_FLOAT_EQ(fader.rectangle().left, 0.1f);
    EXPECT_FLOAT_EQ(fader.rectangle().top, 0.1f);
    EXPECT_FLOAT_EQ(fader.rectangle().right, 0.15f);
    EXPECT_FLOAT_EQ(fader.rectangle().bottom, 0.9f);
    EXPECT_EQ(fader.shape(), kvn_io_skin::fader);
    EXPECT_EQ(fader.get_name(), "Volume");
    EXPECT_EQ(page.facets()[1]->shape(), kvn_io_skin::knob);
    EXPECT_EQ(page.facets()[1]->get_name(), "Drag patch/slider/button here to connect");
    EXPECT_EQ(page.receiver(), receiver.get());
    // Building the page also enters the facet under its key pair in the receiver.
    EXPECT_EQ(receiver->key_entry(0, 7)->facets.size(), 1u);
}

TEST_F(MapPage, WithoutAPictureTheGoodSkinMakesNoFacets) {
    const kvn_io_skin skin = kvn_io_skin::read_text(
        "<map iotype=\"keyboard\"><face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" keyA=\"0\" keyB=\"65\"/></map>");
    // The skin itself is valid here, so the empty picture is what keeps the facets away.
    kvn_mappage page(receiver.get(), kvn_mappage::picture{}, skin);
    EXPECT_TRUE(page.facets().empty());
    EXPECT_TRUE(logged(log, "S027: Cannot load skin in programmable map"));
    EXPECT_EQ(page.texture(), 0u);
}

TEST_F(MapPage, AReceiverThatGoesFirstLeavesItsFacetsHarmless) {
    // Held by pointer so that the test can destroy it while the page still exists.
    auto midi = std::make_unique<test_receiver>(*receivers, "midi");
    const kvn_io_skin skin = kvn_io_skin::read_text(
        "<map iotype=\"midi\"><face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" keyA=\"0\" keyB=\"1\"/></map>");
    kvn_mappage page(midi.get(), flat_picture(20, 20), skin);
    midi.reset();
    // The page and its facet must both let go of the destroyed receiver; the facet itself stays,
    // and posting through it has to do nothing.
    EXPECT_EQ(page.receiver(), nullptr);
    ASSERT_EQ(page.facets().size(), 1u);
    EXPECT_EQ(page.facets()[0]->receiver(), nullptr);
    page.facets()[0]->post(1.0f);  // nothing to post to
}

TEST(MapSkins, TheShippedDeviceSkinsLoad) {
    struct shipped {
        const char* base;
        int width, height;
        kvn_io_skin::device_type device;
        std::size_t faces;
    };
    for (const shipped& s : {shipped{"/skin/io/keyboard/Keyboardmap_DE", 760, 330, kvn_io_skin::keyboard, 37},
                             shipped{"/skin/io/midi/Midimap_Standard", 900, 460, kvn_io_skin::midi, 48},
                             shipped{"/skin/io/dmx/dmxmap", 840, 240, kvn_io_skin::dmx, 24}}) {
        SCOPED_TRACE(s.base);
        // Picture and description share this base name and differ in their extension. The face
        // count guards against entries lost while reading.
        const std::string base = std::string(KVN_TEST_PROGRAM_FOLDER) + s.base;
        const kvn_mappage::picture picture = kvn_mappage::load_picture(base + ".png");
        EXPECT_EQ(picture.width, s.width);
        EXPECT_EQ(picture.height, s.height);
        const kvn_io_skin skin = kvn_io_skin::read_file(base + ".xml");
        EXPECT_TRUE(skin.error.empty()) << skin.error;
        EXPECT_EQ(skin.device, s.device);
        EXPECT_EQ(skin.faces.size(), s.faces);
    }
    // A missing file yields an unloaded picture rather than an exception.
    EXPECT_FALSE(kvn_mappage::load_picture("/nonexistent/skin.png").loaded());
}

TEST_F(MapPage, ReSyncShowsOnlyWhereTheReceiverHasKeyRangesAndResendsItsValues) {
    test_receiver keyboard(*receivers, "keyboard");
    test_receiver midi(*receivers, "midi");
    ranged_receiver dmx(*receivers, "dmx");
    // Naming a map that does not exist leaves the pages without a keymap, which is logged, yet the
    // panel must still make all three. The settings have to be in place before the panel is
    // constructed.
    config_store->set_string("/io/keyboard/", "io_map", "none_such");
    config_store->set_string("/io/midi/", "io_map", "none_such");
    config_store->set_string("/io/dmx/", "io_map", "none_such");
    kvn_programmablemap panel(*config_store, &keyboard, &midi, &dmx);
    ASSERT_EQ(panel.pages().size(), 3u);
    // Pages follow the order of the constructor's receivers: keyboard, midi, dmx.
    EXPECT_FALSE(kvn_programmablemap::shows_resync(*panel.pages()[0]));
    EXPECT_FALSE(kvn_programmablemap::shows_resync(*panel.pages()[1]));
    EXPECT_TRUE(kvn_programmablemap::shows_resync(*panel.pages()[2]));
    EXPECT_EQ(panel.page_names(), (std::vector<wxString>{"Keyboard", "Midi", "DMX"}));
    EXPECT_EQ(panel.get_type_id(), 18);
    EXPECT_EQ(panel.get_name(), "Drag-Drop IO Programming Map");
    EXPECT_TRUE(logged(log, "no keymap file"));

    // One headless frame of the panel with its tabs.
    kvn_test::imgui_test_context imgui(400.0f, 300.0f);
    imgui.frame(1.0f, 1.0f, false, [&] { panel.draw_imgui_panel(); });
    EXPECT_EQ(panel.selection(), 0u);

    // ReSync posts the chosen page's mapped key pairs again.
    dmx.build_mapping_ui([] {
        TiXmlElement section("config0");
        section.InsertEndChild(mapline(0, 5, "/kvn/a", 1));
        return section;
    }());
    widget("/kvn/a");
    // Gives the receiver a value to repeat later. The plain frame() is the fixture's and not an
    // ImGui frame; it runs before the count is taken, so this first value is already included.
    dmx.post_event(0, 5, event(0.5f));
    frame(0.0);
    std::size_t applied = dmx.applied.size();
    t_widget_notification resync;
    resync.id = kvn_programmablemap::resync_index;
    resync.kind = 1.0f;
    // Page 0 is still chosen, so the same notification must leave the dmx receiver alone.
    panel.receive_notification(resync);
    frame(0.0);
    EXPECT_EQ(dmx.applied.size(), applied) << "the keyboard page is chosen";
    panel.select_page(2);
    // Drawing the tabs must not undo a page chosen from code, hence the selection is checked after
    // two frames.
    imgui.frame(1.0f, 1.0f, false, [&] { panel.draw_imgui_panel(); });
    imgui.frame(1.0f, 1.0f, false, [&] { panel.draw_imgui_panel(); });
    EXPECT_EQ(panel.selection(), 2u);
    panel.receive_notification(resync);
    frame(0.0);
    EXPECT_EQ(dmx.applied.size(), applied + 1);
}

}  // namespace
