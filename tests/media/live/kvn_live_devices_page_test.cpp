// The "Live Devices" dialog's state rules and the live devices page of the
// media settings over a media cache with fake capture devices: the list it
// fills, a row edited through the dialog, and the states it stores.
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>

#include "dialogs/kvn_answering_dialogs.h"
#include "dialogs/kvn_dialog_livedevice_settings.h"
#include "dialogs/kvn_live_devices_page.h"
#include "media/live/kvn_live_fixture.h"

using namespace kvn_live_test;

namespace {

// Picks an item of the dialog's state choice as the user would.
void choose(kvn_dialog_livedevice_settings& dialog, const wxString& state) {
    // SetSelection changes the choice without sending an event, so the dialog's rule would not
    // run. The event is therefore built and processed by hand below.
    dialog.state_choice()->SetSelection(dialog.state_choice()->FindString(state));
    wxCommandEvent event(wxEVT_CHOICE, dialog.state_choice()->GetId());
    event.SetEventObject(dialog.state_choice());
    dialog.state_choice()->GetEventHandler()->ProcessEvent(event);
}

class live_page_test : public live_test {
protected:
    void SetUp() override {
        live_test::SetUp();
        // A skip in the base SetUp returns just from that function, so it has to be checked here
        // before a window is made.
        if (IsSkipped()) return;
        frame = new wxFrame(nullptr, wxID_ANY, "media settings");
    }
    void TearDown() override {
        // Null when the test was skipped before the frame was made.
        if (frame) frame->Destroy();
        live_test::TearDown();
    }
    // The page is a child window of the frame but is owned by the returned pointer. It must be
    // gone before TearDown destroys the frame, which would delete it as well; a local in the test
    // body ends early enough.
    std::unique_ptr<kvn_live_devices_page> make_page(kvn_modal_dialogs& modal) {
        auto page = std::make_unique<kvn_live_devices_page>(frame, cache.get(), **config, modal);
        // The list is built from the settings as they are now, so a test writes its settings
        // before calling this.
        page->fill();
        return page;
    }
    wxFrame* frame = nullptr;
};

TEST_F(live_page_test, FailTurnsIntoUnknownAndTheOwnCameraStaysKnownWithAWarning) {
    kvn_test::fake_modal_dialogs modal;
    kvn_dialog_livedevice_settings dialog(modal, frame);
    EXPECT_EQ(dialog.GetTitle(), "Live Devices");
    EXPECT_EQ(dialog.state(), "known");
    dialog.set_device_name("Cam 1 (USB)");
    // Fail is a result shown after a device did not open, not a state to ask for, so the dialog
    // turns it into unknown without a message.
    choose(dialog, "fail");
    EXPECT_EQ(dialog.state(), "unknown");
    EXPECT_TRUE(modal.boxes().empty());

    // The name has to be set before the choice, because the rule depends on it. For this name the
    // state unknown is turned back into known, and a box tells the user where to disable feedback.
    dialog.set_device_name("Kovanta_01");
    choose(dialog, "unknown");
    EXPECT_EQ(dialog.state(), "known");
    ASSERT_EQ(modal.boxes().size(), 1u);
    EXPECT_EQ(modal.boxes()[0].message, "Disable Feedback in 'Streaming' Tab");
    EXPECT_EQ(modal.boxes()[0].caption, "Disable Feedback");
}

// Two devices share a name, so the second is listed with |1 added. In its settings path the space
// and the bar become underscores, giving USB_Video_1.
TEST_F(live_page_test, TheListShowsEveryDeviceWithItsStateAndSize) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    devices.set(entry("USB Video", 4, 2, 25, "YUYV", file) + ";" + entry("USB Video", 4, 2, 25, "YUYV", file) + ";" +
                entry("NDI:Studio", 4, 2, 25, "YUYV", file));
    (*config)->set_string("/media/live/USB_Video_1", "opening_state", "known");
    // The rate of 0 is written after the cache is made and still reaches the list, which shows
    // that the page reads it while filling.
    make_cache();
    (*config)->set_int("/media/live/USB_Video", "fps", 0);
    kvn_test::fake_modal_dialogs modal;
    auto page = make_page(modal);
    ASSERT_EQ(page->device_list()->GetItemCount(), 3);
    EXPECT_EQ(page->device_list()->GetColumnCount(), 5);
    // The first device is not open and shows 1280 x 720 from the settings' defaults, with a rate
    // of 0 shown as a dash. The second is known and shows its real 4 x 2 at 25. NDI rows have no
    // fixed size to show.
    const std::vector<std::vector<wxString>> expected = {
        {"USB Video", "unknown", "1280", "720", "-"},
        {"USB Video|1", "known", "4", "2", "25"},
        {"NDI:Studio", "unknown", "(NDI Dynamic)", "(NDI Dynamic)", "(NDI Dynamic)"}};
    for (long row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(page->cell(row, column), expected[row][column]) << row << "," << column;
}

TEST_F(live_page_test, OkOpensAKnownDeviceOrShowsFailAndStoresTheSize) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    // The second device points to a file that does not exist, so opening it has to fail.
    devices.set(entry("Desk Cam", 4, 2, 25, "YUYV", file) + ";" + entry("Broken", 4, 2, 25, "YUYV", file + ".gone"));
    make_cache();
    // Plays the user for each dialog shown: it fills in the fields and returns the OK button's id.
    // The cast to a reference throws if some other dialog appears.
    kvn_test::answering_dialogs modal([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialog_livedevice_settings&>(shown);
        dialog.select_state("known");
        dialog.width_field()->SetValue(640);
        dialog.height_field()->SetValue(480);
        dialog.rate_field()->SetValue(50);
        return wxID_OK;
    });
    auto page = make_page(modal);
    page->edit_row(0);
    EXPECT_EQ(page->cell(0, 1), "known");
    // The size entered in the dialog is shown, not the 4 x 2 that the fake device delivers.
    EXPECT_EQ(page->cell(0, 2), "640");
    EXPECT_NE(cache->find_media("Desk Cam"), nullptr);
    page->edit_row(1);
    EXPECT_EQ(page->cell(1, 1), "fail");
    // The size and rate are stored even though the device did not open.
    EXPECT_EQ((*config)->get_int("/media/live/Broken", "size_w", 0), 640);
    EXPECT_EQ((*config)->get_int("/media/live/Broken", "fps", 0), 50);

    page->store_opening_states(**config);
    EXPECT_EQ((*config)->get_string("/media/live/Desk_Cam", "opening_state", ""), "known");
    // The row shows fail, but what is stored is unknown; fail itself does not go into the
    // settings.
    EXPECT_EQ((*config)->get_string("/media/live/Broken", "opening_state", ""), "unknown");
}

TEST_F(live_page_test, NdiRowsShowDynamicSizesAndOkStoresNoSizeForThem) {
    kvn_test::answering_dialogs modal([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialog_livedevice_settings&>(shown);
        // The size field is hidden for NDI rows, so there is no entered size to store.
        EXPECT_FALSE(dialog.width_field()->IsShown());
        dialog.select_state("unknown");
        return wxID_OK;
    });
    auto page = make_page(modal);
    // An NDI source as discovery would list it.
    page->device_list()->InsertItem(0, "NDI:Studio");
    for (int column = 1; column < 5; ++column)
        page->device_list()->SetItem(0, column, column == 1 ? "unknown" : "(NDI Dynamic)");
    page->edit_row(0);
    EXPECT_EQ(page->cell(0, 1), "unknown");
    EXPECT_EQ(page->cell(0, 2), "(NDI Dynamic)");
    // Getting the default of -1 back proves that no size was written. The colon in the name
    // becomes an underscore in the path.
    EXPECT_EQ((*config)->get_int("/media/live/NDI_Studio", "size_w", -1), -1);
}

TEST_F(live_page_test, TheOpenBoxWritesItsSettingAtOnce) {
    // No dialog and no OK are involved: the box's own event handler writes the setting.
    kvn_test::fake_modal_dialogs modal;
    auto page = make_page(modal);
    EXPECT_TRUE(page->open_devices_box()->GetValue());
    page->open_devices_box()->SetValue(false);
    // SetValue sends no event, so the click is imitated with the id that the page's handler
    // listens for.
    wxCommandEvent event(wxEVT_CHECKBOX, kvn_live_devices_page::open_live_devices_id);
    event.SetEventObject(page->open_devices_box());
    page->open_devices_box()->GetEventHandler()->ProcessEvent(event);
    // The default passed is true, so false can only come from a stored value.
    EXPECT_FALSE((*config)->get_bool("/media/live/", "open", true));
}

}  // namespace

#include "dialogs/kvn_dialog_capture_properties.h"

namespace {

TEST_F(live_page_test, APointerActionShowsTheDevicesSettingsAndOkChangesThem) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    devices.set(entry("Cam", 4, 2, 25, "YUYV", file));
    kvn_test::answering_dialogs modal([](wxDialog& shown) {
        auto& pages = dynamic_cast<kvn_dialog_capture_properties&>(shown);
        EXPECT_EQ(pages.GetTitle(), "Properties");
        EXPECT_EQ(pages.fields().size(), 1u);
        pages.fields()[0]->SetValue(12);
        return wxID_OK;
    });
    // Declared before the media object, whose callback holds references to this vector and to
    // modal.
    std::vector<std::pair<std::uint32_t, std::int32_t>> changes;
    auto media = std::make_unique<kvn_livecapture>(
        **config, [&](const std::string& caption, const std::vector<kvn_capture_control>& controls,
                      const std::function<int(std::uint32_t, std::int32_t)>& change) {
            kvn_dialog_capture_properties::show_pages(frame, modal, caption, controls,
                                                      [&](std::uint32_t id, std::int32_t value) {
                                                          // The change is noted and then passed on, so the
                                                          // device's own result still reaches the dialog.
                                                          changes.emplace_back(id, value);
                                                          return change(id, value);
                                                      });
        });
    ASSERT_TRUE(media->openVerifyInit("Cam"));
    // Action 1 must not open the dialog, while action 2 at the same point does.
    media->on_pointer_event(0.5f, 0.5f, 1);
    EXPECT_EQ(modal.dialogs_shown, 0);
    media->on_pointer_event(0.5f, 0.5f, 2);
    EXPECT_EQ(modal.dialogs_shown, 1);
    // One field was changed, so exactly one change must arrive, carrying the 12 set in the dialog.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].second, 12);
}

}  // namespace

#include <wx/checkbox.h>

namespace {

TEST_F(live_page_test, TheOptionsComeFromTheSettingsAndGoBackOnOk) {
    (*config)->set_bool("/media/live", "allow_yuv", true);
    (*config)->set_bool("/media/live", "liveframe_quick_redraw", true);
    kvn_test::fake_modal_dialogs modal;
    auto page = make_page(modal);
    // Options are loaded by their own call; make_page fills just the device list.
    page->load_options(**config);
    const auto box = [&](const char* label) {
        // The search starts at the page, so a box with the same label in another window is not
        // found.
        auto* found = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByLabel(label, page.get()));
        EXPECT_NE(found, nullptr) << label;
        return found;
    };
    EXPECT_TRUE(box("Allow YUV Formats")->GetValue());
    EXPECT_TRUE(box("Fast live redraw(r)")->GetValue());
    // Not set above, so this shows the default, which is off.
    EXPECT_FALSE(box("Check for Spout streams(r)")->GetValue());
    EXPECT_FALSE(box("Windows: use DirectGMA when available(r)")->IsEnabled());
    box("Allow YUV Formats")->SetValue(false);
    box("Check for Spout streams(r)")->SetValue(true);
    // The options go back in two parts: the YUV and Spout boxes are receive options, the fast
    // redraw box belongs to the redraw options.
    page->store_receive_options(**config);
    page->store_redraw_options(**config);
    // Each default is the opposite of the expected value, so a setting that was not stored fails
    // the check.
    EXPECT_FALSE((*config)->get_bool("/media/live", "allow_yuv", true));
    EXPECT_TRUE((*config)->get_bool("/media/live", "spout_try_receive", false));
    EXPECT_TRUE((*config)->get_bool("/media/live", "liveframe_quick_redraw", false));
}

}  // namespace
