// What a receiver gives the IO programming map and the re-index of a map:
// the preview pictures of a key's targets, the key ranges, controls and
// patches released over a key that become mapping lines, and word of
// receivers that come and go.
#include "io/kvn_io_key_connector.h"
#include "kvn_io_test_fixture.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

using namespace kvn_io_test;

// The fixture adds two helpers: one makes live widgets that an address can find, the other turns a
// key pair's lines into text. Whole sets of lines can then be compared in one expectation, and a
// failure prints them readably.
class IoKeys : public io_test {
protected:
    // The fixture's list owns the widget through a unique_ptr, so the returned reference stays
    // good when later calls make the list grow. An empty address skips set_address altogether,
    // which is how a test gets a control that no line can name.
    target_widget& addressed(const std::string& address, int kind = kvn_widget_kind::panel) {
        widgets.push_back(std::make_unique<target_widget>());
        target_widget& made = *widgets.back();
        made.kind = kind;
        if (!address.empty()) made.set_address(wxString::FromUTF8(address));
        return made;
    }
    // The lines of the key pair as "address type delta time".
    static std::vector<std::string> lines_of(const kvn_iobase& on, int keyA, int keyB) {
        std::vector<std::string> texts;
        const kvn_iokeyentry* key = on.key_entry(keyA, keyB);
        // A key pair without an entry gives the same empty list as an entry without lines. A test
        // that must tell the two apart has to ask key_entry itself.
        if (!key) return texts;
        for (const kvn_iomapline& line : key->lines) {
            std::ostringstream text;
            // Numbers go through stream formatting, so a delta of 0.1 reads "0.1" and a time of
            // 100 reads "100", without padding zeros. The expected texts in the tables depend on
            // this.
            text << line.address << " " << line.type << " " << line.delta << " " << line.time;
            texts.push_back(text.str());
        }
        return texts;
    }
};

// A set answering "/kvn/set", its patches its numbered parts by index.
class test_set : public kvn_address_subresolver {
public:
    int get_type_id() const override { return kvn_widget_kind::panel; }
    // Only the address of the set itself resolves. If a token is left over after it, the answer is
    // an empty pointer, as for an address nobody has.
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t) override {
        return tokens.HasMoreTokens() ? kvn_wptr<kvn_widget>() : self();
    }
    // The index is signed, so it is checked for below zero before the cast, which would turn -1
    // into a huge unsigned number. With two patches, 0 and 1 give a widget and 5 gives an empty
    // pointer.
    kvn_wptr<kvn_widget> get_numbered_part(std::int32_t index) const override {
        if (index < 0 || index >= static_cast<std::int32_t>(patches.size())) return {};
        return patches[static_cast<std::size_t>(index)]->self();
    }
    std::vector<kvn_widget*> patches;
};

// A key of the programming map, as the map's facet forwards to the IO core.
class test_facet : public kvn_mapfacet {
public:
    // The shape is passed through because it can change the line a patch makes, as the patch table
    // below shows. Both overrides drop the connector's bool, so tests that need the answer call
    // the public connector member directly.
    test_facet(kvn_iobase& receiver, int keyA, int keyB, int shape) : connector(receiver, keyA, keyB, shape) {}
    void connect_widget(const kvn_wptr<kvn_widget>& widget) override { connector.connect_widget(widget); }
    void connect_patch(const wxString& set_address, std::int32_t patch_index) override {
        connector.connect_patch(set_address.utf8_string(), patch_index);
    }
    kvn_io_key_connector connector;
};

TEST_F(IoKeys, PreviewsAreThoseOfPreloadClipsAndOfTheSetsPatchAtTheDelta) {
    target_widget& clip = addressed("/kvn/preloadclip/3");
    target_widget& dark_clip = addressed("/kvn/preloadclip/4");
    target_widget& not_preload = addressed("/kvn/tracklayer/1");
    target_widget& first = addressed("/kvn/patchholder/1");
    target_widget& second = addressed("/kvn/patchholder/2");
    test_set set;
    // The set lives on this test's stack. Its name is given an empty pointer again at the end, so
    // that the registry the fixture holds is not left answering for a set that is gone.
    registry->enter_address_resolver("set", kvn_wptr<kvn_address_subresolver>(&set),
                                     {.any_case = false, .numbered = false, .names_before_parent = false});
    set.patches = {&first, &second};
    services.clip_textures = {{&clip, 41}, {&not_preload, 43}};
    services.patch_textures = {{&first, 51}, {&second, 52}};
    // Key 1/1 gets five lines, of which two yield a picture, in the order of the lines: clip 3
    // gives 41, and the set at delta 1.7 gives 52. The delta is cut down to index 1; rounded to 2
    // it would lie past the last patch and give nothing. The tracklayer does have a texture, 43,
    // so its absence shows that the kind of target decides.
    load_lines({mapline(1, 1, "/kvn/preloadclip/3", 1), mapline(1, 1, "/kvn/preloadclip/4", 3),
                mapline(1, 1, "/kvn/tracklayer/1", 1), mapline(1, 1, "/kvn/set", 3, 1.7), mapline(1, 1, "/kvn/gone", 1),
                mapline(1, 2, "/kvn/set", 3, 0.0), mapline(1, 3, "/kvn/set", 6, 5.0)});
    (void)dark_clip;

    EXPECT_EQ(receiver->get_key_previews(1, 1), (std::vector<std::uint32_t>{41, 52}))
        << "a clip without preview, a target that is no preload and a dead address give none; the delta 1.7 "
           "picks patch 1";
    EXPECT_EQ(receiver->key_entry(1, 1)->previews, (std::vector<std::uint32_t>{41, 52})) << "kept in the entry";
    EXPECT_EQ(receiver->get_key_previews(1, 2), std::vector<std::uint32_t>{51});
    EXPECT_TRUE(receiver->get_key_previews(1, 3).empty()) << "a patch index past the last";
    EXPECT_TRUE(receiver->get_key_previews(7, 7).empty()) << "no key entry";

    services.clip_textures.clear();
    EXPECT_EQ(receiver->get_key_previews(1, 1), std::vector<std::uint32_t>{52}) << "rebuilt on every call";
    registry->enter_address_resolver("set", {});
}

TEST_F(IoKeys, TheBaseReceiverDescribesNoKeyRanges) {
    // The yes-or-no question and the optional are separate calls and have to agree: no ranges
    // means false from the one and no value from the other.
    EXPECT_FALSE(receiver->has_key_ranges());
    EXPECT_FALSE(receiver->get_key_ranges().has_value());
}

TEST_F(IoKeys, ControlsReleasedOverAKeyBecomeLinesByReceiverAndKind) {
    test_receiver keyboard(*receivers, "keyboard");
    test_receiver midi(*receivers, "midi");
    test_receiver dmx(*receivers, "dmx");
    target_widget& slider = addressed("/kvn/output/opacity", kvn_widget_kind::slider);
    target_widget& track = addressed("/kvn/tracks/2", 12);
    target_widget& choice = addressed("/kvn/mode/1", kvn_widget_kind::choice);
    target_widget& button = addressed("/kvn/output/blackout", kvn_widget_kind::button);
    target_widget& nameless = addressed("", kvn_widget_kind::slider);

    struct connection {
        test_receiver& on;
        target_widget& widget;
        std::string line;
    };
    // The same control gives different lines on different receivers. The choice becomes type 1 on
    // the keyboard but type 3 with time 100 on midi, while the slider becomes type 8 with steps of
    // 0.1 on the keyboard and plain type 1 on midi.
    const std::vector<connection> table = {
        {keyboard, slider, "/kvn/output/opacity 8 0.1 100"},
        {keyboard, track, "/kvn/tracks/2 8 0.1 100"},
        {keyboard, choice, "/kvn/mode/1 1 0 0"},
        {midi, choice, "/kvn/mode/1 3 0 100"},
        {midi, slider, "/kvn/output/opacity 1 0 0"},
        {dmx, button, "/kvn/output/blackout 1 0 0"},
    };
    int keyB = 0;
    for (const connection& row : table) {
        // Counting keyB up before use gives each row a key pair of its own, from 3/1 on, so
        // exactly one line is expected per pair. The third row, the keyboard's choice, therefore
        // sits at 3/3, which the event at the end relies on.
        test_facet facet(row.on, 3, ++keyB, 0);
        ASSERT_TRUE(facet.connector.connect_widget(row.widget.self())) << row.line;
        EXPECT_EQ(lines_of(row.on, 3, keyB), std::vector<std::string>{row.line}) << row.on.name();
    }

    // Key 3/1 of the keyboard already holds the slider's line from the first row. The count starts
    // at 1, stays there after the refused connections and the repeated slider, and reaches 2 only
    // with the button.
    test_facet facet(keyboard, 3, 1, 0);
    EXPECT_FALSE(facet.connector.connect_widget(nameless.self())) << "a control without address";
    EXPECT_FALSE(facet.connector.connect_widget({}));
    EXPECT_EQ(lines_of(keyboard, 3, 1).size(), 1u) << "nothing connected";
    facet.connect_widget(slider.self());
    EXPECT_EQ(lines_of(keyboard, 3, 1).size(), 1u) << "the same key and target again replace the line";
    facet.connect_widget(button.self());
    EXPECT_EQ(lines_of(keyboard, 3, 1).size(), 2u) << "another target joins";

    // The new line drives its control from the key pair's next event.
    keyboard.post_event(3, 3, event(0.25f));
    // The posted event takes effect in the frame. The line at 3/3 is of type 1 with delta 0, and
    // the choice ends up with the event's own 0.25.
    frame(0.0);
    EXPECT_FLOAT_EQ(choice.get_value(), 0.25f);
}

TEST_F(IoKeys, APatchReleasedOverAKeyPlaysThroughTheSetsAddress) {
    test_receiver keyboard(*receivers, "keyboard");
    test_receiver midi(*receivers, "midi");
    test_receiver dmx(*receivers, "dmx");
    struct row {
        test_receiver& on;
        int shape;
        std::string line;
    };
    // The patch index becomes the line's delta, 4 here, in a line of type 3. Only midi with shape
    // 3 differs: it gets a type 1 line with delta 0, so the index is not kept there.
    const std::vector<row> table = {
        {keyboard, 1, "/kvn/set 3 4 0"}, {dmx, 2, "/kvn/set 3 4 0"},  {midi, 0, "/kvn/set 3 4 0"},
        {midi, 4, "/kvn/set 3 4 0"},     {midi, 5, "/kvn/set 3 4 0"}, {midi, 3, "/kvn/set 1 0 0"},
    };
    int keyB = 0;
    for (const row& r : table) {
        test_facet facet(r.on, 9, ++keyB, r.shape);
        facet.connect_patch("/kvn/set", 4);
        EXPECT_EQ(lines_of(r.on, 9, keyB), std::vector<std::string>{r.line}) << r.on.name() << " shape " << r.shape;
    }
    test_facet facet(keyboard, 9, 99, 0);
    // An empty set address is refused before anything is stored: the pair 9/99, used by no row,
    // has no entry afterwards, not even one without lines.
    EXPECT_FALSE(facet.connector.connect_patch("", 4));
    EXPECT_EQ(keyboard.key_entry(9, 99), nullptr);
}

TEST_F(IoKeys, TheProgramHearsOfReceiversThatComeAndGo) {
    // Clearing first drops whatever the fixture's own set-up reported, so the list holds word of
    // the midi receiver alone. Its destructor, at the end of the inner block, adds the "-midi".
    services.comings.clear();
    {
        test_receiver midi(*receivers, "midi");
        EXPECT_EQ(services.comings, std::vector<std::string>{"+midi"});
    }
    EXPECT_EQ(services.comings, (std::vector<std::string>{"+midi", "-midi"}));
}

}  // namespace
