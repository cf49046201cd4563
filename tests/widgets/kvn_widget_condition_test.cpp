// Conditions on a widget's value and the engine time, evaluated with
// muParser in the per-frame update: when they hold, which target hears of
// it and how often, and how expression errors are reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/math/kvn_muparser.h"

#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"

using kvn_test::probe_widget;

namespace {

// Keeps a copy of each notification in order of arrival, so the tests can check how many came, in
// what order and with what content.
class listening_widget : public probe_widget {
public:
    void receive_notification(const t_widget_notification& n) override { heard.push_back(n); }
    std::vector<t_widget_notification> heard;
};

class WidgetConditions : public kvn_test::registry_test {};

TEST_F(WidgetConditions, ComparisonsOfValueAndEngineTime) {
    // The halves in these rows are exact in binary, so == and the boundary cases need no
    // tolerance. In "value*2>=millis/1000", 0.5 and 1000 give 1>=1, which holds. The last two rows
    // have no comparison: although the value is 1, neither a bare variable nor a single = counts
    // as a condition that holds.
    const struct {
        const char* text;
        float value;
        double millis;
        bool holds;
    } rows[] = {
        {"value>=0.5", 0.5f, 0, true},    {"value>=0.5", 0.75f, 0, true},
        {"value>=0.5", 0.49f, 0, false},  {"value==0.5", 0.5f, 0, true},
        {"value==0.5", 0.51f, 0, false},  {"value<0.5", 0.49f, 0, true},
        {"value<0.5", 0.5f, 0, false},    {"value<=0.5", 0.5f, 0, true},
        {"value>0.5", 0.5f, 0, false},    {"millis>10000", 0, 10000.5, true},
        {"millis>10000", 0, 9999, false}, {"value*2>=millis/1000", 0.5f, 1000, true},
        {"value", 1.0f, 0, false},        {"value=1", 1.0f, 0, false},
    };
    for (const auto& r : rows) {
        listening_widget target;
        probe_widget w;
        // The engine time is kept outside the widget, so each row sets it, including rows that
        // don't use it; otherwise the time of the row before would still be in force.
        kvn_shell::set_engine_time(r.millis);
        w.setValue(r.value);
        w.parse_condition(r.text, target.self(), 17, false);
        // The condition is evaluated by a direct call, and no frame update runs here, so a row
        // that holds gives exactly one notification. The result is false in both cases: whether
        // the condition held shows only in what the target heard.
        EXPECT_EQ(w.evaluate_conditional_callback({17, target.self(), r.text, 0}), false) << r.text;
        ASSERT_EQ(target.heard.size(), r.holds ? 1u : 0u) << r.text << " at " << r.value << " / " << r.millis;
        if (r.holds) {
            EXPECT_EQ(target.heard[0].id, 17.0f);
            EXPECT_EQ(target.heard[0].value, 0.0f);
            EXPECT_EQ(target.heard[0].kind, t_widget_notification::kind_condition_fired);
        }
    }
}

TEST_F(WidgetConditions, OnceFiresOneTimeWhileTheOthersKeepFiring) {
    listening_widget target;
    probe_widget w;
    w.setValue(0.8f);
    w.parse_condition("value>0.5", target.self(), 1, true);
    w.parse_condition("value>0.7", target.self(), 2, false);
    w.parse_condition("value", target.self(), 3, true);  // no operator: never holds, never goes
    EXPECT_TRUE(w.has_conditions());
    EXPECT_TRUE(registry->is_updating_widget(w.self()));
    // All three frames see the value 0.8. In the first, conditions 1 and 2 fire and 1 is used up;
    // in the next two only 2 fires, which gives 1, 2, 2, 2. Conditions 2 and 3 are left at the
    // end.
    for (int frame = 0; frame < 3; ++frame) registry->frame_update();
    std::vector<float> ids;
    for (const auto& n : target.heard) ids.push_back(n.id);
    EXPECT_EQ(ids, (std::vector<float>{1, 2, 2, 2}));
    EXPECT_EQ(w.condition_count(), 2u);
}

TEST_F(WidgetConditions, ConditionsWithoutTargetAndClearing) {
    probe_widget w;
    w.setValue(1.0f);
    // An empty target doesn't stop the evaluation: the condition holds, nobody is told, and being
    // a once condition it is still removed.
    w.parse_condition("value>0.5", kvn_wptr<kvn_widget>(), 1, true);
    registry->frame_update();
    EXPECT_EQ(w.condition_count(), 0u);
    EXPECT_FALSE(w.has_conditions());
    w.parse_condition("value>0.5", kvn_wptr<kvn_widget>(), 1, false);
    ASSERT_NE(w.condition_parser(), nullptr);
    // Clearing drops the parser along with the conditions, so a pointer taken from
    // condition_parser must not be used after this call.
    w.clear_conditions();
    EXPECT_FALSE(w.has_conditions());
    EXPECT_EQ(w.condition_parser(), nullptr);
}

TEST_F(WidgetConditions, DerivedWidgetsBindTheirOwnVariables) {
    listening_widget target;
    probe_widget w;
    double position = 3.0;
    w.parse_condition("position>2", target.self(), 5, false);
    // muParser keeps the address of the variable, not its value, so the change to 1.0 below takes
    // effect without binding again. The variable must live as long as the condition is evaluated.
    // The binding comes after parse_condition because a widget has no parser once its conditions
    // are cleared.
    w.condition_parser()->DefineVar("position", &position);
    registry->frame_update();
    position = 1.0;
    registry->frame_update();
    EXPECT_EQ(target.heard.size(), 1u);
}

TEST_F(WidgetConditions, AnUndefinedVariableIsReportedEveryFrameAndNeverHolds) {
    kvn_test::log_recorder log;
    listening_widget target;
    probe_widget w;
    // This is a once condition, yet it is still there after two failing frames: only a condition
    // that holds is used up, so an error is reported anew in each frame.
    w.parse_condition("speed>=1", target.self(), 1, true);
    for (int frame = 0; frame < 2; ++frame) registry->frame_update();
    const std::string prefix = "error in kvn_widget::evaluate_conditional_callback: ";
    std::vector<std::string> reports;
    for (const auto& record : log.records())
        if (record.text.rfind(prefix, 0) == 0) reports.push_back(record.text);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("speed"), std::string::npos) << reports[0];
    // The last six characters are a space and the five letters of the unknown name, so the report
    // closes with "speed" and not with the whole text "speed>=1".
    EXPECT_EQ(reports[0].substr(reports[0].size() - 6), " speed") << "ends with the failing expression";
    EXPECT_TRUE(target.heard.empty());
    EXPECT_EQ(w.condition_count(), 1u);
}

TEST_F(WidgetConditions, ATargetMayClearTheConditionsThatNotifyIt) {
    struct clearing_target : probe_widget {
        kvn_widget* watched = nullptr;
        // Empties the watched widget's condition list from inside the notification, while the
        // frame update is still working on that list. The evaluating code must therefore not rely
        // on a reference or iterator into the list after it has notified a target.
        void receive_notification(const t_widget_notification&) override { watched->clear_conditions(); }
    } target;
    probe_widget w;
    target.watched = &w;
    w.setValue(1.0f);
    w.parse_condition("value>0.5", target.self(), 1, true);
    // With a second once condition that also holds, there is still an entry to visit, and a first
    // one to remove, at the moment the list is emptied.
    w.parse_condition("value>0.5", target.self(), 2, true);
    registry->frame_update();
    EXPECT_FALSE(w.has_conditions());
}

}  // namespace
