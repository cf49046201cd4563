// Playing a preload: the trigger controls, remote "play"/"stop", a full
// track, slots and fade-in, the mapping-element name, the IO numbers and
// DMX fixture mode.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "control/kvn_osc_received_message.h"
#include "preload/kvn_preloadclip_fixture.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_io_event.h"
#include "widgets/events/kvn_ioreceiver_widget.h"
#include "widgets/events/kvn_widget_mouse_event.h"

namespace {

using kvn_preloadclip_test::preloadclip_test;

// A remote message with one string argument.
class preloadplay_text_message : public kvn_osc_received_message {
public:
    explicit preloadplay_text_message(std::string text) : text_(std::move(text)) {}
    std::string address() const override { return "/kvn/preload/1"; }
    std::size_t argument_count() const override { return 1; }
    // The index is ignored, which is enough because the message reports a single argument.
    char type_tag(std::size_t /*index*/) const override { return 's'; }
    double number_value(std::size_t /*index*/) const override { return 0.0; }
    std::string string_value(std::size_t /*index*/) const override { return text_; }

private:
    std::string text_;
};

using preloadplay_test = preloadclip_test;

// Each step sends a control id with a kind, 0 for the press and 1 for the release, then ends the
// frame and compares the used slots of the first track and the held state. Add acts on the
// release, Trigger on both.
TEST_F(preloadplay_test, trigger_controls_place_copies_and_take_the_held_layer_off) {
    struct step {
        std::int32_t id;
        float kind;
        int used_after;
        bool held_after;
    };
    struct scenario {
        const char* name;
        std::vector<step> steps;
    };
    const std::int32_t add = kvn_preloadclip::add_id;
    const std::int32_t trig = kvn_preloadclip::trigger_id;
    const std::int32_t flip = kvn_preloadclip::flipflop_id;
    const std::int32_t once = kvn_preloadclip::once_id;
    // Layers placed by Add are not held. After three of them Flipflop therefore finds nothing to
    // take off and fills the fourth and last slot instead.
    const std::vector<scenario> scenarios = {
        {"Add three times holds none, Flipflop then places a fourth",
         {{add, 1, 1, false}, {add, 1, 2, false}, {add, 1, 3, false}, {flip, 1, 4, true}}},
        {"Add acts on release only", {{add, 0, 0, false}, {add, 1, 1, false}}},
        {"Trigger press places, second press nothing, release takes off",
         {{trig, 0, 1, true}, {trig, 0, 1, true}, {trig, 1, 0, false}}},
        {"Flipflop toggles", {{flip, 1, 1, true}, {flip, 1, 0, false}, {flip, 1, 1, true}}},
        {"Once places, Once again while held does nothing, its end takes off",
         {{once, 1, 1, true}, {once, 1, 1, true}, {kvn_preloadclip::once_end_id, 0, 0, false}}},
    };
    for (const scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Each scenario gets a new world of two tracks with four layers, so its counts start from
        // zero.
        use_world(2, 4, false);
        kvn_preloadclip& p = filled();
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            SCOPED_TRACE(i);
            press(p, s.steps[i].id, s.steps[i].kind);
            // A released layer leaves its track only at the end of the frame; counting before this
            // call would still find it.
            next_frame();
            EXPECT_EQ(used_on(0), s.steps[i].used_after);
            EXPECT_EQ(static_cast<bool>(p.get_held_layer()), s.steps[i].held_after);
        }
        // The preload itself never moves onto a track.
        for (kvn_clip* shown : clips_on(0)) EXPECT_NE(shown, static_cast<kvn_clip*>(&p));
    }
}

// The layer lookup answers with the preload's own settings until a play and with the placed layer
// afterwards. That layer takes over the opacity and scale, points back at the preload and shows a
// separate clip with the same media.
TEST_F(preloadplay_test, a_copy_carries_the_preload_settings_and_origin) {
    kvn_preloadclip& p = filled();
    EXPECT_EQ(p.get_layer().target(), static_cast<kvn_address_layer*>(&p.own_layer_settings()))
        << "before a play the own layer answers";
    EXPECT_EQ(p.get_own_layer().target(), static_cast<kvn_address_layer*>(&p.own_layer_settings()));
    p.own_layer_settings().Opacity.setValue(0.25f);
    p.own_layer_settings().Scale.setValue(0.7f);
    // Zero for both numbers names no track and no layer, so the caller leaves the placement to the
    // preload.
    const kvn_wptr<kvn_layer> layer = p.play(0, 0);
    ASSERT_TRUE(layer);
    EXPECT_FLOAT_EQ(static_cast<float>(layer->get_opacity()), 0.25f);
    EXPECT_FLOAT_EQ(layer->Scale.get_value(), 0.7f);
    EXPECT_EQ(layer->get_preload().target(), static_cast<kvn_layer_preload*>(&p));
    EXPECT_NE(layer->get_clip().target(), static_cast<kvn_clip*>(&p));
    EXPECT_EQ(layer->get_clip()->get_media(), p.get_media());
    EXPECT_EQ(p.get_layer().target(), static_cast<kvn_address_layer*>(layer.target()));
}

// The movie lasts 50 x 40 = 2000 ms. The test looks after 1000 ms, well before the end, and again
// after 2500 ms, past it.
TEST_F(preloadplay_test, once_takes_its_layer_off_when_a_short_movie_ends) {
    // 50 frames of 40 ms: two seconds.
    kvn_preloadclip& p = preload(0, movie("short", 50, 40.0f));
    press(p, kvn_preloadclip::once_id, 1.0f);
    ASSERT_TRUE(p.get_held_layer());
    kvn_clip* copy = p.get_held_layer()->get_clip().target();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->has_conditions());
    press(p, kvn_preloadclip::once_id, 1.0f);
    next_frame();
    EXPECT_EQ(used_on(0), 1);
    // The copy's clock moves as it is drawn, one frame per 10 ms.
    const auto play_for = [&](double ms) {
        for (double done = 0.0; done < ms; done += 10.0) {
            // Time and frame counter both move on before the draw, so each round is a new frame at
            // a new time; 100 rounds make up 1000 ms.
            kvn_shell::set_engine_time(kvn_shell::engine_time() + 10.0);
            kvn_shell::advance_frame_counter();
            // The copy is a plain pointer that does not notice when its clip goes away, so the
            // held layer is asked first and drawing stops once it is off.
            if (copy && p.get_held_layer()) {
                copy->render_effects();
            }
            next_frame();
        }
    };
    play_for(1000);
    EXPECT_EQ(used_on(0), 1) << "still playing after one second";
    play_for(1500);
    EXPECT_EQ(used_on(0), 0) << "off at the end";
    EXPECT_FALSE(p.get_held_layer());
}

// A second play adds no layer and a stop with nothing held changes nothing, yet each message must
// return true as handled.
TEST_F(preloadplay_test, remote_play_and_stop_in_any_letter_case) {
    kvn_preloadclip& p = filled();
    struct remote_step {
        const char* text;
        int used_after;
    };
    const remote_step steps[] = {{"PLAY", 1}, {"play", 1}, {"Stop", 0}, {"stop", 0}, {"pLaY", 1}, {"STOP", 0}};
    for (const remote_step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_TRUE(p.osc_message(preloadplay_text_message(s.text), ""));
        next_frame();
        EXPECT_EQ(used_on(0), s.used_after);
    }
}

// The four slots of the active track are filled first. play(2, 0) then names the empty second
// track and is refused all the same. The number of copies must not grow, which means that the
// refusal comes before a copy is made.
TEST_F(preloadplay_test, a_full_active_track_or_no_media_places_nothing) {
    kvn_preloadclip& p = filled();
    for (int i = 0; i < 4; ++i) press(p, kvn_preloadclip::add_id, 1.0f);
    ASSERT_EQ(used_on(0), 4);
    const std::size_t copies = editor.made.size();
    EXPECT_FALSE(p.play(2, 0));
    EXPECT_FALSE(p.trigger());
    EXPECT_EQ(used_on(1), 0);
    EXPECT_EQ(editor.made.size(), copies);

    kvn_preloadclip& empty = preload();
    const kvn_wptr<kvn_layer> nothing = empty.play(0, 0);
    EXPECT_FALSE(nothing);
    EXPECT_EQ(editor.made.size(), copies);

    // No track manager (yet): nothing is placed and nothing throws.
    preload_services.tracks = nullptr;
    EXPECT_FALSE(p.trigger());
    // The check accepts either answer to the message, as long as no layer is held along with a
    // true one.
    EXPECT_FALSE(p.osc_message(preloadplay_text_message("play"), "") && p.get_held_layer());
    EXPECT_EQ(editor.made.size(), copies);
    // Puts the manager back, so that nothing after the checks runs without one.
    preload_services.tracks = manager.get();
}

// A layer fades in only when it is above the first and the setting exceeds 100 ms: 101 fades, 100
// does not, and 500 on layer 1 does not either. A fading layer starts at opacity 0, the others at
// the preload's own 0.8.
TEST_F(preloadplay_test, slot_zero_shows_at_once_higher_slots_fade_in_from_the_threshold) {
    struct fade_case {
        int fadein_ms;
        int layer;
        bool fades;
    };
    const fade_case cases[] = {{500, 1, false}, {500, 2, true}, {101, 3, true}, {100, 2, false}, {0, 4, false}};
    for (const fade_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fadein_ms << " ms, layer " << c.layer);
        // The setting is written after the new world is made and before the play that depends on
        // it.
        use_world(2, 4, false);
        (*cfg)->set(kvn_settings::windows_misc_layer_default_fadein, c.fadein_ms);
        kvn_preloadclip& p = filled();
        p.own_layer_settings().Opacity.setValue(0.8f);
        const kvn_wptr<kvn_layer> layer = p.play(0, c.layer);
        ASSERT_TRUE(layer);
        // Layers count from one and positions from zero, so layer 3 sits at position 2.
        EXPECT_EQ(layer->position_in_stack, c.layer - 1);
        EXPECT_FLOAT_EQ(static_cast<float>(layer->get_opacity()), c.fades ? 0.0f : 0.8f);
    }
}

// Numbers passed to play come first, then a known element name, then the choices stored in the
// preload. With "wall" set, the stored track 2 and layer 3 are passed over; play(2, 3) gets
// exactly those although the name is still set.
TEST_F(preloadplay_test, a_mapping_element_name_overrides_the_choices_unless_numbers_are_given) {
    preload_services.element_names = {"wall"};
    kvn_preloadclip& p = filled();
    p.set_track_placement(2);
    p.set_layer_placement(3);
    p.set_keystone_target_name("wall");
    kvn_layer* first = p.play(0, 0).target();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, slot(0, 0)) << "active track, first free slot";
    ASSERT_EQ(preload_services.assigned.size(), 1u);
    EXPECT_EQ(preload_services.assigned[0].second, first);

    kvn_layer* numbered = p.play(2, 3).target();
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->position_in_stack, 2);
    EXPECT_EQ(manager->active_track_index(), 1) << "the caller's numbers hold";

    p.set_keystone_target_name("nowhere");
    kvn_layer* unknown = p.play(0, 0).target();
    ASSERT_NE(unknown, nullptr) << "an unknown name still places";
    // Three plays have made two assignments in all, so one of the last two went without.
    EXPECT_EQ(preload_services.assigned.size(), 2u);

    p.set_keystone_target_name("");
    kvn_layer* chosen = p.play(0, 0).target();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->position_in_stack, 2) << "without a name the choices hold";
    EXPECT_EQ(manager->active_track_index(), 1);
}

TEST_F(preloadplay_test, track_and_layer_numbers_choose_within_the_lists) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct number_case {
        const char* child;
        float raw;
        int expected;
    };
    filled();
    const int tracks_past = static_cast<int>(kvn_preloadclip::track_choices().size());
    const int layers_past = static_cast<int>(kvn_preloadclip::layer_choices().size());
    ASSERT_EQ(tracks_past, 3);
    ASSERT_EQ(layers_past, 5);
    const number_case cases[] = {
        {"Tracknumber", 2.0f, 2}, {"Tracknumber", 0.0f, 0}, {"Tracknumber", 3.0f, 1}, {"Tracknumber", -1.0f, 1},
        {"Tracknumber", nan, 1},  {"Tracknumber", 1.9f, 1}, {"Layernumber", 4.0f, 4}, {"Layernumber", 0.0f, 0},
        {"Layernumber", 5.0f, 1}, {"Layernumber", 1e9f, 1}, {"Layernumber", 2.5f, 2},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.child << " " << c.raw);
        kvn_preloadclip& p = filled();
        // Both choices start from 1 rather than 0, so that a refused number, which leaves 1, can
        // be told from one taken as 0.
        p.set_track_placement(1);
        p.set_layer_placement(1);
        const bool track = std::string(c.child) == "Tracknumber";
        kvn_widget* receiver = p.get_child(c.child).target();
        ASSERT_NE(receiver, nullptr);
        kvn_io_event event;
        // The number goes into the child widget first; the notification sent next makes the
        // preload take it over. In the other order the preload would find the old value.
        event.raw_value = c.raw;
        receiver->set_value_from(event);
        press(p, track ? kvn_preloadclip::track_number_id : kvn_preloadclip::layer_number_id, 4.0f);
        EXPECT_EQ(track ? p.get_track_placement() : p.get_layer_placement(), c.expected);
    }
}

// In fixture mode the placement follows from the place index, counted through the tracks layer by
// layer. With eight layers on a track, 19 = 2 x 8 + 3 is the third track and the fourth layer,
// which is slot(2, 3) counted from zero.
TEST_F(preloadplay_test, fixture_mode_places_by_place_number_and_opacity_drives_presence) {
    use_world(4, 8, true);
    kvn_preloadclip& p = preload(19, movie());
    EXPECT_TRUE(p.is_fixture_mode());
    EXPECT_EQ(p.get_track_placement(), 3);
    EXPECT_EQ(p.get_layer_placement(), 4);
    EXPECT_FLOAT_EQ(static_cast<float>(p.get_layer_opacity()), 0.0f);
    p.set_track_placement(1);
    EXPECT_EQ(p.get_track_placement(), 3) << "every choice becomes the fixture placement";

    // The second value is the opacity. Rising above 0 places the layer, a further change keeps the
    // one that is held, and 0 takes it off at the end of the frame.
    p.receive_notification({static_cast<float>(kvn_preloadclip::fixture_opacity_id), 0.6f, 0.0f, 4.0f});
    ASSERT_TRUE(p.get_held_layer());
    EXPECT_EQ(p.get_held_layer().target(), slot(2, 3)) << "Track 3, Layer 4";
    p.receive_notification({static_cast<float>(kvn_preloadclip::fixture_opacity_id), 0.9f, 0.0f, 4.0f});
    EXPECT_EQ(used_on(2), 1) << "a held layer is not placed again";
    p.receive_notification({static_cast<float>(kvn_preloadclip::fixture_opacity_id), 0.0f, 0.0f, 4.0f});
    next_frame();
    EXPECT_EQ(used_on(2), 0);
    EXPECT_FALSE(p.get_held_layer());

    // Outside fixture mode the opacity notification plays nothing.
    use_world(4, 8, false);
    kvn_preloadclip& plain = filled(19);
    plain.receive_notification({static_cast<float>(kvn_preloadclip::fixture_opacity_id), 0.6f, 0.0f, 4.0f});
    EXPECT_FALSE(plain.get_held_layer());
}

// The address carries the place number, index plus one, so index 2 answers under /kvn/preload/3. A
// change of index has to reach the child widgets as well, or messages to the new number would not
// find them.
TEST_F(preloadplay_test, trigger_addresses_follow_the_place_number) {
    kvn_preloadclip& p = filled(2);
    for (const char* name : {"Add", "Once", "Trigger", "Flipflop"}) {
        kvn_widget* child = p.get_child(name).target();
        ASSERT_NE(child, nullptr) << name;
        EXPECT_EQ(child->get_address(), wxString("/kvn/preload/3/") + name);
    }
    p.set_place_index(6);
    EXPECT_EQ(p.get_child("Trigger")->get_address(), wxString("/kvn/preload/7/Trigger"));
}

}  // namespace

namespace {

using preloadpreview_test = kvn_preloadclip_test::preloadclip_test;

// The trigger controls place copies, but the preview puts the preload itself on a layer. Closing
// takes that layer off at the end of the frame, unless it has become an ordinary one in the
// meantime.
TEST_F(preloadpreview_test, the_open_preload_shows_itself_on_a_preview_layer_until_closed) {
    preload_services.preview_tab = true;
    kvn_preloadclip& p = filled();
    p.open();
    ASSERT_TRUE(p.get_held_layer());
    EXPECT_TRUE(p.is_preview_layer_active());
    EXPECT_EQ(p.get_held_layer()->get_clip().target(), static_cast<kvn_clip*>(&p)) << "no copy for the preview";
    p.close();
    next_frame();
    EXPECT_FALSE(p.get_held_layer());
    EXPECT_FALSE(p.is_preview_layer_active());
    EXPECT_EQ(used_on(0), 0);

    // On the Playlist tab the preview layer stays as an ordinary layer.
    p.open();
    preload_services.playlist_tab = true;
    // With the Playlist tab set, this call ends the preview state of the layer that open() placed,
    // so close() no longer removes it and one layer stays in use.
    p.set_preview_layer(true);
    EXPECT_FALSE(p.is_preview_layer_active());
    p.close();
    next_frame();
    EXPECT_EQ(used_on(0), 1);

    // Without the tab's preview option nothing is shown.
    preload_services.preview_tab = false;
    // A second preload is used because the first one's layer is still on the track.
    kvn_preloadclip& quiet = filled(1);
    quiet.open();
    EXPECT_FALSE(quiet.get_held_layer());
}

// A drop on another preload plays nothing: it makes the dragged preload the other's drop partner,
// and the choice is left for later. A drop on a layer plays at once. An empty target and the
// preload itself are refused.
TEST_F(preloadpreview_test, drops_play_on_layers_and_wait_on_other_preloads) {
    kvn_preloadclip& dragged = filled();
    kvn_preloadclip& other = filled(1);
    EXPECT_FALSE(dragged.accept_drop({}, 0));
    EXPECT_FALSE(dragged.accept_drop(dragged.self(), 0));

    EXPECT_TRUE(dragged.accept_drop(other.self(), 0));
    EXPECT_EQ(other.get_drop_partner().target(), &dragged);
    // Cleared so that the mouse release below has to set the partner by itself.
    other.set_drop_partner({});
    // Released over the other preload: the same offer.
    registry->drop_target = other.self();
    t_widget_mouse_event release;
    release.kind = t_widget_mouse_event::kind_release;
    dragged.handle_mouseevent(release);
    registry->drop_target = {};
    EXPECT_EQ(other.get_drop_partner().target(), &dragged);

    kvn_layer* first = dragged.play(0, 0).target();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(dragged.accept_drop(first->self(), 2));
    ASSERT_TRUE(dragged.get_held_layer());
    EXPECT_EQ(dragged.get_held_layer()->position_in_stack, 2) << "index 2 is layer 3";
}

}  // namespace
