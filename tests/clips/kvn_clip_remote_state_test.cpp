// The clip's remote state: the millisecond operands of conditions written
// against it, each firing when the driven clock reaches it, and the values
// it hands the OSC state update, with and without effect slots.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "kvn_cliprender_fixture.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::clip_test;

// Counts the conditions that fired at it.
class clip_remote_condition_target : public kvn_widget {
public:
    int get_type_id() const override { return 0; }
    void receive_notification(const t_widget_notification& notification) override {
        // Other notification kinds are dropped, so the list grows by one entry per firing. The id
        // stored is the number handed to parse_condition, 7 in the test below.
        if (notification.kind == t_widget_notification::kind_condition_fired) numbers.push_back(notification.id);
    }
    // Kept as a list rather than a flag, so that a condition firing twice shows up as two entries.
    std::vector<float> numbers;
};

class ClipConditionOperands : public clip_test {
protected:
    void SetUp() override {
        clip_test::SetUp();
        target = std::make_unique<clip_remote_condition_target>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the target goes first, then the base fixture that was set up
        // before it.
        target.reset();
        clip_test::TearDown();
    }
    std::unique_ptr<clip_remote_condition_target> target;
};

TEST_F(ClipConditionOperands, EachOperandFiresOnceWhenTheClockReachesIt) {
    // 100 frames of 40 ms at speed 1: the media lasts 4000 ms; each frame
    // below moves the clock by 40 ms. Thresholds sit half a frame early.
    struct operand_case {
        const char* condition;
        float key_in;
        float key_out;
        // Counts the 40 ms steps after the condition was parsed, starting at 1. A result of 0
        // would mean that it never fired.
        int firing_frame;
    };
    // The first row fires at frame 10, since 9 * 40 = 360 is below 380 and 10 * 40 = 400 is not.
    // With key in at 400 ms the threshold is 580: frame 4 stands at 560, frame 5 at 600. With key
    // out at 2000 ms the remainder is 1840 after four frames and 1800 after five. Three frame
    // lengths less 20 make 100, passed at 120 ms. The rows that expect 1 hold from the start and
    // fire at the first update.
    const operand_case cases[] = {
        {"position_as_ms>=380", 0.0f, 1.0f, 10},
        {"progress_as_ms>=580", 0.0f, 1.0f, 15},
        // Key in at 400 ms: the clip starts there.
        {"position_as_ms>=begin_as_ms+180", 0.1f, 1.0f, 5},
        {"begin_as_ms>=390", 0.1f, 1.0f, 1},
        // Key out at 2000 ms.
        {"end_as_ms-position_as_ms<=1820", 0.0f, 0.5f, 5},
        {"position_as_ms>=one_frame_in_ms*3-20", 0.0f, 1.0f, 3},
        {"one_frame_in_ms==40", 0.0f, 1.0f, 1},
    };
    for (const operand_case& c : cases) {
        SCOPED_TRACE(c.condition);
        give_media(100, 40.0f, kvn_media_kind::picture_folder);
        if (c.key_out != 1.0f) clip->key_out_slider().setValue(c.key_out);
        if (c.key_in != 0.0f) clip->key_in_slider().setValue(c.key_in);
        // A frame in which no time passes, before the condition is parsed, so that frame 1 of the
        // loop is the first 40 ms step.
        frame_after(0.0);
        // The target is shared by all rows; a 7 left over from the row before would read as a
        // firing at frame 1.
        target->numbers.clear();
        clip->parse_condition(c.condition, target->self(), 7, false);
        int fired_at = 0;
        // Thirty frames are 1200 ms, twice the latest expected firing at 600 ms, so the loop goes
        // on long after each firing and a repeat would add a second 7.
        for (int frame = 1; frame <= 30; ++frame) {
            frame_after(40.0);
            clip->update();
            // Only the first firing sets the frame; later passes find fired_at already set.
            if (!target->numbers.empty() && fired_at == 0) fired_at = frame;
        }
        EXPECT_EQ(fired_at, c.firing_frame);
        EXPECT_EQ(target->numbers, std::vector<float>{7.0f}) << "a clip's condition fires once";
        EXPECT_EQ(clip->condition_count(), 0u);
    }
}

// Starts from an empty map, so the result holds just what this one collect_values call wrote. The
// names are joined straight onto the prefix, which therefore has to end in a slash.
std::map<std::string, float> clip_remote_values(kvn_clip& clip, const std::string& prefix) {
    std::map<std::string, float> values;
    clip.collect_values(prefix, values);
    return values;
}

class ClipRemoteValues : public clip_test {};

TEST_F(ClipRemoteValues, WithoutSlotCombosTheFiveControlsInLowerCase) {
    clip->speed_slider().setValue(0.75f);
    clip->key_out_slider().setValue(0.5f);
    const std::string prefix = "/kvn/track/1/layer/2/clip/";
    const std::map<std::string, float> expected = {{prefix + "keyin", 0.0f},
                                                   {prefix + "keyout", 0.5f},
                                                   {prefix + "speed", 0.75f},
                                                   {prefix + "position", 0.0f},
                                                   {prefix + "mode", clip->mode_slider().get_value()}};
    // Whole maps are compared, so a surplus key fails the test just as a missing one does.
    EXPECT_EQ(clip_remote_values(*clip, prefix), expected);
}

// Slot combos size their rows by the screen: a main frame is registered.
class ClipRemoteEffectValues : public kvn_test::with_main_frame<kvn_cliprender_test::cliprender_test> {
protected:
    void TearDown() override {
        // The clip is deleted ahead of the base's teardown, and the pointer is nulled so that no
        // dangling clip is left for it.
        delete clip;
        clip = nullptr;
        with_main_frame<kvn_cliprender_test::cliprender_test>::TearDown();
    }
    void choose(std::size_t slot, const wxString& name) {
        clip->get_fx_slot_combos()[slot]->set_selection_by_text(name);
        // The selection is followed by the combo's notification, sent by hand. Its id is the slot
        // added to first_fx_slot_index, so slot 1 sends first_fx_slot_index + 1.
        clip->receive_notification(
            {static_cast<float>(kvn_clip::first_fx_slot_index + static_cast<int>(slot)), 0.0f, 0.0f, 1.0f});
    }
    // The index counts from zero here, while the addresses count from one: index 1 of "Glow" is
    // read back as "effect/1/param/2".
    kvn_cliprender_test::value_widget& parameter(const wxString& effect, int index, float value) {
        auto* made = new kvn_cliprender_test::value_widget;
        made->value = value;
        fake.parameters[{effect, index}] = made;
        return *made;
    }
};

TEST_F(ClipRemoteEffectValues, TwoSlotsAddTheirCombosAndTheirEffectsParameters) {
    clip->create_panel_widgets();
    choose(0, "Glow");
    choose(1, "Wave");
    ASSERT_EQ(clip->get_effect_names(), (std::vector<wxString>{"Glow", "Wave"}));
    parameter("Glow", 0, 0.25f);
    parameter("Glow", 1, 0.5f);
    parameter("Wave", 0, 0.75f);
    parameter("Kaleido", 0, 0.125f);  // in no slot

    const std::string prefix = "/kvn/track/1/layer/1/clip/";
    const std::map<std::string, float> values = clip_remote_values(*clip, prefix);
    std::vector<std::string> keys;
    // A std::map iterates in key order, so the expected list below is alphabetical and not in the
    // order of collection.
    for (const auto& [key, value] : values) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{prefix + "effect/1", prefix + "effect/1/param/1", prefix + "effect/1/param/2",
                                        prefix + "effect/2", prefix + "effect/2/param/1", prefix + "keyin",
                                        prefix + "keyout", prefix + "mode", prefix + "position", prefix + "speed"}));
    EXPECT_EQ(values.at(prefix + "effect/1"), clip->get_fx_slot_combos()[0]->get_value());
    EXPECT_EQ(values.at(prefix + "effect/2"), clip->get_fx_slot_combos()[1]->get_value());
    EXPECT_EQ(values.at(prefix + "effect/1/param/2"), 0.5f);
    EXPECT_EQ(values.at(prefix + "effect/2/param/1"), 0.75f);
}

}  // namespace
