// Remote-control addresses of preload triggers ("/kvn/preload/<n>/trigger",
// n from 1 to 15), resolved through the widget registry and the editor into
// a bank of 15 places and then into a bank of 2,000 places, each place
// holding a real preload. The summary gives the ratio of the two (goal: the
// large bank at most 1.2 x the small one): a lookup must not walk the bank.
//
// Run under Xvfb: the preloads' controls measure themselves against the
// main frame.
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

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_context_config_install.h"
#include "app/composition/kvn_preload_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "kvn_bench_built_registry.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "preload/kvn_preloadbank.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

constexpr int address_count = 10000;
constexpr int small_bank = 15;
constexpr int large_bank = 2000;

// The registry, an editor and its preload bank; made once.
struct preload_rig {
    // config.xml of the benchmark's throw-away home, never saved.
    kvn_config config{kvn_config::user_file_path()};
    // In the context's slot, as the composition puts the program's store:
    // widgets read their settings (the undo depth, say) through it.
    kvn_context_config_install installed_config{config};
    kvn_bench_built_registry built{config};
    kvn_widgetregistry& registry = built.registry();
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> installed_history{history};
    kvn_test::default_clip_services clip_services;
    kvn_test::default_track_services track_services;
    kvn_track_wiring tracks{track_services, built.built()};
    // The settings store of the bench's home.
    kvn_app_editor_shell shell{kvn_app_context::current().modal_dialogs(), history};
    kvn_layout_memory layout_memory;
    std::unique_ptr<kvn_editor> editor;
    kvn_preload_wiring preloads{
        config, kvn_app_context::current().modal_dialogs(), tracks, track_services, clip_services, built.built()};
    std::vector<wxString> addresses;

    preload_rig() {
        config.set(kvn_settings::io_translate_active_to_fixture_mode, false);
        editor = std::make_unique<kvn_editor>(clip_services, shell, layout_memory);
        preloads.make_editor_bank(*editor);
        for (int i = 0; i < address_count; ++i)
            addresses.push_back(wxString::Format("/kvn/preload/%d/trigger", i % small_bank + 1));
    }
    ~preload_rig() {
        preloads.destroy_editor_bank(*editor);
        editor.reset();
    }

    // Resolves every address; the number that named nothing.
    int resolve() {
        int missed = 0;
        for (const wxString& address : addresses) missed += registry.resolve_address(address) ? 0 : 1;
        return missed;
    }
};

preload_rig* rig = nullptr;

void BM_PreloadTriggerAddresses(benchmark::State& state) {
    rig->preloads.bank()->rebuild_places(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        if (rig->resolve() != 0) state.SkipWithError("an address named nothing");
    }
    state.SetItemsProcessed(state.iterations() * address_count);
}
BENCHMARK(BM_PreloadTriggerAddresses)->Arg(small_bank)->Arg(large_bank)->Unit(benchmark::kMillisecond);

// The median of runs passes over the addresses into a bank of count
// places, in seconds.
double median_seconds(int count, int runs) {
    rig->preloads.bank()->rebuild_places(count);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rig->resolve();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_preload_address");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_preload_address")) return 1;
    bench_gl_window window;
    if (!window.open("preload addresses")) {
        std::fprintf(stderr, "kvn_bench_preload_address: no GL context\n");
        return 1;
    }
    kvn_shell::set_main_windows(window.frame, nullptr);
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) return 1;
    int result = 0;
    {
        preload_rig made;
        rig = &made;
        benchmark::RunSpecifiedBenchmarks();
        // Side by side, alternating, so that both banks see the same machine.
        double small = 0.0, large = 0.0;
        for (int round = 0; round < 3; ++round) {
            small += median_seconds(small_bank, 5);
            large += median_seconds(large_bank, 5);
        }
        std::printf(
            "\n10,000 preload trigger addresses: 15 places %.2f ms, 2,000 places %.2f ms, ratio %.3f "
            "(goal: at most 1.2)\n",
            small / 3 * 1e3, large / 3 * 1e3, large / small);
        rig = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return result;
}
