// The IO programming map's keys: skin XML read into faces with their shapes
// (and its errors), and the facets that stand for the faces: lines made
// from dropped widgets and patches, the flash after a trigger, the events a
// click posts, and a facet dropped on the status field removing its lines.
#include "io/kvn_io_map_facet.h"
#include "io/kvn_io_skin.h"
#include "kvn_io_test_fixture.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "widgets/events/kvn_mouse_dispatch.h"

namespace {

using namespace kvn_io_test;

TEST(IoSkinXml, FacesTakeTheirShapeFromTheDeviceAndTheirSize) {
    // Without a claviature attribute the size decides: 10 by 50 is a fader, 10 by 10 a knob, 10 by
    // 40 a button. With one, the size does not matter, as the 10 by 10 black key shows. Key 62 has
    // its corners swapped; put in order they are 20, 40 to 30, 90, again 10 by 50 and so a fader.
    const kvn_io_skin midi = kvn_io_skin::read_text(
        "<map iotype=\"midi\">"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"50\" keyA=\"1\" keyB=\"7\" comment=\"Volume\"/>"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" keyA=\"1\" keyB=\"10\"/>"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"40\" keyA=\"1\" keyB=\"11\"/>"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" keyA=\"1\" keyB=\"60\" claviature=\"black\"/>"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"80\" keyA=\"1\" keyB=\"61\" claviature=\"white\"/>"
        "<face x1=\"30\" y1=\"90\" x2=\"20\" y2=\"40\" keyA=\"1\" keyB=\"62\"/>"
        "<face x1=\"0\" y1=\"0\" x2=\"10\" keyA=\"1\" keyB=\"63\"/>"
        "<face x1=\"0\" y1=\"zero\" x2=\"10\" y2=\"10\" keyA=\"1\" keyB=\"64\"/>"
        "</map>");
    ASSERT_TRUE(midi.error.empty());
    EXPECT_EQ(midi.device, kvn_io_skin::midi);
    struct face_case {
        std::int32_t keyB, shape, x1, y1, x2, y2;
    };
    const std::vector<face_case> expected = {
        {7, kvn_io_skin::fader, 0, 0, 10, 50},      {10, kvn_io_skin::knob, 0, 0, 10, 10},
        {11, kvn_io_skin::button, 0, 0, 10, 40},    {60, kvn_io_skin::black_key, 0, 0, 10, 10},
        {61, kvn_io_skin::white_key, 0, 0, 10, 80}, {62, kvn_io_skin::fader, 20, 40, 30, 90},
    };
    // Eight faces are written and six expected: key 63 has no y2, and key 64 has a word for y1.
    // The count is asserted first because the loop indexes midi.faces by the expected list.
    ASSERT_EQ(midi.faces.size(), expected.size()) << "faces without their six numbers are passed over";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].keyB);
        const kvn_io_skin::face& face = midi.faces[i];
        EXPECT_EQ(face.keyB, expected[i].keyB);
        EXPECT_EQ(face.shape, expected[i].shape);
        EXPECT_EQ((std::vector<int>{face.x1, face.y1, face.x2, face.y2}),
                  (std::vector<int>{expected[i].x1, expected[i].y1, expected[i].x2, expected[i].y2}));
    }
    EXPECT_EQ(midi.faces[0].comment, "Volume");

    // The face has the 10 by 50 size that makes a fader on midi. On a keyboard it is a button and
    // on dmx a bar, so the device comes before the size.
    for (const auto& [type, shape] : {std::pair{"keyboard", kvn_io_skin::button}, std::pair{"dmx", kvn_io_skin::bar}}) {
        const std::string text = std::string("<map iotype=\"") + type +
                                 "\"><face x1=\"0\" y1=\"0\" x2=\"10\" y2=\"50\" keyA=\"0\" keyB=\"65\"/></map>";
        const kvn_io_skin skin = kvn_io_skin::read_text(text);
        ASSERT_EQ(skin.faces.size(), 1u) << type;
        EXPECT_EQ(skin.faces[0].shape, shape) << type;
    }
}

TEST(IoSkinXml, UnreadableOrUntypedSkinsMakeNoFaces) {
    struct error_case {
        const char* text;
        const char* error;
    };
    // Two messages cover the cases. Text that is empty or breaks off counts as no file at all, and
    // a type that is absent is treated like one that is unknown. A map that is refused for its
    // type gives no faces even if it holds a complete one.
    for (const error_case& c : {
             error_case{"", "no keymap file"},
             error_case{"<map iotype=\"midi\"><face x1=\"0\"", "no keymap file"},
             error_case{"<map><face x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" keyA=\"0\" keyB=\"0\"/></map>",
                        "please specify type of map"},
             error_case{"<map iotype=\"wii\"/>", "please specify type of map"},
         }) {
        SCOPED_TRACE(c.text);
        const kvn_io_skin skin = kvn_io_skin::read_text(c.text);
        EXPECT_EQ(skin.error, c.error);
        EXPECT_TRUE(skin.faces.empty());
    }
    EXPECT_EQ(kvn_io_skin::read_file("/nonexistent/skin.xml").error, "no keymap file");
}

class IoMapFacet : public io_test {
protected:
    // The fake must be declared before shift_installed, which is built from it. Members are
    // destroyed in reverse order, so the fake also outlives it.
    kvn_fake_shift_key shift;
    kvn_scoped_install<kvn_shift_key_reader> shift_installed{shift};
    // Where a facet lies plays no part in these tests, so they all share the same four fractions.
    kvn_io_map_facet::fractions whole{0.0f, 0.0f, 1.0f, 1.0f};
};

TEST_F(IoMapFacet, DroppedWidgetsAndPatchesBecomeLinesOfTheFacetsKeys) {
    test_receiver keyboard(*receivers, "keyboard");
    test_receiver midi(*receivers, "midi");
    target_widget slider;
    slider.kind = kvn_widget_kind::slider;
    slider.set_address("/kvn/output/opacity");
    kvn_io_map_facet key(kvn_io_skin::keyboard, kvn_io_skin::button, keyboard, 0, 65, whole);
    kvn_io_map_facet fader(kvn_io_skin::midi, kvn_io_skin::fader, midi, 1, 7, whole);
    key.connect_widget(slider.self());
    fader.connect_widget(slider.self());
    key.connect_patch("/kvn/set", 4);
    fader.connect_patch("/kvn/set", 4);
    // The entry is used without a null check, so this may only be called for a key pair that
    // something has been connected to.
    const auto lines = [](const kvn_iobase& on, int a, int b) {
        std::vector<std::string> texts;
        for (const kvn_iomapline& line : on.key_entry(a, b)->lines)
            texts.push_back(line.address + " " + std::to_string(line.type) + " " + std::to_string(line.delta) + " " +
                            std::to_string(line.time));
        return texts;
    };
    // std::to_string writes six decimals, hence 0.100000. The lines stand in the order of the
    // drops. The button keeps patch index 4 as the delta of a type 3 line, while the fader gets
    // type 1 with delta 0.
    EXPECT_EQ(lines(keyboard, 0, 65),
              (std::vector<std::string>{"/kvn/output/opacity 8 0.100000 100.000000", "/kvn/set 3 4.000000 0.000000"}));
    EXPECT_EQ(lines(midi, 1, 7),
              (std::vector<std::string>{"/kvn/output/opacity 1 0.000000 0.000000", "/kvn/set 1 0.000000 0.000000"}));
}

TEST_F(IoMapFacet, ATriggerLightsTheFacetForASecond) {
    load_lines({mapline(1, 2, "/kvn/a", 1)});
    widget("/kvn/a");
    // All three facets stand for the same key pair, so one event lights them all and the
    // differences in opacity come from their shapes alone.
    kvn_io_map_facet button(kvn_io_skin::keyboard, kvn_io_skin::button, *receiver, 1, 2, whole);
    kvn_io_map_facet knob(kvn_io_skin::midi, kvn_io_skin::knob, *receiver, 1, 2, whole);
    kvn_io_map_facet fader(kvn_io_skin::midi, kvn_io_skin::fader, *receiver, 1, 2, whole);
    EXPECT_EQ(button.flash_opacity(5000), 0.0f);
    frame(5000.0);
    receiver->post_event(1, 2, event(0.6f));
    frame(5000.0);
    EXPECT_FLOAT_EQ(button.value(), 0.6f);
    // The flash counts from the time of the frame that handled the event.
    EXPECT_EQ(button.flash_time(), 5000);
    EXPECT_FLOAT_EQ(button.flash_opacity(5000), 1.0f);
    // The light fades evenly over 1000: after 250 it is 1 - 0.25 = 0.75, and at 6000 it is exactly
    // 0. A knob reaches only 0.16 of that and a fader 0.4, so at 5250 they stand at 0.12 and 0.3.
    EXPECT_FLOAT_EQ(button.flash_opacity(5250), 0.75f);
    EXPECT_FLOAT_EQ(knob.flash_opacity(5250), 0.16f * 0.75f);
    EXPECT_FLOAT_EQ(fader.flash_opacity(5250), 0.4f * 0.75f);
    EXPECT_EQ(button.flash_opacity(6000), 0.0f);
}

TEST_F(IoMapFacet, ClicksPostPressAndReleaseOnlyOnKeysAndMovesPostTheHeight) {
    kvn_io_map_facet key(kvn_io_skin::keyboard, kvn_io_skin::button, *receiver, 1, 2, whole);
    kvn_io_map_facet knob(kvn_io_skin::midi, kvn_io_skin::knob, *receiver, 1, 3, whole);
    std::vector<std::string> posted;
    load_lines({mapline(1, 2, "/kvn/a", 1), mapline(1, 3, "/kvn/b", 1)});
    // What the facets post is watched at the receiver's end, as "keyB:value:source:mode". Cutting
    // the value to four characters turns "1.000000" into "1.00".
    receiver->on_input = [&](const kvn_io_event& e, const kvn_iomapline& line) {
        posted.push_back(std::to_string(line.keyB) + ":" + std::to_string(e.value).substr(0, 4) + ":" +
                         std::to_string(e.source) + ":" + std::to_string(e.mode));
    };
    widget("/kvn/a");
    widget("/kvn/b");
    for (kvn_io_map_facet* facet : {&key, &knob}) {
        t_widget_mouse_event press;
        press.kind = kvn_mouse_kind::press;
        facet->handle_mouseevent(press);
        // A frame after each mouse event handles what it posted before the next one comes, so
        // press and release are recorded one by one: 1 for the press, 0 for the release.
        frame(0.0);
        t_widget_mouse_event release;
        release.kind = kvn_mouse_kind::release;
        facet->handle_mouseevent(release);
        frame(0.0);
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"2:1.00:1:1", "2:0.00:1:1"})) << "a knob posts only when moved";
}

TEST_F(IoMapFacet, DroppedOnTheStatusFieldItRemovesItsLines) {
    load_lines({mapline(1, 2, "/kvn/a", 1), mapline(1, 2, "/kvn/b", 1), mapline(1, 3, "/kvn/c", 1)});
    kvn_io_map_facet key(kvn_io_skin::keyboard, kvn_io_skin::button, *receiver, 1, 2, whole);
    target_widget& panel = widget("/kvn/panel");
    EXPECT_FALSE(key.dropped_on(panel.self(), 0));
    EXPECT_EQ(receiver->key_entry(1, 2)->lines.size(), 2u);
    target_widget& status = widget("/kvn/status");
    // The kind marks a widget as the status field, not its address. The panel above is refused for
    // its kind, and the lines stay.
    status.kind = kvn_io_map_facet::status_field_kind;
    EXPECT_TRUE(key.dropped_on(status.self(), 0));
    EXPECT_TRUE(receiver->key_entry(1, 2)->lines.empty());
    // The entry outlives its lines, so whether a key is mapped has to be judged by the lines and
    // not by the presence of an entry.
    EXPECT_FALSE(receiver->is_key_mapped(1, 2));
    EXPECT_EQ(receiver->key_entry(1, 3)->lines.size(), 1u);

    // Dragged there with Shift: the release finds the status field under
    // the pointer in the registry of the receiver's program.
    kvn_io_map_facet other(kvn_io_skin::keyboard, kvn_io_skin::button, *receiver, 1, 3, whole);
    registry->drop_target = status.self();
    // With Shift down the release counts as the end of a drag and not of a click, so it looks for
    // a target under the pointer. Both the key and the drop target are reset afterwards.
    shift.down = true;
    t_widget_mouse_event release;
    release.kind = kvn_mouse_kind::release;
    other.handle_mouseevent(release);
    shift.down = false;
    registry->drop_target = {};
    EXPECT_TRUE(receiver->key_entry(1, 3)->lines.empty());
}

TEST_F(IoMapFacet, AFacetLeavesItsReceiverWhenItGoes) {
    load_lines({mapline(1, 2, "/kvn/a", 1)});
    widget("/kvn/a");
    {
        // A facet enters itself in the key's entry when it is made and must leave in its
        // destructor. The entry lives on in the receiver, and the next event would otherwise be
        // passed to a facet that no longer exists.
        kvn_io_map_facet key(kvn_io_skin::keyboard, kvn_io_skin::button, *receiver, 1, 2, whole);
        EXPECT_EQ(receiver->key_entry(1, 2)->facets.size(), 1u);
    }
    EXPECT_TRUE(receiver->key_entry(1, 2)->facets.empty());
    receiver->post_event(1, 2, event(0.5f));
    frame(0.0);  // no facet is told
}

}  // namespace
