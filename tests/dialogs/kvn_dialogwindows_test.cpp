// The "Windows Startup Misc" dialog and its settings command: filled from
// the store, stored only on OK, the output page's monitor check boxes and
// "do(r)", and the dome-projection wizard's restart note. The dialog is
// answered in place of a user; nothing is shown modally.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "dialogs/kvn_dialogwindows.h"
#include "dialogs/kvn_windows_dialog_services.h"
#include "dialogs/kvn_windows_settings_command.h"
#include "dialogs/kvn_wxspinctrl.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

namespace s = kvn_settings;

// Uses one scale for both axes, so a test can't describe a display whose horizontal and vertical
// scale differ.
kvn_monitor_info fake_monitor(int index, wxRect geometry, float scale) {
    kvn_monitor_info monitor;
    monitor.index = index;
    monitor.geometry = geometry;
    monitor.scale_x = scale;
    monitor.scale_y = scale;
    return monitor;
}

// Stands in for the real displays, output window and wizard. The fields are public so that a test
// can change the input before or during a dialog and read back what was asked for. monitors()
// returns a copy of the current list, so a display added while a dialog is open appears at the
// next call.
class fake_windows_services : public kvn_windows_dialog_services {
public:
    std::vector<kvn_monitor_info> monitors() override { return displays; }
    std::vector<std::string> layer_mode_names() override { return modes; }
    // Records the rectangle instead of moving a window and reports success, so the failure path
    // isn't exercised here.
    bool apply_output_geometry(const wxRect& geometry) override {
        applied.push_back(geometry);
        return true;
    }
    bool run_domeprojection_wizard(wxWindow*) override {
        ++wizard_runs;
        return true;
    }

    // The displays stand side by side: the second begins at x 1920, where the first ends. Its
    // scale of 1.5 differs from the first so that a label has something to multiply.
    std::vector<kvn_monitor_info> displays{fake_monitor(0, wxRect(0, 0, 1920, 1080), 1.0f),
                                           fake_monitor(1, wxRect(1920, 0, 1280, 720), 1.5f)};
    std::vector<std::string> modes{"Normal", "Multiply", "Add"};
    std::vector<wxRect> applied;
    int wizard_runs = 0;
};

class WindowsSettings : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so no test creates a window
    // without a display.
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    // Runs the command; action answers the dialog as a user would.
    int run(std::function<int(kvn_dialogwindows&)> action, wxRect main_window = wxRect(100, 80, 1100, 700)) {
        // The cast is to a reference, so a command that showed another kind of dialog would throw
        // std::bad_cast instead of passing unnoticed. Capturing action by reference is enough
        // because the dialog is answered before run returns.
        kvn_test::answering_dialogs dialogs(
            [&](wxDialog& dialog) { return action(dynamic_cast<kvn_dialogwindows&>(dialog)); });
        // Each call builds a new command on the same store, so a second run in one test starts
        // from what the first one stored.
        return kvn_windows_settings_command(*config, dialogs, services).run(nullptr, main_window);
    }
    // Clicks a check box as a user would: its event reaches the dialog.
    static void click(wxCheckBox* box, bool value) {
        // SetValue changes the box without sending an event, so the event is built by hand below.
        // The value has to be set first, because a handler that reads the box must find the new
        // state.
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(value ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }

    // Members are built in this order and destroyed in reverse, so the temporary home exists
    // before the config and outlives it.
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    fake_windows_services services;
};

TEST_F(WindowsSettings, EmptyStoreShowsTheDefaults) {
    run([](kvn_dialogwindows& d) {
        EXPECT_EQ(d.GetTitle(), "Windows Startup Misc");
        EXPECT_TRUE(d.window_ui().remember->GetValue());
        EXPECT_FALSE(d.window_ui().x->IsEnabled());  // fields only with "Specify"
        // The position and size come from the main window rectangle passed to run, here its
        // default of 100, 80, 1100, 700. They are filled in even while the fields are disabled.
        EXPECT_EQ(d.window_ui().x->GetValue(), 100);
        EXPECT_EQ(d.window_ui().height->GetValue(), 700);
        EXPECT_FALSE(d.output().open_output->GetValue());
        EXPECT_EQ(d.output().x->GetValue(), 1120);
        EXPECT_EQ(d.output().height->GetValue(), 270);
        EXPECT_FALSE(d.output().render_width->IsEnabled());
        EXPECT_TRUE(d.output().amd_fix->GetValue());
        EXPECT_EQ(d.misc().default_clip->GetValue(), "Footage/22_WalkingMan_Outline_Loop_.avi");
        EXPECT_EQ(d.misc().latitude->GetValue(), "52.5");
        EXPECT_EQ(d.misc().daily_time->GetValue(), "12:00");
        EXPECT_TRUE(d.misc().show_splash->GetValue());
        EXPECT_EQ(d.layers().scale_mode->GetSelection(), 1);  // "Aspect"
        EXPECT_EQ(d.layers().blit_mode->GetStringSelection(), "Normal");
        EXPECT_EQ(d.layers().opacity->GetValue(), 100);
        EXPECT_EQ(d.tracks().track_count->GetValue(), 2);
        EXPECT_EQ(d.tracks().visible_layers->GetValue(), 8);
        EXPECT_EQ(d.tracks().patch_fadein->GetValue(), 2000);
        return wxID_CANCEL;
    });
}

TEST_F(WindowsSettings, OkWritesEveryControlAndTheSpecifiedMainGeometry) {
    const int answer = run([](kvn_dialogwindows& d) {
        d.window_ui().specify->SetValue(true);
        d.window_ui().lock->SetValue(true);
        // Only x is changed. The height is left alone, so the 700 checked below must come from the
        // main window rectangle.
        d.window_ui().x->SetValue(300);
        d.output().open_output->SetValue(true);
        d.output().width->SetValue(1920);
        d.output().different_rendersize->SetValue(true);
        d.output().render_width->SetValue(960);
        d.startup().showfile->SetValue("/shows/opening.kvn");
        d.startup().kiosk->SetValue(true);
        d.misc().latitude->SetValue("48.1");
        d.misc().trigger_delay->SetValue(-30);
        d.misc().daily_time->SetValue("07:30");
        d.misc().show_splash->SetValue(false);
        d.layers().scale_mode->SetSelection(3);
        d.layers().repeat_mode->SetSelection(2);
        d.layers().blit_mode->SetSelection(2);
        d.layers().fadein->SetValue(750);
        d.tracks().layer_count->SetValue(12);
        d.dome().activate->SetValue(true);
        return wxID_OK;
    });
    EXPECT_EQ(answer, wxID_OK);
    // Both radio buttons share one stored flag: true means "remember", false means "specify".
    EXPECT_FALSE(config->get(s::windows_mainv7_rememberorspecify));
    EXPECT_TRUE(config->get(s::windows_mainv7_lock_window));
    EXPECT_EQ(config->get(s::windows_mainv7_posx), 300);
    EXPECT_EQ(config->get(s::windows_mainv7_sizey), 700);
    EXPECT_TRUE(config->get(s::windows_out_showoutwin));
    EXPECT_EQ(config->get(s::windows_out_sizex), 1920);
    EXPECT_TRUE(config->get(s::windows_out_use_different_rendersize));
    EXPECT_EQ(config->get(s::windows_out_rendersizex), 960);
    EXPECT_EQ(config->get(s::windows_misc_defaultshowfile), "/shows/opening.kvn");
    EXPECT_TRUE(config->get(s::windows_misc_kiosk_mode));
    EXPECT_EQ(config->get(s::windows_misc_latitude), "48.1");
    EXPECT_EQ(config->get(s::windows_misc_suntimes_trigger_offset), -30);
    EXPECT_EQ(config->get(s::windows_misc_timer_daily_triggertime), "07:30");
    EXPECT_FALSE(config->get(s::windows_misc_showsplash));
    EXPECT_EQ(config->get(s::windows_misc_scalemode), 3);
    EXPECT_EQ(config->get(s::windows_misc_repeatmode), 2);
    // The blit mode is stored by name, so selection 2 becomes "Add", whereas the scale and repeat
    // modes are stored as their index.
    EXPECT_EQ(config->get(s::windows_misc_layer_blitmode), "Add");
    EXPECT_EQ(config->get(s::windows_misc_layer_default_fadein), 750);
    EXPECT_EQ(config->get(s::windows_misc_layer_count), 12);
    EXPECT_TRUE(config->get(s::windows_domeprojection_open_on_start));
    // The dialog's own position is saved too. The default of -1 would come back if no value had
    // been written.
    EXPECT_NE(config->get_int("/dialogWindows/", "posx", -1), -1);
}

TEST_F(WindowsSettings, CancelAndTheCloseBoxWriteNothing) {
    for (const int ending : {wxID_CANCEL, wxID_CLOSE}) {
        // Set again in each pass, so the second ending is judged on its own and not on what the
        // first left behind.
        config->set(s::windows_misc_layer_default_fadein, 500);
        config->set(s::windows_out_posx, 1120);
        run([ending](kvn_dialogwindows& d) {
            d.layers().fadein->SetValue(900);
            d.output().x->SetValue(0);
            d.window_ui().x->SetValue(5);
            return ending;
        });
        EXPECT_EQ(config->get(s::windows_misc_layer_default_fadein), 500);
        EXPECT_EQ(config->get(s::windows_out_posx), 1120);
        // The default of -77 is returned only if the key is absent, which shows that nothing was
        // written rather than that an old value was kept.
        EXPECT_EQ(config->get_int("/windows/mainV7/", "posX", -77), -77) << "main geometry untouched";
    }
}

TEST_F(WindowsSettings, OpacitySliderShowsWholePercentAndStoresHundredths) {
    struct row {
        double stored;
        int shown;
        double written;
    };
    // In doubles 0.29 * 100 falls just below 29, so plain truncation would show 28. Rounding to
    // nearest is no answer either, since 0.559 must show 55 and not 56. Pressing OK without
    // touching the slider then stores 0.55, so the finer part is lost.
    for (const row r : {row{0.29, 29, 0.29}, row{0.5, 50, 0.5}, row{0.559, 55, 0.55}}) {
        config->set(s::windows_misc_layer_default_fadein_value, r.stored);
        run([&](kvn_dialogwindows& d) {
            EXPECT_EQ(d.layers().opacity->GetValue(), r.shown) << r.stored;
            return wxID_OK;
        });
        EXPECT_NEAR(config->get(s::windows_misc_layer_default_fadein_value), r.written, 1e-12) << r.stored;
    }
}

TEST_F(WindowsSettings, StoredValuesOutOfRangeAreClampedAndWrittenBack) {
    config->set(s::windows_misc_track_count, 9);
    config->set(s::windows_misc_layer_visible_count, 4);
    config->set(s::windows_misc_scalemode, 7);
    config->set(s::windows_out_posx, -20000);
    // Nothing is edited: opening the dialog and pressing OK is enough to replace the stored
    // values.
    run([](kvn_dialogwindows&) { return wxID_OK; });
    // The track count is held at its upper limit (9 becomes 4) and the visible layers at their
    // lower one (4 becomes 8). The scale mode is different: 7 falls back to the first choice, not
    // to the nearest valid one.
    EXPECT_EQ(config->get(s::windows_misc_track_count), 4);
    EXPECT_EQ(config->get(s::windows_misc_layer_visible_count), 8);
    EXPECT_EQ(config->get(s::windows_misc_scalemode), 0);
    EXPECT_EQ(config->get(s::windows_out_posx), -10000);
}

TEST_F(WindowsSettings, BlitModeMatchesIgnoringCaseAndAnUnknownOneSelectsNothing) {
    config->set(s::windows_misc_layer_blitmode, "MULTIPLY");
    run([](kvn_dialogwindows& d) {
        EXPECT_EQ(d.layers().blit_mode->GetStringSelection(), "Multiply");
        return wxID_OK;
    });
    // The list's own spelling is written back, so the stored "MULTIPLY" is normalised by OK.
    EXPECT_EQ(config->get(s::windows_misc_layer_blitmode), "Multiply");
    config->set(s::windows_misc_layer_blitmode, "Dissolve");
    run([](kvn_dialogwindows& d) {
        EXPECT_EQ(d.layers().blit_mode->GetSelection(), wxNOT_FOUND);
        return wxID_OK;
    });
    // The empty text reads as missing: the first mode is the value again.
    EXPECT_EQ(config->get_string("/windows/misc/", "layer_blitmode", "Normal"), "Normal");
}

TEST_F(WindowsSettings, MainWindowLeftOfThePrimaryDisplayKeepsItsNegativePosition) {
    run(
        [](kvn_dialogwindows& d) {
            // A wxSpinCtrl left at its default range of 0 to 100 would clamp these values, so the
            // fields need a range that reaches below zero.
            EXPECT_EQ(d.window_ui().x->GetValue(), -1920);
            EXPECT_EQ(d.window_ui().y->GetValue(), -200);
            return wxID_OK;
        },
        wxRect(-1920, -200, 1000, 600));
    // The geometry is stored on OK although "Specify" was never chosen in this run.
    EXPECT_EQ(config->get(s::windows_mainv7_posx), -1920);
    EXPECT_EQ(config->get(s::windows_mainv7_posy), -200);
}

TEST_F(WindowsSettings, MonitorLabelsNameIndexPixelsPlaceAndScale) {
    EXPECT_EQ(kvn_dialogwindows::monitor_label(services.displays[0]), "Mon.1(1920x1080) @ 0/0, Scale 100%)");
    // The number shown is the index plus one. The size is multiplied by the scale, 1280 * 1.5 =
    // 1920 and 720 * 1.5 = 1080, while the position stays as given.
    EXPECT_EQ(kvn_dialogwindows::monitor_label(services.displays[1]), "Mon.2(1920x1080) @ 1920/0, Scale 150%)");
}

TEST_F(WindowsSettings, TickedMonitorsFillTheOutputGeometryWithTheirUnion) {
    // Changed before the dialog is built. Both displays are now 1920 wide and adjoin, so their
    // union is 3840x1080 at 0/0.
    services.displays[1].geometry = wxRect(1920, 0, 1920, 1080);
    run([this](kvn_dialogwindows& d) {
        kvn_dialogwindows::output_controls& o = d.output();
        EXPECT_EQ(o.monitors.size(), 2u);
        // The first box carries the base id, and the box of a further display is expected at that
        // base plus its index, as the stranger below relies on.
        EXPECT_EQ(o.monitors[0]->GetId(), 7999);
        click(d.window_ui().lock, true);  // an ordinary check box: the fields stay
        EXPECT_EQ(o.x->GetValue(), 1120);
        EXPECT_FALSE(o.remove_frame->GetValue());
        click(o.monitors[0], true);
        click(o.monitors[1], true);
        EXPECT_EQ(wxRect(o.x->GetValue(), o.y->GetValue(), o.width->GetValue(), o.height->GetValue()),
                  wxRect(0, 0, 3840, 1080));
        EXPECT_TRUE(o.open_output->GetValue());
        EXPECT_TRUE(o.remove_frame->GetValue());
        // The union is worked out anew from the boxes still ticked, so the rectangle shrinks and
        // moves to the second display.
        click(o.monitors[0], false);
        EXPECT_EQ(wxRect(o.x->GetValue(), o.y->GetValue(), o.width->GetValue(), o.height->GetValue()),
                  wxRect(1920, 0, 1920, 1080));
        {
            // A display connected since the dialog was built has no box of
            // its own; a ticked box of another window that carries its id
            // is none of this dialog's.
            services.displays.push_back(fake_monitor(2, wxRect(3840, 0, 1920, 1080), 1.0f));
            wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
            // A search by id that isn't limited to this dialog could find this box and take the
            // third display as ticked.
            auto* stranger = new wxCheckBox(other, kvn_dialogwindows::id_first_monitor + 2, "stranger");
            stranger->SetValue(true);
            // The box is ticked already; the click only makes the dialog work out the union again.
            // Counting the third display would give a width of 3840 instead of 1920.
            click(o.monitors[1], true);
            EXPECT_EQ(o.x->GetValue(), 1920);
            EXPECT_EQ(o.width->GetValue(), 1920);
            // Destroying the frame also deletes its child box, so the stranger needs no cleanup of
            // its own.
            other->Destroy();
            services.displays.pop_back();
        }
        click(o.monitors[1], false);  // none: only "Open Output Window" clears
        EXPECT_FALSE(o.open_output->GetValue());
        EXPECT_TRUE(o.remove_frame->GetValue());
        EXPECT_EQ(o.x->GetValue(), 1920);
        return wxID_OK;
    });
    EXPECT_EQ(config->get(s::windows_out_posx), 1920);
    EXPECT_EQ(config->get(s::windows_out_sizex), 1920);
}

TEST_F(WindowsSettings, RenderFieldsFollowTheirBoxAndDoMovesToTheStoredGeometry) {
    config->set(s::windows_out_posx, 1920);
    config->set(s::windows_out_sizex, 1280);
    run([this](kvn_dialogwindows& d) {
        kvn_dialogwindows::output_controls& o = d.output();
        click(o.different_rendersize, true);
        EXPECT_TRUE(o.render_width->IsEnabled());
        click(o.different_rendersize, false);
        EXPECT_FALSE(o.render_height->IsEnabled());
        // If the button read the fields, the recorded x would be 50 instead of the stored 1920.
        o.x->SetValue(50);  // typed, not stored yet
        wxCommandEvent press(wxEVT_BUTTON, kvn_dialogwindows::id_apply_output);
        press.SetEventObject(o.apply);
        o.apply->GetEventHandler()->ProcessEvent(press);
        return wxID_CANCEL;
    });
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(services.applied.size(), 1u);
    // x and width were stored above; y 40 and height 270 were never set and are the settings'
    // defaults.
    EXPECT_EQ(services.applied[0], wxRect(1920, 40, 1280, 270));
}

TEST_F(WindowsSettings, DomeWizardShowsTheRestartNoteOnlyWithCorrectionTicked) {
    for (const bool ticked : {false, true}) {
        // Created anew in each pass, so the recorded message boxes start from none. It is declared
        // before the dialog that uses it and therefore outlives it.
        kvn_test::answering_dialogs dialogs;
        kvn_dialogwindows dialog(nullptr, wxID_ANY, "x", wxDefaultPosition, wxDefaultSize, *config, dialogs, services);
        dialog.dome().activate->SetValue(ticked);
        wxCommandEvent press(wxEVT_BUTTON, kvn_dialogwindows::id_dome_wizard);
        // The handler is called directly, so this covers its effect but not the binding of the
        // button to it.
        dialog.OnDomeprojectionWizard(press);
        ASSERT_EQ(dialogs.boxes().size(), ticked ? 1u : 0u);
        if (ticked) {
            EXPECT_EQ(dialogs.boxes()[0].caption, "Restart to activate correction");
            EXPECT_EQ(dialogs.boxes()[0].message,
                      "Restart to activate correction.\nSet Render Size to full Warpmap Size.");
        }
    }
    // The services are shared by both passes: the wizard runs whether or not the correction is
    // ticked, and only the note depends on the box.
    EXPECT_EQ(services.wizard_runs, 2);
}

}  // namespace
