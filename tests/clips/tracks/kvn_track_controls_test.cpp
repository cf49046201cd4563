// What reaches a track from outside its slots: dropped files, widgets
// dropped onto it, and a layer-mode list that has no statement to give.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/gldraw/kvn_media_opener.h"
#include "kvn_track_fixture.h"
#include "support/kvn_scoped_install.h"
#include "widgets/pivots/kvn_mapfacet.h"

namespace {

using kvn_track_test::track_test;

// Opens the names it knows.
class known_media_opener : public kvn_media_opener {
public:
    // Both flags are ignored. A name that is not in the map gives null, which is how the drop test
    // puts a file that cannot be opened between two that can.
    kvn_media_frames* open_media(const wxString& name, bool, bool) override {
        const auto found = known.find(name);
        return found == known.end() ? nullptr : found->second;
    }
    std::map<wxString, kvn_media_frames*> known;
};

// A Live Editor that makes a clip for every media it is given.
struct editor_services : kvn_track_test::recording_services {
    // The media is noted before the clip is made, so the list keeps the order of the requests. Set
    // make before the first drop, because calling an empty std::function throws
    // std::bad_function_call.
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override {
        given.push_back(media);
        return make();
    }
    std::function<kvn_wptr<kvn_clip>()> make;
    std::vector<kvn_cached_media*> given;
};

class fake_facet : public kvn_mapfacet {
public:
    int get_type_id() const override { return kind; }
    // Repeats are kept, so the tests can count how often a connection was made as well as which
    // widget it was made with.
    void connect_widget(const kvn_wptr<kvn_widget>& widget) override { connected.push_back(widget.target()); }
    std::vector<kvn_widget*> connected;
};

class TrackControls : public track_test {};

TEST_F(TrackControls, DroppedFilesBecomeLiveClipsOnTheActiveTrack) {
    configure(2, 4);
    editor_services editor;
    editor.make = [this] { return make_clip(); };
    relay.to = &editor;
    kvn_test::clip_fake_media a(10, 40.0f);
    kvn_test::clip_fake_media b(10, 40.0f);
    known_media_opener opener;
    opener.known = {{"a.mov", &a}, {"b.mov", &b}};
    const kvn_scoped_install<kvn_media_opener> installed(opener);
    kvn_trackmanager& m = make_manager();
    // The files are dropped on track 0 while track 1 is active. That separates the two candidates:
    // the clips must follow the active track and leave slot 0 of track 0 empty.
    m.select_track(1);

    EXPECT_TRUE(track(0).drop_files({"a.mov", "missing.mov", "b.mov"}));

    EXPECT_EQ(editor.given, (std::vector<kvn_cached_media*>{&a, &b}));
    EXPECT_EQ(m.active_track_index(), 1);
    EXPECT_EQ(m.used_layer_count(), 2);
    EXPECT_FALSE(track(0).get_layer(0));
    // The manager lives on until TearDown but the editor is local, so the relay must point at the
    // fixture's services again before this function returns.
    relay.to = &services;
}

TEST_F(TrackControls, AWidgetDroppedOntoTheTrack) {
    make_manager();
    kvn_track& t = track(0);
    auto* facet = new fake_facet();
    const kvn_wptr<kvn_widget> ref(facet);
    // An empty reference and the track itself are refused, while another track is accepted.
    // Accepting the facet also connects the track to it, which is the first of the two entries
    // expected below.
    EXPECT_FALSE(t.accept_drop({}));
    EXPECT_FALSE(t.accept_drop(t.self()));
    EXPECT_TRUE(t.accept_drop(track(1).self()));
    EXPECT_TRUE(t.accept_drop(ref));
    EXPECT_EQ(facet->connected, (std::vector<kvn_widget*>{&t}));

    // Let go over the facet while the track holds the mouse.
    registry->drop_target = ref;
    registry->active_widget = t.self();
    t.handle_mouseevent({0, 0, t_widget_mouse_event::kind_press, 0});
    EXPECT_EQ(facet->connected.size(), 1u) << "a press drops nothing";
    t.handle_mouseevent({0, 0, t_widget_mouse_event::kind_release, 0});
    EXPECT_EQ(facet->connected, (std::vector<kvn_widget*>{&t, &t}));
    registry->active_widget = ref;
    t.handle_mouseevent({0, 0, t_widget_mouse_event::kind_release, 0});
    EXPECT_EQ(facet->connected.size(), 2u) << "the widget holding the mouse is not a drop";
    // The weak reference does not own the facet, so the test deletes it.
    delete facet;
}

TEST_F(TrackControls, WithoutLayerModesAnOccupiedSlotIsLeftOutAndLoggedOnce) {
    write_snippets(kvn_track_test::test_wipe_modes, "only the header line\n");
    // The recorder starts before the manager is built, so that a message logged during
    // construction would be counted too.
    kvn_test::log_recorder log;
    make_manager();
    kvn_track& t = track(0);
    t.place_clip(make_clip(), -33);
    t.render();
    // Placing a clip and rendering a second time gives the message another chance to appear, so
    // the count of 1 below shows that it is not repeated. The fixture's SetUp forgets the texts
    // logged once, which keeps earlier tests from using up that one line.
    t.place_clip(make_clip(), -33);
    t.render();
    int lines = 0;
    for (const auto& text : log.texts(wxLOG_Message)) lines += text.find("layer mode") != std::string::npos;
    EXPECT_EQ(lines, 1);
    const auto [w, h] = render_size;
    EXPECT_EQ(kvn_test::pixel_at(kvn_test::read_texture(t.get_output_texture(), w, h), w, 1, 1),
              (kvn_test::rgba{0, 0, 0, 255}));
}

}  // namespace
