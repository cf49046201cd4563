// The External IO dialog's event list rebuilt from 2,000 DMX mapping lines
// (refresh_event_list: presets, suggestions and rows with the receiver's
// key texts) against a plain wxListCtrl in a dialog of its own, emptied
// and filled with the same two-column rows in the same run. Goal: at most
// 1.5 x the plain list's time. Run under Xvfb (xvfb-run -a).
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "foundation/config/kvn_config.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_iodmx.h"
#include "io/kvn_null_io_script_engine.h"
#include "kvn_bench_cancelling_dialogs.h"
#include "kvn_bench_home.h"
#include "widgets/kvn_app_context.h"

namespace {

// Times two ways of filling a two-column event list, both fed from the same mapping lines held in
// one global rig. The rig loads the lines into a DMX receiver, builds the dialog over it and
// copies the texts of the dialog's lines, so the plain list later works with ready strings. The
// main function brings up the throw-away home, the toolkit and the rig in that order and takes
// them down in reverse. Both benchmarks report a rows counter, which shows whether the two lists
// were equally long.
constexpr int line_count = 2000;

// Events and console texts end here, so they add no work to the timed loops.
class quiet_services : public kvn_io_services {
public:
    void distribute_io_event(const std::string&, const std::string&, const kvn_io_event&) override {}
    void print_to_script_console(const std::string&) override {}
    kvn_io_script_engine& script_engine() override { return engine_; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_modal_dialogs& dialogs() override { return kvn_app_context::current().modal_dialogs(); }

private:
    kvn_null_io_script_engine engine_;
};

// 2,000 lines over the four universes, each channel once.
TiXmlElement dmx_section() {
    TiXmlElement section("config0");
    for (int i = 0; i < line_count; ++i) {
        TiXmlElement line("iomapline");
        line.SetAttribute("keyA", i / 512);
        line.SetAttribute("keyB", i % 512 + 1);
        line.SetAttribute("receiver", "/kvn/track/active/layer/active/clip/effect/1/param/" + std::to_string(i));
        line.SetDoubleAttribute("delta", 0.0);
        line.SetDoubleAttribute("time", 0.0);
        line.SetAttribute("type", 1);
        section.InsertEndChild(line);
    }
    return section;
}

struct rig {
    explicit rig(const std::filesystem::path& folder) : dialog_store(folder / "dialog.xml") {
        dmx.build_mapping_ui(dmx_section());
        dialog_store.set_int("/io/dialogsettings/", "lastopen", 0);
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, dialog_store, receivers, dialogs);
        // The key texts are made and converted here, once and outside the timing; the plain list's
        // loop pays for inserting them only.
        for (const auto& line : dialog->lines())
            rows.emplace_back(wxString::FromUTF8(dmx.keys_to_text(line->keyA, line->keyB)),
                              wxString::FromUTF8(line->address));
        plain_dialog = new wxDialog(nullptr, wxID_ANY, "plain");
        plain = new wxListCtrl(plain_dialog, wxID_ANY, wxDefaultPosition, wxSize(260, 300),
                               wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_HRULES | wxLC_VRULES);
    }
    // The dialog works on the receivers, store and dialogs below, so it goes before them. The
    // plain dialog is a raw pointer ended through Destroy, as wxWidgets asks for top-level
    // windows, and takes its child list along.
    ~rig() {
        dialog.reset();
        plain_dialog->Destroy();
    }

    kvn_config dialog_store;
    quiet_services services;
    kvn_bench_cancelling_dialogs dialogs;
    // Built from the two members above and itself used to build dmx, so the declaration order
    // matters.
    kvn_io_receivers receivers{services, dialog_store};
    kvn_iodmx dmx{receivers, [] { return false; }};
    std::unique_ptr<kvn_IOdialog> dialog;
    std::vector<std::pair<wxString, wxString>> rows;
    wxDialog* plain_dialog = nullptr;
    wxListCtrl* plain = nullptr;
};

std::unique_ptr<rig> the_rig;

void bm_refresh_event_list(benchmark::State& state) {
    for (auto _ : state) the_rig->dialog->refresh_event_list();
    state.counters["rows"] = the_rig->dialog->event_list()->GetItemCount();
}

void bm_plain_list(benchmark::State& state) {
    wxListCtrl& list = *the_rig->plain;
    for (auto _ : state) {
        // ClearAll removes the columns as well as the rows, so both columns are added again in
        // each pass.
        list.ClearAll();
        list.AppendColumn("Event");
        list.AppendColumn("Target");
        for (std::size_t i = 0; i < the_rig->rows.size(); ++i) {
            const long row = list.InsertItem(static_cast<long>(i), the_rig->rows[i].first);
            list.SetItem(row, 1, the_rig->rows[i].second);
        }
    }
    state.counters["rows"] = list.GetItemCount();
}

}  // namespace

BENCHMARK(bm_refresh_event_list)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_plain_list)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_io_dialog_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "io_dialog_bench: no temporary folder for the settings\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The instance must be set before wxEntryStart, which then takes this object as the
    // application; wxEntryCleanup deletes it.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "io_dialog_bench: no display (run under xvfb-run)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    {
        // Silences wxWidgets log messages until the block ends, the rig's tear-down included.
        wxLogNull quiet;
        the_rig = std::make_unique<rig>(std::filesystem::path(std::getenv("HOME")));
        benchmark::RunSpecifiedBenchmarks();
        // The rig's windows must be gone before wxEntryCleanup ends the toolkit.
        the_rig.reset();
    }
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
