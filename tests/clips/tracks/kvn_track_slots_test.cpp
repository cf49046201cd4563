// A track's layer slots: placing, removing, releasing, clearing, moving
// and selecting layers, and when the layers taken out are deleted.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "kvn_track_fixture.h"

namespace {

using kvn_track_test::track_test;

// Gives each test two tracks of four slots, so valid slot indexes run from 0 to 3. In the calls
// below, -33 as a slot index asks for the first free slot, and as a selected index it means that
// no layer is selected.
class TrackSlots : public track_test {
protected:
    void SetUp() override {
        track_test::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // manager would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        configure(2, 4);
        make_manager();
    }
    // The track's slots as letters of the layers in `named` ('-' for free).
    std::string slots(kvn_track& t, const std::vector<kvn_wptr<kvn_layer>>& named) {
        // Builds one character per slot: after fill(t, 3) on an empty track the result is "ABC-".
        // A layer that is missing from `named` also shows as '-', so pass every layer whose place
        // matters.
        std::string out;
        for (int i = 0; i < t.slot_count(); ++i) {
            const kvn_wptr<kvn_layer> layer = t.get_layer(static_cast<unsigned>(i));
            char c = '-';
            for (std::size_t k = 0; k < named.size(); ++k) {
                // Two empty references compare equal. Without the first test, an entry of `named`
                // whose layer is already deleted would put its letter on every free slot.
                if (layer && layer == named[k]) c = static_cast<char>('A' + k);
            }
            out += c;
        }
        return out;
    }
    // Each clip goes to the first free slot, so on an empty track entry i is the layer of slot i.
    // The references do not keep layers alive: they turn empty when a layer is deleted, which is
    // how the tests observe deletion.
    std::vector<kvn_wptr<kvn_layer>> fill(kvn_track& t, int n) {
        std::vector<kvn_wptr<kvn_layer>> layers;
        for (int i = 0; i < n; ++i) layers.push_back(t.place_clip(make_clip(), -33));
        return layers;
    }
};

// All rows run on the same track and manager, so each one first empties the track, fills slots 0
// to occupied - 1 and then places one more clip.
TEST_F(TrackSlots, PlacingChoosesTheSlotAndLinksTheLayer) {
    struct row {
        const char* what;
        int occupied;   // slots 0 .. occupied - 1 hold layers first
        int index;      // passed to place_clip
        int slot;       // where the new layer lands; -1: nowhere
        bool replaces;  // the old layer of that slot goes at the next frame
    };
    const row rows[] = {
        {"first free on an empty track", 0, -33, 0, false},
        {"first free after two", 2, -33, 2, false},
        {"negative means slot 0", 2, -5, 0, true},
        {"explicit occupied slot", 4, 3, 3, true},
        {"explicit free slot", 1, 2, 2, false},
        {"full track, first free", 4, -33, -1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        kvn_track& t = track(0);
        t.clear_layers();
        // Cleared layers are deleted one per frame. A row leaves at most four behind, so eight
        // frames drain them before the next row counts live layers.
        for (int i = 0; i < 8; ++i) next_frame();
        const std::vector<kvn_wptr<kvn_layer>> before = fill(t, r.occupied);
        // Counted after the fill, so that a refused placement on the full track is shown to create
        // no layer at all, not even a temporary one left behind.
        const int live = kvn_layer::live_count();
        const kvn_wptr<kvn_clip> clip = make_clip();
        const kvn_wptr<kvn_layer> placed = t.place_clip(clip, r.index);
        if (r.slot < 0) {
            EXPECT_FALSE(placed);
            EXPECT_EQ(kvn_layer::live_count(), live);
            continue;
        }
        ASSERT_TRUE(placed);
        EXPECT_EQ(t.get_layer(static_cast<unsigned>(r.slot)), placed);
        EXPECT_EQ(placed->position_in_stack, r.slot);
        EXPECT_EQ(placed->get_clip(), clip);
        // The layer refers to its track as a kvn_layer_track, so the address is converted to that
        // type before the two are compared.
        EXPECT_EQ(placed->get_track().target(), static_cast<kvn_layer_track*>(&t));
        // Placing a clip also selects its slot and makes its track the active one.
        EXPECT_EQ(t.get_selected_layer_index(), r.slot);
        EXPECT_TRUE(manager->is_active_track(&t));
        if (r.replaces) {
            // With two layers in place, index -5 lands in slot 0, so before[0] is the layer pushed
            // out. It must survive the call itself and be gone one frame later.
            const kvn_wptr<kvn_layer> old = before[static_cast<std::size_t>(r.slot)];
            EXPECT_TRUE(old) << "the replaced layer lives until the registry's next pass";
            next_frame();
            EXPECT_FALSE(old);
        }
    }
}

// With four slots, 4 is the first index out of range. The layer count, the next free slot and the
// selection must all be as they were before the throwing calls.
TEST_F(TrackSlots, AnIndexBeyondTheSlotsThrowsBeforeAnythingIsMade) {
    kvn_track& t = track(0);
    fill(t, 1);
    const int live = kvn_layer::live_count();
    for (const int index : {4, 5, 100}) {
        EXPECT_THROW(t.place_clip(make_clip(), index), std::out_of_range) << index;
    }
    EXPECT_EQ(kvn_layer::live_count(), live);
    EXPECT_EQ(t.get_layer(1), kvn_wptr<kvn_layer>{});
    EXPECT_EQ(t.get_selected_layer_index(), 0);
}

// Removal has two stages: the slot is free at once, while the layer itself lives until the next
// frame. A layer of another track is refused and left alone.
TEST_F(TrackSlots, RemovingQueuesTheLayerForTheRegistry) {
    kvn_track& t = track(0);
    const auto layers = fill(t, 2);
    kvn_track& other = track(1);
    const auto foreign = fill(other, 1);

    EXPECT_FALSE(t.remove_layer_at(-33));
    EXPECT_FALSE(t.remove_layer_at(4)) << "beyond the slots";
    EXPECT_FALSE(t.remove_layer(foreign[0])) << "not in the track";
    // Slot 3 is in range but free. The answer says that the index was usable, not that a layer was
    // taken out.
    EXPECT_TRUE(t.remove_layer_at(3)) << "an empty slot still answers true";
    EXPECT_TRUE(t.remove_layer(layers[1]));
    EXPECT_EQ(slots(t, layers), "A---");
    EXPECT_TRUE(layers[1]);
    next_frame();
    EXPECT_FALSE(layers[1]);
    EXPECT_TRUE(foreign[0]);
}

// Clearing differs from removing: the slots empty together, but the layers wait in the released
// list and leave it from the back, one per frame. Layers 0, 1, 2 therefore go in the order 2, 1,
// 0.
TEST_F(TrackSlots, ReleasedLayersGoOnePerUpdateNewestFirst) {
    kvn_track& t = track(0);
    const auto layers = fill(t, 3);
    t.clear_layers();
    EXPECT_EQ(slots(t, layers), "----");
    EXPECT_EQ(t.get_selected_layer_index(), -33);
    ASSERT_EQ(t.get_released_layers().size(), 3u);
    next_frame();
    EXPECT_TRUE(layers[0] && layers[1]);
    EXPECT_FALSE(layers[2]);
    next_frame();
    EXPECT_TRUE(layers[0]);
    EXPECT_FALSE(layers[1]);
    next_frame();
    EXPECT_FALSE(layers[0]);
    EXPECT_TRUE(t.get_released_layers().empty());
}

TEST_F(TrackSlots, ReleasingAnotherTracksLayerAnswersFalseAndStillDeletesIt) {
    kvn_track& owner = track(0);
    const auto layers = fill(owner, 2);
    kvn_track& t = track(1);

    EXPECT_FALSE(t.release_layer(layers[1]));
    EXPECT_EQ(t.get_selected_layer_index(), -33) << "slot 0 of the other track is empty";
    EXPECT_TRUE(layers[1]);
    next_frame();
    EXPECT_FALSE(layers[1]);
    EXPECT_FALSE(owner.get_layer(1)) << "the owner's reference went empty with the layer";

    EXPECT_FALSE(t.release_layer({}));
    // The same release through the manager succeeds when the owning track is named, and answers
    // false for an empty track reference.
    EXPECT_TRUE(manager->release_track_layer(manager->get_track(0), layers[0]));
    EXPECT_FALSE(manager->release_track_layer({}, layers[0]));
}

// The rows are a chain: each starts from the order the previous one left. Moving 0 to 2 in "ABC-"
// takes A out, shifts B and C down and gives "BCA-"; moving 0 to 3 shifts the free slot as well,
// giving "BC-A". An index beyond slot 3 on either side changes nothing.
TEST_F(TrackSlots, MovingShiftsTheLayersBetween) {
    kvn_track& t = track(0);
    const auto layers = fill(t, 3);
    struct row {
        unsigned from, to;
        const char* after;
    };
    const row rows[] = {{0, 2, "BCA-"}, {2, 0, "ABC-"}, {1, 1, "ABC-"}, {0, 3, "BC-A"},
                        {3, 0, "ABC-"}, {0, 4, "ABC-"}, {9, 0, "ABC-"}};
    for (const row& r : rows) {
        t.move_layer(r.from, r.to);
        EXPECT_EQ(slots(t, layers), r.after) << r.from << " -> " << r.to;
        for (int i = 0; i < t.slot_count(); ++i) {
            if (const kvn_wptr<kvn_layer> layer = t.get_layer(static_cast<unsigned>(i))) {
                // The position stored in a layer must follow it through the shift, including the
                // layers that were only pushed aside.
                EXPECT_EQ(layer->position_in_stack, i);
            }
        }
    }
}

// Only slot 1 holds a layer. Normally a free or invalid slot deselects, giving -33; in fixture
// mode the index is clamped to 0 to 3 whether or not a layer is there, so 7 becomes 3 and -2
// becomes 0.
TEST_F(TrackSlots, SelectingFollowsTheSlotsUnlessInFixtureMode) {
    kvn_track& t = track(0);
    t.place_clip(make_clip(), 1);
    struct row {
        bool fixture;
        int index;
        int selected;
    };
    const row rows[] = {{false, 1, 1}, {false, 0, -33}, {false, 7, -33}, {false, -2, -33},
                        {true, 0, 0},  {true, 1, 1},    {true, 7, 3},    {true, -2, 0}};
    for (const row& r : rows) {
        set_fixture_mode(r.fixture);
        t.select_layer(r.index);
        EXPECT_EQ(t.get_selected_layer_index(), r.selected) << (r.fixture ? "fixture " : "") << r.index;
    }
    // Back to the normal rule, under which the second track, with slot 1 free, ends with no
    // selection.
    set_fixture_mode(false);
    manager->select_layer_on_all_tracks(1);
    EXPECT_EQ(track(0).get_selected_layer_index(), 1);
    EXPECT_EQ(track(1).get_selected_layer_index(), -33);
}

TEST_F(TrackSlots, ChangesAskForAStateUpdateAndARebuild) {
    kvn_track& t = track(0);
    // Compiling first clears the pending state, so what is seen afterwards comes from placing the
    // clip.
    t.compile();
    const int before = services.state_updates;
    t.place_clip(make_clip(), -33);
    EXPECT_GT(services.state_updates, before);
    EXPECT_TRUE(t.compile_pending());

    t.compile();
    // During shutdown the removal must neither ask for a state update nor mark the track for a
    // rebuild.
    kvn_shell::set_shutting_down(true);
    const int during = services.state_updates;
    t.remove_layer_at(0);
    EXPECT_EQ(services.state_updates, during);
    EXPECT_FALSE(t.compile_pending());
    // The flag belongs to the class, not to this fixture, so it has to be reset for the tests that
    // follow. The checks above are EXPECTs, which do not end the test before this line.
    kvn_shell::set_shutting_down(false);
}

// The arguments of the manager's place_clip are clip, track index and slot index. Two clips on the
// second track leave two of its four slots free, and both counts refer to the active track.
TEST_F(TrackSlots, TheManagerCountsAndRemovesOnTheActiveTrackFirst) {
    const auto on_second = manager->place_clip(make_clip(), 1, -33);
    ASSERT_TRUE(on_second);
    EXPECT_EQ(manager->active_track_index(), 1);
    manager->place_clip(make_clip(), 1, -33);
    EXPECT_EQ(manager->used_layer_count(), 2);
    EXPECT_EQ(manager->free_layer_count(), 2);

    // This makes the first track active again, so the removal that follows has to look beyond the
    // active track to find its layer.
    const auto on_first = manager->place_clip(make_clip(), 0, 2);
    EXPECT_EQ(manager->active_track_index(), 0);
    EXPECT_TRUE(manager->remove_layer(on_second)) << "found on another track";
    EXPECT_FALSE(track(1).get_layer(0));

    EXPECT_FALSE(manager->place_clip(make_clip(), 2, -33)) << "no third track";
    EXPECT_EQ(manager->active_track_index(), 0);
    // The move applies to the active track, where the only layer sits in slot 2.
    manager->move_layer(2, 0);
    EXPECT_EQ(track(0).get_layer(0), on_first);
}

}  // namespace
