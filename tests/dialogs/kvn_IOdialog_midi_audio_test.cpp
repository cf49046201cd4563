// The External IO dialog's "MIDI/Generators", "Audio Devices" and "Wii"
// pages: the MIDI device list from a fake port and what the settings
// command stores of the pages (in their write order); the audio page
// without a stream and on a JACK dummy server with eight playback ports.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <chrono>
#include <thread>

#include "app/composition/kvn_app_io_audio_devices.h"
#include "audio/kvn_audiomanager.h"
#include "audio/kvn_jack_dummy_server.h"
#include "dialogs/kvn_io_settings_command.h"
#include "kvn_io_dialog_fixture.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;

// Gives its tests a dialog filled the way the settings command fills it. A test first sets port,
// config and devices, then calls open_pages(), because the dialog takes its contents while it is
// built and loaded.
class IoDialogPages : public io_dialog_test {
protected:
    // The earlier dialog is destroyed before the new one is built, so a reference from a previous
    // call is dead afterwards. Resetting lastopen gives both openings of a test the same stored
    // start value, and the load has to come last because it fills controls the constructor made.
    kvn_IOdialog& open_pages() {
        dialog.reset();
        config->set_int("/io/dialogsettings/", "lastopen", 0);
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, *config, *receivers, dialogs, devices);
        command().load_receiver_controls(*dialog);
        return *dialog;
    }
    // Built anew for each use, so a device that a test puts into devices just before open_pages()
    // reaches the command as well as the dialog.
    kvn_io_settings_command command() {
        return kvn_io_settings_command(*config, *receivers, nullptr, dialogs, devices);
    }
    // The texts keep the list's order, so comparing the result checks the order and the count as
    // well as the names.
    static std::vector<std::string> items(const wxListBox& list) {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < list.GetCount(); ++i) texts.push_back(std::string(list.GetString(i).utf8_str()));
        return texts;
    }
    static std::vector<std::string> choice_items(const wxChoice& choice) {
        std::vector<std::string> texts;
        for (unsigned i = 0; i < choice.GetCount(); ++i) texts.push_back(std::string(choice.GetString(i).utf8_str()));
        return texts;
    }
    // wxSpinCtrl::SetValue sends no event, so the change is announced by hand. ProcessWindowEvent
    // runs the handlers before it returns, which lets the caller check the configuration on its
    // next line.
    static void spin_to(wxSpinCtrl* spin, int value) {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        spin->ProcessWindowEvent(event);
    }
    // TinyXML keeps attributes in the order they were added, so the names come back in the order
    // they were first written. The copy stays in a local variable because the attributes belong to
    // it.
    std::vector<std::string> attributes(kvn_config& store, const char* section) {
        std::vector<std::string> names;
        const std::unique_ptr<TiXmlElement> copy = store.get_section_copy(section);
        for (const TiXmlAttribute* a = copy->FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
        return names;
    }

    // The MIDI function reads port when it is called, not when the fixture is made, so a test can
    // change port.devices between two openings and see the new list.
    kvn_io_dialog_devices devices{.audio = nullptr,
                                  .tcp = nullptr,
                                  .interfaces = {},
                                  .midi_device_names = [this] { return kvn_iomidi::output_device_names(port); },
                                  .live_input_names = {},
                                  .console = nullptr};
};

// The dummy server is started once for the whole suite, while each test gets its own manager and
// stream. audio is declared after manager because it is built on it, and so is destroyed before
// it.
class IoDialogAudio : public IoDialogPages {
protected:
    // The 8 playback ports given here are the device count that SetUp waits for and the upper
    // bound the channel test expects. Change them together.
    static void SetUpTestSuite() { server = new kvn_jack_dummy_server("kvn_io_dialog_test", 8); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        IoDialogPages::SetUp();
        // A skip in the base SetUp leaves only that function, so this one has to return by itself.
        if (IsSkipped()) return;
        config->set_bool("/audiomanager/out/", "open_audio", true);
        // The server's own probe cannot run here (the toolkit reaps child
        // processes): the stream opening on it is the sign that it runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Each round tries a new manager until one has an open stream with 8 channels, pausing 100
        // ms between tries. An open stream with another channel count is not accepted. A manager
        // that failed is stopped before the next one replaces it.
        for (;;) {
            manager = std::make_unique<kvn_audiomanager>(*config);
            manager->start();
            if (manager->is_open() && manager->device_count() == 8) break;
            manager->stop();
            // When the 15 seconds are over, this ends SetUp and the test body is not run. TearDown
            // still is, and then finds a stopped manager.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no stream on jackd's dummy server";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        audio = std::make_unique<kvn_app_io_audio_devices>(*manager);
        // This is a bare pointer, so the adapter has to outlive the dialog that uses it.
        devices.audio = audio.get();
    }
    void TearDown() override {
        // The dialog goes first, while the adapter and the manager behind it still exist. After a
        // skipped SetUp there is no manager, hence the null check that follows.
        dialog.reset();
        if (manager) manager->stop();
        IoDialogPages::TearDown();
    }

    static kvn_jack_dummy_server* server;
    std::unique_ptr<kvn_audiomanager> manager;
    std::unique_ptr<kvn_app_io_audio_devices> audio;
};
kvn_jack_dummy_server* IoDialogAudio::server = nullptr;

}  // namespace

TEST_F(IoDialogPages, TheMidiListNamesOutputsAndKeepsOnlyPresentExactNames) {
    // Two devices share the name "Keys", and the second is listed as "Keys (output)". "Fader" and
    // "fader" differ only in case and stay separate entries.
    port.devices = {kvn_midi_device{"Keys", true, false}, kvn_midi_device{"Keys", false, true},
                    kvn_midi_device{"Fader", true, false}, kvn_midi_device{"fader", true, false}};
    // Of these four names two match an entry exactly: "Keys (output)" at index 1 and "Fader" at
    // index 2. "Gone" is not present and "KEYS" has the wrong case, so neither selects anything.
    config->set(kvn_settings::io_midi_devices_active_midi_devices,
                std::vector<std::string>{"Keys (output)", "Fader", "Gone", "KEYS"});
    // The stored 5 is shown as selection 0, and the store further down writes that 0 back.
    config->set_int("/generators/", "beatdetectiontype", 5);
    kvn_IOdialog& shown = open_pages();
    ASSERT_EQ(shown.notebook()->GetPageCount(), 7u);
    EXPECT_EQ(shown.notebook()->GetPageText(3), "Barco e2");
    EXPECT_EQ(shown.notebook()->GetPageText(4), "MIDI/Generators");
    EXPECT_EQ(shown.notebook()->GetPageText(5), "Audio Devices");
    EXPECT_EQ(shown.notebook()->GetPageText(6), "Wii");
    const kvn_IOdialog::midi_controls& m = shown.midi();
    EXPECT_EQ(items(*m.devices), (std::vector<std::string>{"Keys", "Keys (output)", "Fader", "fader"}));
    wxArrayInt chosen;
    m.devices->GetSelections(chosen);
    EXPECT_EQ(std::vector<int>(chosen.begin(), chosen.end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(m.beatdetectiontype->GetSelection(), 0);
    EXPECT_TRUE(m.timesynctomtc->GetValue());
    EXPECT_TRUE(m.sendtimecodetoplaylist->GetValue());
    EXPECT_FALSE(m.translate_note_on_off->GetValue());

    // In a list with multiple selection this adds entry 0 to the chosen 1 and 2. Storing then
    // writes three names in list order, and the unmatched "Gone" and "KEYS" drop out of the
    // setting.
    m.devices->SetSelection(0);
    command().store_receiver_controls(shown);
    EXPECT_EQ(config->get(kvn_settings::io_midi_devices_active_midi_devices),
              (std::vector<std::string>{"Keys", "Keys (output)", "Fader"}));
    // The fallback 9 differs from the expected 0, so a missing value could not pass for a stored
    // one.
    EXPECT_EQ(config->get_int("/generators/", "beatdetectiontype", 9), 0);

    // No device at all: OK stores an empty list.
    port.devices.clear();
    // From here on the reference shown is dead, because opening again destroyed its dialog.
    kvn_IOdialog& empty = open_pages();
    EXPECT_EQ(empty.midi().devices->GetCount(), 0u);
    command().store_receiver_controls(empty);
    EXPECT_TRUE(config->get(kvn_settings::io_midi_devices_active_midi_devices).empty());
}

TEST_F(IoDialogPages, OkWritesThePagesInTheTablesOrder) {
    kvn_IOdialog& shown = open_pages();
    shown.midi().beatdetectiontype->SetSelection(2);
    shown.audio().open_wii->SetValue(true);
    // The dialog was loaded from config but is stored into this separate configuration, so what is
    // found there was written by the store. command() would not do, as it writes to config.
    kvn_test::scratch_config fresh;
    kvn_io_settings_command(*fresh, *receivers, nullptr, dialogs, devices).store_receiver_controls(shown);
    EXPECT_EQ(attributes(*fresh, "/io/tcpgeneric/"),
              (std::vector<std::string>{"tcpgeneric_open", "tcpgeneric_log_input", "tcpgeneric_port"}));
    EXPECT_EQ(attributes(*fresh, "/generators/"),
              (std::vector<std::string>{"showtimeloop", "show_bpm_in_statusline", "beatdetectiontype"}));
    EXPECT_EQ(attributes(*fresh, "/audiomanager/clips/"),
              (std::vector<std::string>{"silent_if_no_layer", "use_cascading_fade"}));
    EXPECT_EQ(attributes(*fresh, "/io/midi/"), (std::vector<std::string>{"translate_note_on_off", "send_to_motorfader",
                                                                         "timesynctomtc", "sendtimecodetoplaylist"}));
    EXPECT_EQ(fresh->get_int("/generators/", "beatdetectiontype", 0), 2);
    EXPECT_TRUE(fresh->get_bool("/io/wii/", "open_wii", false));
    // The test never touches this box and the fallback is false, so the true comes from the box's
    // state after loading.
    EXPECT_TRUE(fresh->get_bool("/audiomanager/out/", "open_audio", false));
}

TEST_F(IoDialogPages, WithoutAStreamTheAudioPageIsEmptyAndWritesNoChannels) {
    // Set before the manager starts, so that no stream is opened and the test needs no JACK
    // server.
    config->set_bool("/audiomanager/out/", "open_audio", false);
    kvn_audiomanager manager(*config);
    manager.start();
    kvn_app_io_audio_devices audio(manager);
    devices.audio = &audio;
    // The stored 8 is more than the 0 channels available, and the page shows 0.
    config->set_int("/audiomanager/out/", "visible_audio_channel_count", 8);
    kvn_IOdialog& shown = open_pages();
    const kvn_IOdialog::audio_controls& a = shown.audio();
    EXPECT_EQ(a.device->GetCount(), 0u);
    EXPECT_EQ(a.in_device->GetCount(), 0u);
    EXPECT_EQ(choice_items(*a.samplerate), (std::vector<std::string>{""}));
    EXPECT_EQ(a.latency->GetValue(), 0);
    EXPECT_EQ(a.visible_channels->GetValue(), 0);
    EXPECT_FALSE(a.reopen->IsEnabled());
    EXPECT_FALSE(a.open_audio->GetValue());
    spin_to(a.visible_channels, 5);
    // The typed 5 is cut to the 0 channels there are. The setting held 8 before and the fallback
    // is 8 too, so reading 0 proves that the edit was stored.
    EXPECT_EQ(config->get_int("/audiomanager/out/", "visible_audio_channel_count", 8), 0);
    // "Reopen" with the empty rate does nothing.
    click(shown, kvn_IOdialog::id_audio_reopen);
    // A reopen that is carried out leaves a message box on success and on failure, as the dummy
    // stream test shows, so no box means that none was tried.
    EXPECT_TRUE(dialogs.boxes().empty());
    manager.stop();
}

TEST_F(IoDialogAudio, TheDummyStreamIsShownReopenedAndItsChannelsBoundTheVisibleCount) {
    ASSERT_TRUE(manager->is_open());
    config->set_int("/audiomanager/out/", "visible_audio_channel_count", 6);
    kvn_IOdialog& shown = open_pages();
    const kvn_IOdialog::audio_controls& a = shown.audio();
    EXPECT_EQ(choice_items(*a.device), manager->device_names(0));
    EXPECT_EQ(a.device->GetSelection(), manager->selected_device_index(0));
    EXPECT_EQ(a.samplerate->GetStringSelection(), "44100");
    // The manager gives seconds and the field shows whole milliseconds with the fraction cut off:
    // 0.0239 would appear as 23.
    EXPECT_EQ(a.latency->GetValue(), static_cast<int>(manager->stream_latency(0) * 1000.0));
    EXPECT_EQ(a.visible_channels->GetValue(), 6);
    EXPECT_TRUE(a.reopen->IsEnabled());

    ASSERT_EQ(manager->device_count(), 8u);
    // 12 exceeds the 8 channels, so 8 is stored while the field keeps the typed 12. The limit
    // applies to the setting, not to the control.
    spin_to(a.visible_channels, 12);
    EXPECT_EQ(config->get_int("/audiomanager/out/", "visible_audio_channel_count", 0), 8);
    EXPECT_EQ(a.visible_channels->GetValue(), 12);

    a.latency->SetValue(50);
    click(shown, kvn_IOdialog::id_audio_reopen);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].message, "Success");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Success");
    EXPECT_TRUE(manager->is_open());
    EXPECT_TRUE(a.reopen->IsEnabled());

    // A rate the server does not run: the failure is the box's text and
    // title, and no stream is left.
    a.samplerate->Append("12345");
    // Selecting by text finds only entries that exist, which is why the rate is appended first.
    a.samplerate->SetStringSelection("12345");
    click(shown, kvn_IOdialog::id_audio_reopen);
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    // The expected text comes from repeating the failing call with the page's values, 50 ms being
    // 0.05 seconds. The click's own box is already recorded, so this second attempt does not alter
    // it.
    const wxString failed =
        "Open Audio Device Failed: " +
        wxString::FromUTF8(kvn_audiomanager::error_text(manager->reopen_stream(0, -1, 12345, 0.05)));
    EXPECT_EQ(dialogs.boxes()[1].message, failed);
    EXPECT_EQ(dialogs.boxes()[1].caption, failed);
    EXPECT_FALSE(manager->is_open());
    EXPECT_EQ(a.device->GetCount(), 0u);
    EXPECT_FALSE(a.reopen->IsEnabled());
}
