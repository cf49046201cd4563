// The tracks in the shell: the managers made through their engine slots,
// reached by address, as the layers' active track and by the clip
// services; a loaded show rebuilds the tracks; the registry deletes them
// with its top layer.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "app/composition/kvn_composition.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/kvn_composition_registry.h"
#include "app/kvn_engine_objects.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_clip_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "clips/layers/kvn_layermanager_fixture.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_live_editor.h"
#include "foundation/files/kvn_filesaveable.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "showfile/kvn_show_model.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/kvn_app_context.h"

namespace {

using namespace kvn_layermanager_test;

// Runs the two managers inside a real composition and checks that the rest of the shell reaches
// the same objects. The set-up replaces the base fixture's registry with the composition's,
// installs the track slots and then creates the managers through them. The tests come at the
// managers from different sides: addresses, track and clip services, OSC targets, loading a show,
// and the right-hand panel group. Slot calls count tracks and layers from 0, while addresses and
// OSC targets count from 1. The managers end either through their slots or with the registry, and
// the tear-down has to cope with both.
class TrackWiring : public tracks_environment {
protected:
    void SetUp() override {
        tracks_environment::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        registry.reset();  // the composition's takes its place
        program_registry.make();
        // Installing comes before creating, because create makes the managers through what is
        // installed in the slots.
        composition.tracks().install(objects);
        objects.create(kvn_engine_object::track_manager);
        objects.create(kvn_engine_object::layer_manager);
        ASSERT_NE(composition.track_manager(), nullptr);
        ASSERT_NE(composition.layer_manager(), nullptr);
    }
    void TearDown() override {
        // Undoes the set-up in reverse order. Some tests have already destroyed a manager or reset
        // the registry by now, so these calls also run on slots and a registry that are already
        // empty.
        objects.destroy(kvn_engine_object::layer_manager);
        objects.destroy(kvn_engine_object::track_manager);
        composition.tracks().uninstall(objects);
        program_registry.reset();
        tracks_environment::TearDown();
    }

    kvn_composition composition;
    // Built from the composition, so it must be declared after it; members are destroyed in
    // reverse order, which ends the registry first.
    kvn_test::composition_registry program_registry{composition};
    kvn_engine_objects objects;
};

TEST_F(TrackWiring, AddressesReachTheManagersAndTracks) {
    kvn_trackmanager& tracks = *composition.track_manager();
    kvn_addresscontext_ref context;
    EXPECT_EQ(program_registry->resolve_address("/kvn/trackmanager").target(), static_cast<kvn_widget*>(&tracks));
    EXPECT_EQ(program_registry->resolve_address("/kvn/layermanager").target(),
              static_cast<kvn_widget*>(composition.layer_manager()));
    // The number in the address is one more than the index: track/1 is get_track(0) and track/2 is
    // get_track(1). With two tracks, track/3 resolves to nothing.
    EXPECT_EQ(program_registry->resolve_address("/kvn/track/1").target(),
              static_cast<kvn_widget*>(tracks.get_track(0).target()));
    EXPECT_EQ(program_registry->resolve_address("/kvn/track/2").target(),
              static_cast<kvn_widget*>(tracks.get_track(1).target()));
    EXPECT_FALSE(program_registry->resolve_address("/kvn/track/3"));
}

TEST_F(TrackWiring, LayersSeeTheActiveTrackAndItsLayerModes) {
    kvn_trackmanager& tracks = *composition.track_manager();
    // With more than one mode, the comparison below cannot pass on two empty lists.
    ASSERT_GT(tracks.get_layer_mode_names().size(), 1u);
    const kvn_wptr<kvn_layer> layer = tracks.place_clip(make_clip(), 0, 0);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->get_layer_mode_names(), tracks.get_layer_mode_names());

    tracks.select_track(1);
    EXPECT_EQ(composition.track_services().active_track().target(),
              static_cast<kvn_layer_track*>(tracks.get_track(1).target()));
    // The qualified call runs the base class's setValue and not an override in the manager. Track
    // index 1 was active just before, so the empty answer below comes from this value.
    tracks.kvn_widget::setValue(1.0f);  // the track count itself names no track
    EXPECT_FALSE(composition.track_services().active_track());
}

TEST_F(TrackWiring, ClipServicesPlaceOnTheActiveTrackAndAnswerItsSelectedLayer) {
    kvn_trackmanager& tracks = *composition.track_manager();
    tracks.select_track(0);
    composition.config().set(kvn_settings::windows_misc_layer_default_fadein, 500);
    const kvn_wptr<kvn_clip> clip = make_clip();
    kvn_clip_services& clip_services = composition.clip_services();
    tracks.place_clip({}, -33, 0);  // slot 0 taken: the clip goes to slot 1
    const kvn_wptr<kvn_layer> placed = clip_services.place_on_active_track(clip, -33);

    // Slot 1 of track 0 is expected because the call without a clip has filled slot 0 of the
    // active track, and the services' call then takes the next slot.
    const kvn_wptr<kvn_layer> layer = tracks.get_track(0)->get_layer(1);
    ASSERT_TRUE(layer);
    EXPECT_EQ(placed, layer);
    EXPECT_EQ(layer->get_clip(), clip);
    tracks.select_layer(1);
    EXPECT_EQ(clip_services.selected_layer(), layer);
    EXPECT_TRUE(clip_services.is_layer_on_active_track(layer));
    // The level is the lower of the layer's opacity and the track's fader, not their product: 0.8
    // and 0.5 give 0.5 (a product would give 0.4), and 0.8 and 1.0 give 0.8.
    layer->Opacity.setValue(0.8f);
    tracks.get_track(0)->set_fader_value(0.5f);
    EXPECT_NEAR(clip_services.layer_level(layer), 0.5, 1e-6) << "the track's value is lower";
    tracks.get_track(0)->set_fader_value(1.0f);
    EXPECT_NEAR(clip_services.layer_level(layer), 0.8, 1e-6) << "the layer's opacity is lower";

    // The layer stays where it is; only the active track changes, which is enough for the services
    // to stop counting it.
    tracks.select_track(1);
    EXPECT_FALSE(clip_services.is_layer_on_active_track(layer));
    EXPECT_NE(clip_services.selected_layer(), layer);
    kvn_layer loose{composition.track_services()};
    EXPECT_DOUBLE_EQ(clip_services.layer_level(loose.self()), 0.0) << "on no track";
}

TEST_F(TrackWiring, TheOscTargetsReportTheClipsWithMediaOnTheLayers) {
    kvn_trackmanager& tracks = *composition.track_manager();
    // 250 frames of 40 ms each; the same two numbers must come back in the clip state below.
    kvn_test::clip_fake_media media(250, 40.0f);
    const kvn_wptr<kvn_clip> clip = make_clip();
    tracks.place_clip(clip, 1, 2);  // track 2, layer 3
    tracks.place_clip(make_clip(), 0, 0);
    clip->set_media(&media, true);
    clip->set_position(0.25);
    clip->set_speed(2.0f);

    kvn_osc_targets& targets = composition.osc_composition().targets();
    EXPECT_EQ(targets.clip_sync_track_count(), 2);
    EXPECT_EQ(targets.clip_sync_layer_count(), tracks.get_track(0)->slot_count());
    // Track 2, layer 3 is the clip placed with indexes 1 and 2 above. The result is optional, and
    // each refused query below has a different reason for being empty.
    const std::optional<kvn_osc_clip_state> state = targets.clip_state(2, 3);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->position, 0.25);
    EXPECT_NEAR(state->speed, 2.0, 1e-5);
    EXPECT_EQ(state->frame_duration_ms, 40.0f);
    EXPECT_EQ(state->frame_count, 250u);
    EXPECT_FALSE(targets.clip_state(1, 1)) << "a clip without media";
    EXPECT_FALSE(targets.clip_state(1, 2)) << "an empty slot";
    EXPECT_FALSE(targets.clip_state(3, 1)) << "no such track";
    // Layers count from 1 here, so slot_count() is the last valid number and one more is the first
    // invalid one.
    EXPECT_FALSE(targets.clip_state(2, tracks.get_track(1)->slot_count() + 1)) << "no such layer";
    // The media is a local of this test while the clip still sits on its layer, so the clip has to
    // let go of it before the body ends.
    clip->set_media(nullptr, true);
}

// The one part of the show the test saves and loads.
class one_line_part : public kvn_filesaveable {
public:
    explicit one_line_part(kvn_config& config)
        : kvn_filesaveable(config, kvn_app_context::current().modal_dialogs(), "one_line_part", "*.kvs",
                           "Select a set") {}

protected:
    // The stream's state is the result, so a file that cannot be opened makes the save fail.
    bool save_file(wxFileName file) override {
        std::ofstream out(std::string(file.GetFullPath().utf8_str()));
        out << "set\n";
        return static_cast<bool>(out);
    }
    // Accepts any file without reading it, so the part itself never makes a load fail.
    bool load_file(wxFileName) override { return true; }
};

TEST_F(TrackWiring, LoadingAShowRebuildsTheTracks) {
    kvn_test::temp_home home;
    one_line_part part(composition.config());
    kvn_layout_memory layout_memory;
    kvn_editor editor(composition.clip_services(), composition.editor_shell(), layout_memory);
    editor.show_parts().install(kvn_show_part::set, &part);
    const wxString show = wxString::FromUTF8((home.root() / "tracks").string()) + editor.wildcard_extension();
    ASSERT_TRUE(editor.save_to_path(show));
    kvn_trackmanager& tracks = *composition.track_manager();
    for (unsigned index = 0; index < 2; ++index) {
        // Compiling clears the pending mark on both tracks, so a mark found after the load can
        // only have been set by the load.
        tracks.get_track(index)->compile();
        ASSERT_FALSE(tracks.get_track(index)->compile_pending());
    }
    EXPECT_TRUE(editor.load_from(show));
    EXPECT_TRUE(tracks.get_track(0)->compile_pending());
    EXPECT_TRUE(tracks.get_track(1)->compile_pending());
    // The part was installed by address, so it is taken out while it and the editor both still
    // exist.
    editor.show_parts().remove(kvn_show_part::set, &part);
}

// A show that loads replaces the running one: the layers on the tracks and
// the clips of the Live Editor go, so nothing of the show before plays on.
TEST_F(TrackWiring, LoadingAShowReplacesTheRunningShowsLayersAndLiveEditorClips) {
    kvn_test::temp_home home;
    one_line_part part(composition.config());
    kvn_layout_memory layout_memory;
    kvn_editor editor(composition.clip_services(), composition.editor_shell(), layout_memory);
    // The test before does without this step; here the composition is the editor's show model, and
    // the layers and clips are expected to go with the load.
    editor.attach(static_cast<kvn_show_model&>(composition));
    editor.show_parts().install(kvn_show_part::set, &part);
    const wxString show = wxString::FromUTF8((home.root() / "next").string()) + editor.wildcard_extension();
    // Saved while the tracks and the Live Editor are still empty, so the clips placed below belong
    // to the running show and not to the file.
    ASSERT_TRUE(editor.save_to_path(show));
    kvn_trackmanager& tracks = *composition.track_manager();
    const kvn_wptr<kvn_clip> card = editor.live_editor().add_clip_with_media(nullptr, 0, 0);
    ASSERT_TRUE(card);
    // One layer gets the Live Editor's own clip and another, on the other track, gets a clip the
    // Live Editor does not hold, so both kinds are seen to go.
    ASSERT_TRUE(tracks.place_clip(card, 0, 0));
    ASSERT_TRUE(tracks.place_clip(make_clip(), 1, 2));
    ASSERT_EQ(editor.get_live_editor().get_clips().size(), 1u);

    EXPECT_TRUE(editor.load_from(show));
    EXPECT_FALSE(tracks.get_track(0)->get_layer(0)) << "the Live Editor clip's layer went";
    EXPECT_FALSE(tracks.get_track(1)->get_layer(2)) << "the other track's layer went";
    EXPECT_TRUE(editor.get_live_editor().get_clips().empty()) << "the Live Editor's clips went";
    editor.show_parts().remove(kvn_show_part::set, &part);
}

TEST_F(TrackWiring, BothPanelsJoinTheRightHandGroupAndTheFirstAddedIsTheDefault) {
    kvn_shell_layout_host& host = composition.editor_slots().layout_host();
    // As the main layout adds them: the master output (absent here) first.
    bool first = true;
    // Only the first call asks to be the default, and it names a panel that does not exist. The
    // request must therefore pass to the next panel that does, the layer manager. Of the four
    // panels added, two join, in the order they were added.
    for (const kvn_right_panel panel : {kvn_right_panel::master_output, kvn_right_panel::layer_manager,
                                        kvn_right_panel::file_browser, kvn_right_panel::track_manager}) {
        host.add_right_panel(panel, -1, 0.5f, first);
        first = false;
    }
    t_kvn_imgui_sizer_member_base* layers = composition.layer_manager();
    t_kvn_imgui_sizer_member_base* tracks = composition.track_manager();
    ASSERT_EQ(host.right_panels().members, (std::vector<t_kvn_imgui_sizer_member_base*>{layers, tracks}));
    EXPECT_TRUE(layers->default_member) << "the first panel that exists";
    EXPECT_FALSE(tracks->default_member);
    EXPECT_EQ(layers->window_name, "Layers");
    EXPECT_EQ(tracks->window_name, "Tracks");

    // From here on the layers pointer dangles; only the tracks pointer may still be compared.
    objects.destroy(kvn_engine_object::layer_manager);
    EXPECT_EQ(host.right_panels().members, (std::vector<t_kvn_imgui_sizer_member_base*>{tracks}))
        << "a panel whose manager has gone leaves the group";
    // The top layer now owns the track manager, so resetting the registry deletes it. This covers
    // the second way a panel can go, after the destroy through its slot above.
    objects.add_to_top_layer(kvn_engine_object::track_manager, program_registry.get());
    program_registry.reset();
    EXPECT_TRUE(host.right_panels_empty()) << "deleted with the registry's top layer, it leaves too";
}

TEST_F(TrackWiring, TheRegistryDeletesThemWithItsTopLayer) {
    objects.add_to_top_layer(kvn_engine_object::layer_manager, program_registry.get());
    objects.add_to_top_layer(kvn_engine_object::track_manager, program_registry.get());
    // Taken while the track manager lives. The handle does not keep its target alive: it must turn
    // empty by itself once the registry has deleted the managers.
    const kvn_wptr<kvn_address_subresolver> entered = program_registry->address_resolver("track");
    EXPECT_TRUE(entered);
    program_registry.reset();
    EXPECT_EQ(composition.track_manager(), nullptr);
    EXPECT_EQ(composition.layer_manager(), nullptr);
    EXPECT_FALSE(entered);
}

}  // namespace
