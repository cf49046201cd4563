// The set's triggers: step sequences, the active track alternating under
// the play step, IO values after their settle time, the load-index entries,
// and "/kvn/set" messages with their "info" reply.
#include "foundation/system/kvn_shell_state.h"
#include "widgets/events/kvn_ioreceiver_widget.h"

#include "preload/kvn_patchset_fixture.h"

namespace kvn_patchset_test {
namespace {

// The set is triggered in three ways here: step() calls it directly, setValue() takes effect over
// the frames of run_for(), and osc() delivers a message. What happened is read from the recorded
// plays, the log and the set's own state.
class set_trigger_test : public patchset_test {
protected:
    void three_patches() {
        add_movie_patch("A", "a.mp4", 1);
        add_movie_patch("B", "b.mp4", 2);
        add_movie_patch("C", "c.mp4", 3);
    }
    // The titles of the patches played since the last call.
    std::vector<std::string> played() {
        // Reading empties the record, so each check sees only what came after the previous one.
        std::vector<std::string> out;
        for (kvn_patch* patch : services.played) out.emplace_back(patch->get_title().utf8_str());
        services.played.clear();
        return out;
    }
    std::string current_title() {
        const kvn_patch* patch = set().current_patch();
        // The dash keeps "no current patch" apart from a patch with an empty title.
        return patch ? std::string(patch->get_title().utf8_str()) : "-";
    }
    // The step index travels as the first float of the notification. The call is direct, so no
    // frames have to run before the result is checked.
    void step(int index) { set().trigger_patch(t_widget_notification{static_cast<float>(index), 0.0f, 0.0f, 1.0f}); }
    kvn_widget& child(const char* name) { return *set().get_child(name); }
};

// Play moves on before it plays: next, next reaches B, play goes to C, and another play stays on C
// because the list does not wrap. Straight after first, play takes A instead of moving on to B.
TEST_F(set_trigger_test, steps_move_and_play_without_wrapping) {
    struct step_case {
        const char* name;
        std::vector<int> steps;
        std::vector<std::string> played;
        const char* current;
    } cases[] = {
        {"next, next makes B current without playing", {kvn_set::index_next, kvn_set::index_next}, {}, "B"},
        {"then play plays C, and again C",
         {kvn_set::index_next, kvn_set::index_next, kvn_set::index_play, kvn_set::index_play},
         {"C", "C"},
         "C"},
        {"after first, play plays A", {kvn_set::index_next, kvn_set::index_first, kvn_set::index_play}, {"A"}, "A"},
        {"next from the start makes A current", {kvn_set::index_next}, {}, "A"},
        {"prev from the start makes A current", {kvn_set::index_prev}, {}, "A"},
        {"prev stops at the first", {kvn_set::index_next, kvn_set::index_prev, kvn_set::index_prev}, {}, "A"},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        // This comes before the patches are added because it leaves an empty set; the checks after
        // the loop rely on the same effect.
        use_tracks(2);
        three_patches();
        for (int s : c.steps) step(s);
        EXPECT_EQ(played(), c.played);
        EXPECT_EQ(current_title(), c.current);
    }
    use_tracks(2);
    step(kvn_set::index_first);
    step(kvn_set::index_play);
    EXPECT_TRUE(played().empty()) << "an empty set plays nothing";
    // Position -1 means that no patch is current.
    EXPECT_EQ(set().get_current_position(), -1);
}

TEST_F(set_trigger_test, the_play_step_alternates_the_active_track_except_for_a_sequel) {
    three_patches();
    std::vector<int> active;
    for (int i = 0; i < 3; ++i) {
        step(kvn_set::index_play);
        active.push_back(manager->active_track_index());
    }
    // A goes on track 1, B on track 0 and C on track 1 again, replacing A. That is why track 1
    // then shows "c" and track 0 still shows "b".
    EXPECT_EQ(active, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(movie_on(1), "c");
    EXPECT_EQ(movie_on(0), "b");
    kvn_patch& sequel = add_movie_patch("D", "d.mp4", 4);
    sequel.set_sequel(true);
    step(kvn_set::index_play);
    // An ordinary patch would have moved to track 0; the sequel stays on the track of the patch
    // before it.
    EXPECT_EQ(manager->active_track_index(), 1);
    EXPECT_EQ(played().back(), "D");
}

TEST_F(set_trigger_test, io_values_play_after_their_settle_time) {
    three_patches();
    const double start = kvn_shell::engine_time();
    set().setValue(2.0f);
    run_for(90);
    EXPECT_TRUE(played().empty()) << "still settling";
    set().setValue(1.0f);  // a newer value replaces the waiting one
    // 180 have now passed since the first value but only 90 since the second, so a new value
    // restarts the wait.
    run_for(90);
    EXPECT_TRUE(played().empty());
    run_for(30);
    // IO values count from zero, so 1 is B, whereas "/kvn/set" with 1 plays A.
    EXPECT_EQ(played(), std::vector<std::string>{"B"});
    EXPECT_EQ(movie_on(static_cast<unsigned>(manager->active_track_index())), "b");
    // The three runs add up to 90 + 90 + 30 = 210.
    EXPECT_GT(kvn_shell::engine_time() - start, 200.0);

    log.clear();
    set().setValue(3.0f);
    run_for(120);
    EXPECT_TRUE(played().empty());
    // With three patches the last valid index is 2. The missing patch is reported after the wait,
    // not when the value is set.
    EXPECT_TRUE(logged("SP002: Patch with this index does not exist: 3"));
}

TEST_F(set_trigger_test, load_index_entries_act_on_the_first_match) {
    three_patches();
    set().patch_at(1)->set_load_index(7);
    set().patch_at(2)->set_load_index(7);
    child("play_patch_indexed").setValue(7.0f);
    run_for(20);
    // B and C both carry load index 7; only B, the earlier one, plays.
    EXPECT_EQ(played(), std::vector<std::string>{"B"});
    child("pause_patch_indexed").setValue(7.0f);
    run_for(20);
    EXPECT_TRUE(set().patch_at(1)->is_paused());
    EXPECT_FALSE(set().patch_at(2)->is_paused());
    child("active_patch_indexed").setValue(7.0f);
    run_for(20);
    // This works in two stages: the entry before it selected load index 7, and the value 0 now
    // stops the patch selected.
    child("active_patch_action_indexed").setValue(0.0f);
    run_for(20);
    EXPECT_EQ(set().get_active_load_index(), 7);
    EXPECT_TRUE(set().patch_at(1)->made_layer_list().empty()) << "stopped";
    child("stop_patch_indexed").setValue(9.0f);
    child("play_patch_indexed").setValue(9.0f);
    run_for(20);
    EXPECT_TRUE(played().empty()) << "no patch has load index 9";
}

TEST_F(set_trigger_test, set_messages_play_by_number_and_title_and_answer_info) {
    // The answer is position, title, count and titles. The position counts from one, so 0 stands
    // for no current patch, and C later gives 3.
    EXPECT_EQ(info(), (std::vector<std::string>{"i:0", "s:", "i:0", "s:"}));
    three_patches();
    EXPECT_TRUE(osc("/kvn/set", {1.0}));
    EXPECT_EQ(played(), std::vector<std::string>{"A"});
    for (double outside : {0.0, 4.0, -1.0}) {
        // The message counts as handled although its number plays nothing.
        EXPECT_TRUE(osc("/kvn/set", {outside})) << outside;
        EXPECT_TRUE(played().empty()) << outside;
    }
    EXPECT_TRUE(osc("/kvn/set", {std::string("play"), std::string("C")}));
    EXPECT_EQ(played(), std::vector<std::string>{"C"});
    EXPECT_TRUE(osc("/kvn/set", {std::string("play"), std::string("c")}));
    EXPECT_TRUE(played().empty()) << "titles match exactly";
    EXPECT_EQ(info(), (std::vector<std::string>{"i:3", "s:C", "i:3", "s:A,B,C,"}));
    EXPECT_TRUE(osc("/kvn/set", {std::string("clear")}));
    EXPECT_EQ(set().patch_count(), 0);
    EXPECT_EQ(info(), (std::vector<std::string>{"i:0", "s:", "i:0", "s:"}));
}

TEST_F(set_trigger_test, list_changes_renumber_and_record_undo_steps) {
    three_patches();
    // Taken after the patches are added, so only the move and the removal count towards the
    // difference of two.
    const std::size_t depth = set().undo_depth();
    set().move_patch(set().patch_at(2), set().patch_at(0));
    EXPECT_EQ(titles(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(set().patch_at(0)->get_index(), 0);
    set().remove_patch(set().patch_at(1));
    EXPECT_EQ(titles(), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(set().undo_depth(), depth + 2);
    next_frame();  // the removed patch goes
    set().patch_at(0)->set_load_index(5);
    set().patch_at(1)->set_load_index(5);
    // The patch that is asked about is left out of its own list, so only B is named.
    EXPECT_EQ(set().list_same_load_index(set().patch_at(0), 5), "  Patch \"B\" has same IO load index\n");
    // Both remaining patches hold 5, so 0 finds nobody and the text is empty.
    EXPECT_EQ(set().list_same_load_index(set().patch_at(0), 0), "");
}

}  // namespace
}  // namespace kvn_patchset_test
