// The preload proxy on a preloads canvas of real preload clips over real
// tracks, with fake media opened by name: names and placement choices, the
// places kvn.preload reaches (growing the bank), media set and refused,
// playing onto the placement choices, selection, and a proxy that outlives
// its clip when the bank is replaced.
#include <memory>
#include <string>

#include "preload/kvn_preload_places_fixture.h"
#include "script/kvn_script_test_fixture.h"

namespace {

// Runs scripts against a bank of real preload clips. A proxy from kvn.preload acts on a clip of
// the canvas, media comes from the open function below, and playing goes through copy_maker onto
// the fixture's tracks. Script places, tracks and layers count from 1, while preload_at, place and
// slot count from 0.
class ScriptPreload : public kvn_preload_places_test::places_test {
protected:
    void SetUp() override {
        places_test::SetUp();
        // Without the base fixture's canvas and services there is nothing to connect, so a failed
        // base setup ends here.
        if (HasFatalFailure()) return;
        // The Live Editor's copies that playing places on the tracks.
        services.copy_maker = [this](const kvn_wptr<kvn_clip>& source) {
            // editor.made owns the copy and the caller gets just a weak pointer, so the copy lives
            // as long as that list keeps it. If the source clip is gone, the result is a new clip
            // with nothing copied into it.
            editor.made.push_back(std::make_unique<kvn_clip>(clip_services));
            if (kvn_clip* original = source.target()) editor.made.back()->copy_from(*original, true);
            return kvn_wptr<kvn_clip>(editor.made.back().get());
        };
        canvas().grow_to(8);
        program.canvas = &canvas();
        // The media cache: names of fake movies open, anything else refused.
        program.open = [this](const wxString& name) -> kvn_cached_media* {
            return name.StartsWith("movie_") ? movie(name) : nullptr;
        };
        engine = std::make_unique<kvn_script_engine>(program);
    }
    void TearDown() override {
        // The engine goes first, since its services hold a plain pointer to the canvas that the
        // base fixture tears down.
        engine.reset();
        places_test::TearDown();
    }

    // The value of source in one context kept for the test, or its error.
    std::string run(const std::string& source) {
        // One context for the whole test lets later calls use proxies kept in variables such as p,
        // b and kept.
        const kvn_script_engine::evaluation result = engine->evaluate(1, source);
        return result.failed ? result.failed->text : result.text;
    }

    // The layer in slot s of track t (both from 0), or null.
    kvn_layer* slot(unsigned t, unsigned s) { return track(t).get_layer(s).target(); }

    kvn_script_test::recording_script_services program{*services.store};
    std::unique_ptr<kvn_script_engine> engine;
};

TEST_F(ScriptPreload, NamesAndPlacementChoicesOfAPlace) {
    EXPECT_EQ(run("var p = kvn.preload(2); p.get_name()"), "") << "neither title nor media";
    EXPECT_EQ(run("p.set_name('Intro'); p.get_name()"), "Intro");
    EXPECT_EQ(preload_at(1).get_title(), "Intro");
    // Set on the clip directly and without a title, so the name can come from nowhere but the
    // media.
    preload_at(2).set_media(movie("Beach"), true);
    EXPECT_EQ(run("kvn.preload(3).get_name()"), "Beach") << "no title: the media's name";

    // Placement numbers are stored as the script gives them: 2 stays 2 in get_track_placement,
    // with no shift to a count from 0.
    EXPECT_EQ(run("p.set_track_position(2); p.set_layer_position(3); p.get_track_position()"), "2.000000");
    EXPECT_EQ(run("p.get_layer_position()"), "3.000000");
    EXPECT_EQ(preload_at(1).get_track_placement(), 2);
    EXPECT_EQ(preload_at(1).get_layer_placement(), 3);

    EXPECT_EQ(run("p.set_name(5)"), "TypeError: Argument 0: expected std::string, got number");
    EXPECT_EQ(run("p.set_track_position('1')"), "TypeError: Argument 0: expected int32_t, got string");
    EXPECT_EQ(run("p.set_activated(1)"), "TypeError: Argument 0: expected bool, got number");
    EXPECT_EQ(run("kvn.preload('1')"), "TypeError: Argument 0: expected int32_t, got string");
    // The refused '1' was not converted and stored; the choice made earlier still stands.
    EXPECT_EQ(preload_at(1).get_track_placement(), 2);
}

TEST_F(ScriptPreload, PlacesOutsideTheBankGiveEmptyProxiesAndFarPlacesGrowIt) {
    // 0 and -1 lie below the first place. 65537 lies above the bank too, but unlike place 300
    // further down it does not make the bank grow.
    for (const char* place : {"0", "-1", "65537"}) {
        const std::string proxy = std::string("kvn.preload(") + place + ")";
        EXPECT_EQ(run(proxy + ".get_name()"), "") << place;
        // Both placement getters give this value when there is no clip behind the proxy, whether
        // there was none from the start or it has since been destroyed.
        EXPECT_EQ(run(proxy + ".get_track_position()"), "-33.000000") << place;
        EXPECT_EQ(run(proxy + ".get_layer_position()"), "-33.000000") << place;
        EXPECT_EQ(run(proxy + ".add_preload()"), "[false]") << place;
        EXPECT_EQ(run(proxy + ".trigger_preload()"), "[false]") << place;
        EXPECT_EQ(run(proxy + ".get_activated()"), "[false]") << place;
        // The setters on an empty proxy raise no error, so the script reaches its final 1.
        EXPECT_EQ(run(proxy + ".set_name('x'); " + proxy + ".set_media('movie_a'); 1"), "1.000000") << place;
    }
    EXPECT_EQ(canvas().place_count(), 8) << "nothing grew";
    // set_media must look for its clip before it asks for the file, otherwise each place in the
    // loop would have counted an open.
    EXPECT_EQ(program.media_opens, 0) << "an empty proxy opens no media";

    canvas().grow_to(64);
    EXPECT_EQ(run("kvn.preload(300).set_name('far'); kvn.preload(300).get_name()"), "far");
    // The bank grows past the place asked for: 64 doubled is 128, then 256, then 512, the first of
    // these to hold place 300.
    EXPECT_EQ(canvas().place_count(), 512);
}

TEST_F(ScriptPreload, MediaSetClearedAndRefused) {
    EXPECT_EQ(run("var p = kvn.preload(1); p.set_media('movie_one'); p.get_name()"), "movie_one");
    kvn_cached_media* first = preload_at(0).get_media();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(run("p.set_media('refused.txt'); p.get_name()"), "movie_one");
    EXPECT_EQ(preload_at(0).get_media(), first) << "a refused file leaves the preload as it was";
    // One request for movie_one and one for refused.txt: the services count the request before
    // they know whether it succeeds.
    EXPECT_EQ(program.media_opens, 2);
    run("p.clear_media()");
    EXPECT_EQ(preload_at(0).get_media(), nullptr);
    EXPECT_EQ(run("p.add_preload()"), "[false]") << "no media: nothing to play";
}

TEST_F(ScriptPreload, AddAndTriggerPlayOntoThePlacementChoices) {
    preload_at(0).set_media(movie("A"), true);
    preload_at(1).set_media(movie("B"), true);
    // Track 2 and layer 3 of the script are slot(1, 2), both counted from 0.
    EXPECT_EQ(run("var a = kvn.preload(1); a.set_track_position(2); a.set_layer_position(3); a.add_preload()"),
              "[true]");
    kvn_layer* played = slot(1, 2);
    ASSERT_NE(played, nullptr) << "track 2, layer 3";
    // add_preload puts a clip from copy_maker on the layer, so the place can be played again with
    // its own clip untouched.
    EXPECT_NE(played->get_clip().target(), &preload_at(0)) << "a copy plays, the preload stays";

    EXPECT_EQ(run("var b = kvn.preload(2); b.set_track_position(1); b.set_layer_position(2); b.trigger_preload()"),
              "[true]");
    ASSERT_NE(slot(0, 1), nullptr) << "track 1, layer 2";
    // Unlike a plain add, the trigger is checked for a link from the preload to its layer; that
    // link is how a second trigger can tell it is already playing.
    EXPECT_TRUE(preload_at(1).get_held_layer());
    EXPECT_EQ(run("b.trigger_preload()"), "[true]") << "already on a layer: it stays there";
    EXPECT_EQ(preload_at(1).get_held_layer().target(), slot(0, 1));
}

TEST_F(ScriptPreload, SetActivatedSelectsOnePlaceAndFalseDeselectsEvery) {
    canvas().select_preload(0);
    EXPECT_EQ(run("kvn.preload(1).get_activated()"), "[true]");
    // Selecting place 3 takes the selection from place 1, as the next check shows: one place at a
    // time is current.
    EXPECT_EQ(run("var third = kvn.preload(3); third.set_activated(true); third.get_activated()"), "[true]");
    EXPECT_EQ(run("kvn.preload(1).get_activated()"), "[false]");
    EXPECT_EQ(canvas().get_current().target(), place(2).target());
    // Called on place 1 while place 3 is selected. False clears the selection whichever place the
    // proxy stands for.
    run("kvn.preload(1).set_activated(false)");
    EXPECT_EQ(run("third.get_activated()"), "[false]");
    EXPECT_FALSE(canvas().get_current());
    // An empty proxy still deselects every place, and selects none.
    canvas().select_preload(4);
    run("kvn.preload(0).set_activated(true)");
    EXPECT_EQ(canvas().get_current().target(), place(4).target());
    run("kvn.preload(0).set_activated(false)");
    EXPECT_FALSE(canvas().get_current());
}

TEST_F(ScriptPreload, AProxyOutlivingItsClipAnswersNeutrally) {
    // The variable kept holds the proxy in the context while the clip behind it is destroyed.
    run("var kept = kvn.preload(2); kept.set_name('old'); kept.set_track_position(1)");
    // The bank replaced under the live proxy, as a show load does.
    canvas().destroy_places();
    canvas().grow_to(8);
    EXPECT_EQ(run("kept.get_name()"), "");
    EXPECT_EQ(run("kept.get_track_position()"), "-33.000000");
    EXPECT_EQ(run("kept.add_preload()"), "[false]");
    // None of these calls raises an error or selects a place, so get_activated still answers
    // false.
    EXPECT_EQ(run("kept.set_name('new'); kept.set_media('movie_x'); kept.set_activated(true); kept.get_activated()"),
              "[false]");
    // A proxy is bound to the clip it was made for and not to the place number. The new clip at
    // place 2 therefore does not receive the name 'new'.
    EXPECT_EQ(preload_at(1).get_title(), "") << "the new bank's place is not the proxy's";
    EXPECT_EQ(run("kvn.preload(2).get_name()"), "") << "a new proxy finds the new place";
}

}  // namespace
