// Shared pieces of the External IO dialog tests: a real DMX receiver (Art-Net
// off) and a real MIDI receiver on a fake port in a receiver list, clean
// mapping sections, a scratch settings store, modal dialogs answered by the
// test (also the receivers' file dialogs), a log sink, and the dialog made
// as the settings command makes it, never shown modally.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_io_test_fixture.h"
#include "io/kvn_iodmx.h"
#include "io/kvn_iomidi.h"
#include "io/midi/kvn_fake_midi_port.h"
#include "io/midi/kvn_midi_test_targets.h"
#include "kvn_answering_dialogs.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace kvn_io_dialog_test {

class io_dialog_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        reset_error_session();
        {
            for (const char* name : {"/dmxmappings/", "/midimappings/", "/keyboardmappings/"})
                config->remove_section(name);
            config->set_int("/io/base/", "maxqueue", 10);
            config->set_bool("/io/dmx/artnet/", "open_artnet", false);
            config->set_bool("/io/dmx/sacn/", "sacn_open", false);
            config->set(kvn_settings::io_midi_devices_active_midi_devices, std::vector<std::string>{});
        }
        installed = std::make_unique<kvn_scoped_install<kvn_modal_dialogs>>(dialogs);
        receivers = std::make_unique<kvn_io_receivers>(services, *config);
        dmx = std::make_unique<kvn_iodmx>(*receivers, [] { return false; });
        midi = std::make_unique<kvn_iomidi>(*receivers, port, targets);
    }
    void TearDown() override {
        dialog.reset();
        midi.reset();
        dmx.reset();
        receivers.reset();
        installed.reset();
    }

    kvn_IOdialog& open() {
        dialog.reset();
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, *config, *receivers, dialogs);
        return *dialog;
    }
    // The dialog with the receiver of entry (0 DMX, 1 Midi) chosen.
    kvn_IOdialog& open_on(int entry) {
        config->set_int("/io/dialogsettings/", "lastopen", entry);
        return open();
    }
    // Lines of a receiver's mapping section, as the receiver reads them
    // (after an open dialog has gone and handed back its edits).
    void load(kvn_iobase& receiver, const std::vector<TiXmlElement>& lines) {
        dialog.reset();
        TiXmlElement section("config0");
        for (const TiXmlElement& line : lines) section.InsertEndChild(line);
        receiver.build_mapping_ui(section);
    }
    static std::vector<TiXmlElement> section_lines(const kvn_iobase& receiver) {
        std::vector<TiXmlElement> lines;
        const std::unique_ptr<TiXmlElement> section = receiver.export_config_section();
        for (const TiXmlElement* child = section->FirstChildElement("iomapline"); child;
             child = child->NextSiblingElement("iomapline"))
            lines.push_back(*child);
        return lines;
    }
    // "keyA/keyB>address:type" per line copy of the dialog.
    static std::vector<std::string> copies(const kvn_IOdialog& shown) {
        std::vector<std::string> texts;
        for (const auto& line : shown.lines())
            texts.push_back(std::to_string(line->keyA) + "/" + std::to_string(line->keyB) + ">" + line->address + ":" +
                            std::to_string(line->type));
        return texts;
    }
    static std::vector<std::string> rows(const kvn_IOdialog& shown) {
        std::vector<std::string> texts;
        for (int row = 0; row < shown.event_list()->GetItemCount(); ++row)
            texts.push_back(std::string(shown.event_list()->GetItemText(row, 0).utf8_str()) + " " +
                            std::string(shown.event_list()->GetItemText(row, 1).utf8_str()));
        return texts;
    }
    static void click(kvn_IOdialog& shown, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(shown.FindWindow(id));
        shown.ProcessWindowEvent(event);
    }
    // Selects and focuses rows as a user's clicks do.
    static void select(kvn_IOdialog& shown, std::initializer_list<int> chosen) {
        for (const int row : chosen) {
            shown.event_list()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            shown.event_list()->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        }
    }
    int logged(const std::string& part) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            if (record.text.find(part) != std::string::npos) ++count;
        return count;
    }

    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    kvn_test::scratch_config config;
    // How a program dialog shown modally is answered (Cancel when empty).
    std::function<int(wxDialog&)> modal_answer;
    kvn_test::answering_dialogs dialogs{
        [this](wxDialog& shown) { return modal_answer ? modal_answer(shown) : wxID_CANCEL; }};
    std::unique_ptr<kvn_scoped_install<kvn_modal_dialogs>> installed;
    kvn_io_test::recording_services services;
    kvn_midi_test::startup_ended startup;
    kvn_midi_test::fake_midi_port port;
    kvn_midi_test::recording_targets targets;
    std::unique_ptr<kvn_io_receivers> receivers;
    std::unique_ptr<kvn_iodmx> dmx;
    std::unique_ptr<kvn_iomidi> midi;
    std::unique_ptr<kvn_IOdialog> dialog;
};

}  // namespace kvn_io_dialog_test
