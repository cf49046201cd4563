// "Time Warp Setup": the controls filled from the settings, "Date" enabling
// the calendar and the time field, OK writing the settings and Cancel
// writing nothing.
#include <gtest/gtest.h>

#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_dialog_timewarp.h"
#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_timecode.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Plays the user of the time warp dialog and compares the settings section before and after.
// define() runs the production entry point define_time_warp with a callback in place of a person,
// so controls are examined inside the callback and stored values after it returns. The section is
// emptied before each test. Within a test it carries over, which lets a second define() see what
// the first one stored.
constexpr const char* section = "/io/dialog_timewarp";

class TimeWarpDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        config->remove_section(section);
    }
    // Defines a warp; answer sets the controls and gives the closing code.
    void define(std::function<int(kvn_dialog_timewarp&)> answer) {
        // A dialog of another type is answered with wxID_CANCEL and `answer` is not called.
        // Capturing it by reference is enough, because `dialogs` does not outlive this call.
        kvn_test::answering_dialogs dialogs([&answer](wxDialog& shown) {
            auto* dialog = dynamic_cast<kvn_dialog_timewarp*>(&shown);
            return dialog ? answer(*dialog) : wxID_CANCEL;
        });
        kvn_dialog_timewarp::define_time_warp(nullptr, *config, dialogs);
    }
    static void choose_start_type(kvn_dialog_timewarp& dialog, int type) {
        // SetSelection on a radio box sends no event, so the selection alone would leave the date
        // fields as they were. The event built below is what triggers the enabling.
        dialog.start_type()->SetSelection(type);
        wxCommandEvent chosen(wxEVT_RADIOBOX, dialog.start_type()->GetId());
        chosen.SetInt(type);
        dialog.start_type()->GetEventHandler()->ProcessEvent(chosen);
    }

    kvn_test::scratch_config config;
};

TEST_F(TimeWarpDialog, FirstOpeningShowsTheDefaultsAndDateEnablesTheDateFields) {
    define([](kvn_dialog_timewarp& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Time Warp Setup");
        EXPECT_EQ(dialog.start_type()->GetSelection(), 0);
        EXPECT_EQ(dialog.speed()->GetValue().utf8_string(),
                  std::string(kvn_settings::io_dialog_timewarp_warpspeed.fallback));
        EXPECT_EQ(dialog.speed()->GetCount(), 4u);
        EXPECT_EQ(dialog.run_length()->GetValue(), "10");
        EXPECT_EQ(dialog.run_unit()->GetSelection(), 0);
        EXPECT_EQ(dialog.start_time()->GetValue(), "00:00:00");
        EXPECT_TRUE(dialog.start_date()->GetDate().IsSameDate(wxDateTime::Today()));
        EXPECT_FALSE(dialog.start_date()->IsEnabled());
        EXPECT_FALSE(dialog.start_time()->IsEnabled());
        choose_start_type(dialog, 1);
        EXPECT_TRUE(dialog.start_date()->IsEnabled());
        EXPECT_TRUE(dialog.start_time()->IsEnabled());
        choose_start_type(dialog, 0);
        EXPECT_FALSE(dialog.start_date()->IsEnabled());
        return wxID_CANCEL;
    });
}

TEST_F(TimeWarpDialog, OkWritesTheControlsAndCancelNothing) {
    // Stored before the dialog opens, since the controls are filled from the settings at that
    // point.
    config->set_string(section, "warpspeed", "25.0 fast");
    config->set_int(section, "starttimetype", 1);
    define([](kvn_dialog_timewarp& dialog) {
        // A typed factor is kept as a fifth item; the set Date enables.
        EXPECT_EQ(dialog.speed()->GetCount(), 5u);
        EXPECT_EQ(dialog.speed()->GetValue(), "25.0 fast");
        EXPECT_TRUE(dialog.start_date()->IsEnabled());
        dialog.start_date()->SetDate(wxDateTime(31, wxDateTime::Dec, 2024, 15, 0, 0));
        dialog.start_time()->SetValue("7:5");
        dialog.run_length()->SetValue("100");
        dialog.run_unit()->SetSelection(2);
        return wxID_OK;
    });
    // The defaults -5 and "?" are values the dialog does not write, so a missing key cannot pass
    // for a stored one.
    EXPECT_EQ(config->get_int(section, "starttimetype", -5), 1);
    // The date was set with 15:00, but the expected ticks are those of local midnight. The time of
    // day is kept in "starttime" alone.
    EXPECT_EQ(config->get_int(section, "startdate", -5),
              static_cast<int>(wxDateTime(31, wxDateTime::Dec, 2024).GetTicks()));
    EXPECT_EQ(config->get_int(section, "steptype", -5), 2);
    EXPECT_EQ(config->get_string(section, "warpspeed", "?"), "25.0 fast");
    EXPECT_EQ(config->get_string(section, "stepcount", "?"), "100");
    EXPECT_EQ(config->get_string(section, "starttime", "?"), "7:5");
    // The run reads "7:5" as 07:05:00.
    EXPECT_EQ(parse_colon_fields("7:5"), (7 * 3600 + 5 * 60) * 1000);

    // The second opening shows what the first one stored, then changes three controls and cancels.
    // The old values checked afterwards prove that none of this was written.
    define([](kvn_dialog_timewarp& dialog) {
        EXPECT_EQ(dialog.start_time()->GetValue(), "7:5");
        EXPECT_TRUE(dialog.start_date()->GetDate().IsSameDate(wxDateTime(31, wxDateTime::Dec, 2024)));
        choose_start_type(dialog, 0);
        dialog.speed()->SetValue("60.0 (1sec ~ 1min)");
        dialog.start_time()->SetValue("12:00:00");
        return wxID_CANCEL;
    });
    EXPECT_EQ(config->get_int(section, "starttimetype", -5), 1);
    EXPECT_EQ(config->get_string(section, "warpspeed", "?"), "25.0 fast");
    EXPECT_EQ(config->get_string(section, "starttime", "?"), "7:5");
}

TEST_F(TimeWarpDialog, AnOpenDateKeepsTodayAndTheCalendarEndsIn2038) {
    // Taken as a time, -1 would lie one second before 1970 and outside the calendar's range. It is
    // treated as no date, and today stays selected.
    config->set_int(section, "startdate", -1);
    define([](kvn_dialog_timewarp& dialog) {
        EXPECT_TRUE(dialog.start_date()->GetDate().IsSameDate(wxDateTime::Today()));
        wxDateTime first;
        wxDateTime last;
        EXPECT_TRUE(dialog.start_date()->GetDateRange(&first, &last));
        EXPECT_EQ(first.GetYear(), 1970);
        // Seconds since 1970 held in a signed 32-bit integer run out in January 2038, and the
        // start date is stored as an int.
        EXPECT_EQ(last.GetYear(), 2038);
        return wxID_CANCEL;
    });
}

}  // namespace
