// The clip's effect chain: slot combos and buttons, the slot combos'
// changes, Effectbank, the colour and blur receivers, lookups by selector
// and by the address grammar.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvn_cliprender_fixture.h"
#include "widgetkinds/kvn_combo.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_textbutton.h"

namespace {

using namespace kvn_cliprender_test;

// Checks that a clip's effect chain, its four slot combos and the selected slot stay in step,
// whichever of them is changed. Changes reach the clip as notifications whose index names the
// receiver, with kind 1 for a combo choice and 4 for the value receivers. Setting names fills the
// combos, while a choice in a combo rebuilds the names. Effect parameters come from the fake's
// maps, keyed by effect name and parameter number, so a test registers the widgets it expects to
// be found. Slots count from 0 inside the clip, but from 1 in selectors, button texts and
// Effectbank values.
t_widget_notification clip_notification(std::int32_t index, float value, float kind) {
    return {static_cast<float>(index), value, 0.0f, kind};
}

// Combos size their rows by the screen: a main frame is registered.
class clip_effects_test : public kvn_test::with_main_frame<cliprender_test> {
protected:
    // The clip takes its slot widgets with it (combos outlive their
    // registry otherwise and stay among all combos).
    void TearDown() override {
        delete clip;
        // Cleared so that the base's TearDown, which runs afterwards, finds no pointer to the
        // deleted clip.
        clip = nullptr;
        with_main_frame<cliprender_test>::TearDown();
    }
    // Selects the entry in slot combo k and tells the clip, as a choice in
    // the combo does.
    void choose(std::size_t slot, const wxString& name) {
        // The combos must exist already: before create_panel_widgets() or a lookup has run, the
        // list is empty and this index is out of range.
        clip->get_fx_slot_combos()[slot]->set_selection_by_text(name);
        clip->receive_notification(
            clip_notification(kvn_clip::first_fx_slot_index + static_cast<std::int32_t>(slot), 0.0f, 1.0f));
    }
};

TEST_F(clip_effects_test, PanelWidgetsAreFourSlotCombosAndButtonsMadeOnce) {
    clip->set_effect_names({"Wave", "Nowhere"});
    clip->create_panel_widgets();
    // The second call must add nothing; the sizes below would otherwise be 8.
    clip->create_panel_widgets();
    const auto& combos = clip->get_fx_slot_combos();
    const auto& buttons = clip->get_fx_slot_buttons();
    // Asserted, because the loop below indexes up to 3 without a check.
    ASSERT_EQ(combos.size(), 4u);
    ASSERT_EQ(buttons.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(combos[k]->get_target().target(), clip);
        EXPECT_EQ(combos[k]->get_target_index(), 10 + static_cast<int>(k));
        EXPECT_EQ(combos[k]->get_parent().target(), clip);
        EXPECT_EQ(combos[k]->get_name(), "FX");
        EXPECT_EQ(combos[k]->entry_count(), 4u);
        EXPECT_EQ(buttons[k]->get_target_index(), 10 + static_cast<int>(k));
        // The texts count from 1, so slot 0 shows "1" while its target index is 10.
        EXPECT_EQ(buttons[k]->get_text(), wxString::Format("%d", static_cast<int>(k) + 1));
    }
    // The chain shows in the combos; an unknown name selects nothing.
    EXPECT_EQ(combos[0]->get_text(), "Wave");
    EXPECT_EQ(combos[1]->get_selection(), 0);
}

TEST_F(clip_effects_test, SlotChoicesRebuildTheChainAndResetClearsIt) {
    clip->create_panel_widgets();
    // Slot 0 keeps its place in the chain even when empty, as "0-No-Effect", but the empty slot 1
    // leaves no entry. Glow from slot 2 therefore comes second in the chain.
    choose(2, "Glow");
    EXPECT_EQ(clip->get_effect_names(), (std::vector<wxString>{"0-No-Effect", "Glow"}));
    EXPECT_EQ(clip->get_selected_fx_slot(), 2);
    choose(0, "Wave");
    choose(3, "Kaleido");
    EXPECT_EQ(clip->get_effect_names(), (std::vector<wxString>{"Wave", "Glow", "Kaleido"}));
    // The selection is the slot that was chosen, not a place in the chain: slot 3 is selected
    // although the chain has three entries, 0 to 2.
    EXPECT_EQ(clip->get_selected_fx_slot(), 3);

    clip->clear_effects();
    // A cleared chain is not an empty list: one "0-No-Effect" entry remains.
    EXPECT_EQ(clip->get_effect_names(), (std::vector<wxString>{"0-No-Effect"}));
    EXPECT_EQ(clip->get_selected_fx_slot(), 0);
    for (const auto& combo : clip->get_fx_slot_combos()) EXPECT_EQ(combo->get_text(), "0-No-Effect");
}

TEST_F(clip_effects_test, ASlotWithoutItsComboFailsLoudly) {
    clip->create_panel_widgets();
    kvn_wptr<kvn_combo> doomed = clip->get_fx_slot_combos()[1];
    doomed.destroy_target();
    // The choice is made in slot 0 while the combo of slot 1 is gone. Rebuilding the chain reads
    // the other slots too, and it throws rather than quietly leaving an effect out.
    EXPECT_THROW(clip->receive_notification(clip_notification(kvn_clip::first_fx_slot_index, 0.0f, 1.0f)),
                 std::runtime_error);
}

struct bank_case {
    float value;
    bool clears;
    std::int32_t slot;
};

TEST_F(clip_effects_test, EffectbankSelectsASlotOrClears) {
    clip->create_panel_widgets();
    // The value is cut to a whole number, then lowered by one: 2.7 gives 2 and so slot 1, where
    // rounding would give slot 2. Values past the last slot are held at it, so 9 gives slot 3, and
    // 0 or less clears the chain.
    const bank_case rows[] = {{3.0f, false, 2}, {9.0f, false, 3}, {1.0f, false, 0},
                              {2.7f, false, 1}, {0.0f, true, 0},  {-4.0f, true, 0}};
    for (const bank_case& row : rows) {
        // Set again for every row, since a clearing row leaves one entry behind.
        clip->set_effect_names({"Glow", "Wave"});
        clip->receive_notification(clip_notification(kvn_clip::effectbank_index, row.value, 4.0f));
        EXPECT_EQ(clip->get_selected_fx_slot(), row.slot) << row.value;
        // Clearing leaves the single "0-No-Effect" entry, hence 1 and not 0.
        EXPECT_EQ(clip->get_effect_names().size(), row.clears ? 1u : 2u) << row.value;
    }
}

TEST_F(clip_effects_test, ColourReceiversSetTheFinalizerParametersAndSwitchItOn) {
    std::vector<value_widget*> controls;
    for (int i = 0; i < 4; ++i) {
        controls.push_back(new value_widget);
        // Number 2 is left out on purpose, to give the blue receiver a parameter without a widget.
        if (i != 2) fake.parameters[{"sys_visual_finalizer", i}] = controls.back();
    }
    // Blue has no widget: the value is dropped and the flag stays off.
    clip->receive_notification(clip_notification(kvn_clip::red_index + 2, 0.5f, 4.0f));
    EXPECT_FALSE(clip->is_finalizer_active());
    // The widget holds -1 until something is written to it, so this shows that the value did not
    // arrive by another way.
    EXPECT_EQ(controls[2]->value, -1.0f);

    clip->receive_notification(clip_notification(kvn_clip::red_index + 3, 0.75f, 4.0f));  // Blur
    EXPECT_TRUE(clip->is_finalizer_active());
    EXPECT_EQ(controls[3]->value, 0.75f);
    clip->receive_notification(clip_notification(kvn_clip::red_index, 0.125f, 4.0f));
    EXPECT_EQ(controls[0]->value, 0.125f);

    // The receivers themselves pass their requested values on.
    kvn_shell::set_engine_time(1000.0);
    // Here the test builds no notification itself: the value travels from the child widget through
    // the registry's frame updates, with half a second of engine time between them.
    clip->get_child("Green")->setValue(0.5f);
    registry->frame_update();
    kvn_shell::set_engine_time(kvn_shell::engine_time_ms() + 500.0);
    registry->frame_update();
    EXPECT_EQ(controls[1]->value, 0.5f);
}

TEST_F(clip_effects_test, SelectorsResolveToChainEntriesWithSlots) {
    clip->set_effect_names({"Glow", "Wave", "0-No-Effect"});
    auto* parameter = new value_widget;
    fake.parameters[{"Wave", 1}] = parameter;
    struct selector_case {
        const char* selector;
        std::int32_t index;
    };
    // Selectors count chain entries from 1, so "3" finds index 2 even though that entry is empty.
    // "4" lies past the three entries, "0" before the first, and "x" is no number; all three give
    // -33. "active" gives the selected slot, still 0 here.
    for (const selector_case& row : {selector_case{"1", 0}, selector_case{"3", 2}, selector_case{"4", -33},
                                     selector_case{"0", -33}, selector_case{"x", -33}, selector_case{"active", 0}})
        EXPECT_EQ(clip->resolve_effect_index(row.selector), row.index) << row.selector;
    // Lookups make the panel widgets first.
    ASSERT_EQ(clip->get_fx_slot_combos().size(), 4u);
    EXPECT_EQ(clip->get_effect_by_selector("2"), clip->get_fx_slot_combos()[1]);
    EXPECT_FALSE(clip->get_effect_by_selector("4"));
    EXPECT_EQ(clip->get_effect_parameter("2", 1).target(), parameter);
    // Glow has no widget registered under number 1, so the result is an empty pointer.
    EXPECT_FALSE(clip->get_effect_parameter("1", 1));

    // Effectbank value 2 selects slot 1, and "active" has to follow it.
    clip->receive_notification(clip_notification(kvn_clip::effectbank_index, 2.0f, 4.0f));
    EXPECT_EQ(clip->resolve_effect_index("active"), 1);
    EXPECT_EQ(clip->get_selected_effect(), clip->get_fx_slot_combos()[1]);
    // The slot counts from 0 here, while the selector above counts from 1: slot 1 and selector "2"
    // both mean Wave, and so lead to the same widget.
    EXPECT_EQ(clip->get_effect_param_widget(1, 1).target(), parameter);
    // The address grammar's view: four slots, the third empty ("0-No-Effect").
    EXPECT_EQ(clip->get_effect_slot_count(), 4);
    EXPECT_EQ(clip->get_selected_effect_slot(), 1);
    EXPECT_EQ(clip->get_effect(1).target(), clip->get_fx_slot_combos()[1].target());
    EXPECT_FALSE(clip->get_effect(2));
    EXPECT_FALSE(clip->get_effect(3));
}

// Remote control reaches the effects of a clip whose panel was never drawn:
// every lookup of the address grammar makes the slots first.
TEST_F(clip_effects_test, AddressLookupsMakeTheSlotsOfAClipWithoutPanel) {
    auto* parameter = new value_widget;
    auto* colour = new value_widget;
    fake.parameters[{"Wave", 0}] = parameter;
    fake.colours[{"Wave", 0}] = colour;
    struct lookup {
        const char* what;
        // Taking the clip as kvn_address_clip keeps the lookups to what the address grammar itself
        // can call.
        std::function<bool(kvn_address_clip&)> finds;
    };
    const std::vector<lookup> lookups{
        {"slot count", [](kvn_address_clip& c) { return c.get_effect_slot_count() == 4; }},
        {"selected slot", [](kvn_address_clip& c) { return c.get_selected_effect_slot() == 0; }},
        {"effect", [](kvn_address_clip& c) { return static_cast<bool>(c.get_effect(1)); }},
        {"parameter", [&](kvn_address_clip& c) { return c.get_effect_param_widget(1, 0).target() == parameter; }},
        {"colour", [&](kvn_address_clip& c) { return c.get_effect_color_widget(1, 0).target() == colour; }},
    };
    for (const lookup& row : lookups) {
        // Every lookup gets a new clip, because the first one makes the slots and would hide a
        // later lookup that fails to.
        auto* fresh = new kvn_clip(services);
        fresh->set_effect_names({"Glow", "Wave"});
        // Confirms the starting point: setting effect names alone makes no combos.
        ASSERT_TRUE(fresh->get_fx_slot_combos().empty()) << row.what;
        EXPECT_TRUE(row.finds(*fresh)) << row.what;
        EXPECT_EQ(fresh->get_fx_slot_combos().size(), 4u) << row.what;
        delete fresh;
    }
}

TEST_F(clip_effects_test, CopyTakesTheOtherChainIntoTheCombos) {
    auto* other = new kvn_clip(services);
    // The test makes no panel for this clip, so its chain is set by name and not through combos.
    other->set_effect_names({"Kaleido", "Glow"});
    clip->create_panel_widgets();
    clip->copy_effects_from(*other);
    EXPECT_EQ(clip->get_effect_names(), other->get_effect_names());
    EXPECT_EQ(clip->get_fx_slot_combos()[0]->get_text(), "Kaleido");
    EXPECT_EQ(clip->get_fx_slot_combos()[1]->get_text(), "Glow");
    delete other;
}

}  // namespace
