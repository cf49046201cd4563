// 10,000 remote-control addresses of layer controls
// ("/kvn/track/1/layer/3/opacity"), resolved through the widget registry
// and applied to the control they name, once written in lower case as desks
// send them and once in the controls' own letter case. Two tracks of eight
// layers, each layer showing a clip. The summary gives the ratio of the two
// (goal: lower case at most 1.1 x the exact case).
//
// Run under Xvfb: the tracks read the layer count with a GL context current.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "app/composition/kvn_context_config_install.h"
#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

constexpr int address_count = 10000;
constexpr int layers_per_track = 8;

// The registry and the tracks the addresses reach; made once.
struct address_rig {
    kvn_config config{kvn_config::user_file_path()};
    // In the context's slot, as the composition puts the program's store:
    // the registry reads the fixture translation's setting through it.
    kvn_context_config_install installed_config{config};
    kvn_widgetregistry registry;
    kvn_test::default_track_services track_services;
    kvn_test::default_clip_services clip_services;
    std::unique_ptr<kvn_trackmanager> tracks;
    std::vector<std::unique_ptr<kvn_clip>> clips;
    std::vector<wxString> exact;
    std::vector<wxString> lower;

    address_rig() {
        config.set(kvn_settings::windows_misc_track_count, 2);
        config.set(kvn_settings::windows_misc_layer_count, layers_per_track);
        config.set(kvn_settings::io_translate_active_to_fixture_mode, false);
        track_services.store = &config;
        clip_services.store = &config;
        tracks = std::make_unique<kvn_trackmanager>(track_services);
        tracks->enter_addresses(registry);
        for (int slot = 0; slot < layers_per_track; ++slot) {
            clips.push_back(std::make_unique<kvn_clip>(clip_services));
            tracks->place_clip(kvn_wptr<kvn_clip>(clips.back().get()), 0, slot);
        }
        const std::vector<wxString> names = {"Opacity", "Scale", "ScaleXY", "TranslationX", "TranslationY", "Rotation"};
        for (int i = 0; i < address_count; ++i) {
            const wxString address = wxString::Format("/kvn/track/1/layer/%d/", i % layers_per_track + 1) +
                                     names[static_cast<std::size_t>(i) % names.size()];
            exact.push_back(address);
            lower.push_back(address.Lower());
        }
    }
    ~address_rig() {
        registry.enter_address_resolver("track", {});
        tracks.reset();
        clips.clear();
    }

    // Resolves every address and sets its control; the number that named
    // nothing.
    int apply(const std::vector<wxString>& addresses) {
        kvn_addresscontext_ref context;
        int missed = 0;
        float value = 0.0f;
        for (const wxString& address : addresses) {
            const kvn_wptr<kvn_widget> widget = registry.resolve_address(address);
            if (!widget) {
                ++missed;
                continue;
            }
            widget->setValue(value);
            value = value > 0.9f ? 0.0f : value + 0.01f;
        }
        return missed;
    }
};

address_rig* rig = nullptr;

void run_addresses(benchmark::State& state, const std::vector<wxString>& addresses) {
    for (auto _ : state) {
        const int missed = rig->apply(addresses);
        if (missed != 0) state.SkipWithError("an address named nothing");
    }
    state.SetItemsProcessed(state.iterations() * address_count);
}

void BM_LayerAddressesExactCase(benchmark::State& state) { run_addresses(state, rig->exact); }
void BM_LayerAddressesLowerCase(benchmark::State& state) { run_addresses(state, rig->lower); }
BENCHMARK(BM_LayerAddressesExactCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerAddressesLowerCase)->Unit(benchmark::kMillisecond);

// The median of runs passes over the addresses, in seconds.
double median_seconds(const std::vector<wxString>& addresses, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rig->apply(addresses);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_layer_address");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_layer_address")) return 1;
    bench_gl_window window;
    if (!window.open("layer addresses")) {
        std::fprintf(stderr, "kvn_bench_layer_address: no GL context\n");
        return 1;
    }
    // The layers' controls measure themselves against the main frame.
    kvn_shell::set_main_windows(window.frame, nullptr);
    // The tracks read the shipped snippet files from the program's folder.
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) return 1;
    int result = 0;
    {
        address_rig made;
        rig = &made;
        benchmark::RunSpecifiedBenchmarks();
        const double exact = median_seconds(made.exact, 9);
        const double lower = median_seconds(made.lower, 9);
        std::printf(
            "\n10,000 layer addresses: exact case %.2f ms, lower case %.2f ms, ratio %.3f (goal: at most 1.1)\n",
            exact * 1e3, lower * 1e3, lower / exact);
        rig = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return result;
}
