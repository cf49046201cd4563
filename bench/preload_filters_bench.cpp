// The Preload tab's display filters in one frame's walk over the places:
// Length, Width and Tag filters over 10,000 places against a loop calling
// the same place getters and the same expression (goal: at most 1.5 x), and
// an In playlist filter over 1,000 places with 1,000 Clip Trigger cells,
// collected once per frame, against a lookup in a prepared set of numbers
// (goal: at most 2 x). Each place holds a real preload.
//
// Run under Xvfb: the preloads' controls measure themselves against the
// main frame.
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/regex.h>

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
#include "preload/kvn_preload_trigger_cells.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadsdisplayfilter.h"
#include "preload/kvn_preloadsdisplayfilter_list.h"
#include "preload/kvn_preloadspacebase.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

// Each timed method of filters_rig has a partner: filtered_frame and getters_frame, playlist_frame
// and prepared_frame. Both of a pair walk the same list of places and return how many would show,
// so that main can compare the counts before it times them. Main opens a window, makes the rig and
// publishes it through the global pointer rig, which the registered benchmarks and the timing
// lambdas read. Once the library's benchmarks have run, main times the pairs again in turns and
// prints their ratios.
constexpr int filter_places = 10000;
constexpr int playlist_places = 1000;
constexpr int playlist_cells = 1000;

// Cells naming every other place number, 1 to 1,999.
class bench_trigger_cells : public kvn_preload_trigger_cells {
public:
    std::int32_t clip_trigger_cell_count() override { return playlist_cells; }
    // Cell 0 gives 1, cell 1 gives 3 and cell 999 gives 1,999. Only 500 of these numbers lie
    // within 1 to 1,000, so a walk over the first 1,000 places meets hits as well as misses.
    std::int32_t preload_number(std::int32_t cell) override { return 2 * cell + 1; }
    void set_preload_number(std::int32_t /*cell*/, std::int32_t /*number*/) override {}
    void push_playlist_undo_state() override {}
};

// The registry, an editor and its preload bank of 10,000 places; made once.
struct filters_rig {
    // config.xml of the benchmark's throw-away home, never saved.
    kvn_config config{kvn_config::user_file_path()};
    // In the context's slot, as the composition puts the program's store:
    // widgets read their settings (the undo depth, say) through it.
    kvn_context_config_install installed_config{config};
    // Members are constructed in the order they are declared, and several from here on take
    // earlier ones: the registry needs config, tracks needs built, preloads needs tracks and both
    // sets of services. Moving one above what it takes would hand over an object that is not yet
    // constructed.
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
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;
    kvn_preloadsdisplayfilter_list three;
    kvn_preloadsdisplayfilter_list in_playlist;
    wxRegEx expression{"clip"};
    bench_trigger_cells cells;
    std::unordered_set<std::int32_t> prepared;

    filters_rig() {
        // Written before the editor and the bank are made, so that code reading it while they are
        // built sees false.
        config.set(kvn_settings::io_translate_active_to_fixture_mode, false);
        editor = std::make_unique<kvn_editor>(clip_services, shell, layout_memory);
        preloads.make_editor_bank(*editor);
        // Has to come after make_editor_bank, which provides the bank, and before get_places, or
        // the list would lack the 10,000 places.
        preloads.bank()->rebuild_places(filter_places);
        places = preloads.canvas()->get_places();
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i]->get_preload().set_tags(wxString::Format("clip %d", static_cast<int>(i)));
        // Every place passes all three, so that each filter is asked.
        kvn_preloadsdisplayfilter& length = *three.add_filter();
        // No set_filter_by here, unlike width and tag: this filter keeps the kind that add_filter
        // gives it.
        length.set_val_if_cond(kvn_preloadsdisplayfilter::less_than);
        length.set_var_length(1000000);
        kvn_preloadsdisplayfilter& width = *three.add_filter();
        width.set_val_if_cond(kvn_preloadsdisplayfilter::less_than);
        width.set_var_width(100000);
        width.set_filter_by(kvn_preloadsdisplayfilter::by_width);
        kvn_preloadsdisplayfilter& tag = *three.add_filter();
        tag.set_tag_text("clip");
        tag.set_filter_by(kvn_preloadsdisplayfilter::by_tag);
        in_playlist.add_filter()->set_filter_by(kvn_preloadsdisplayfilter::by_in_playlist);
        // Filled from the same cells that playlist_frame collects, so both sides of the playlist
        // pair test against the same 1,000 numbers.
        for (std::int32_t cell = 0; cell < playlist_cells; ++cell) prepared.insert(cells.preload_number(cell));
    }
    // The list of places goes first, then the bank, then the editor the bank was made for. The
    // members' own order would destroy preloads before the editor, without this call for the bank.
    ~filters_rig() {
        places.clear();
        preloads.destroy_editor_bank(*editor);
        editor.reset();
    }

    int filtered_frame() {
        int shown = 0;
        for (const kvn_wptr<kvn_preloadspacebase>& place : places) shown += three.passes(place) ? 1 : 0;
        return shown;
    }
    // The three tests are worked out into named values first, so the regular expression runs even
    // for a place whose length or width fails; the && only joins finished results. The limits
    // repeat those the constructor sets on the filters and have to change together with them.
    int getters_frame() {
        int shown = 0;
        for (const kvn_wptr<kvn_preloadspacebase>& place : places) {
            const bool length = place->get_length() <= 1000000.0f;
            const bool width = place->get_media_size().first <= 100000.0f;
            const bool tag = expression.Matches(place->get_preload().get_tags());
            shown += length && width && tag ? 1 : 0;
        }
        return shown;
    }
    int playlist_frame() {
        // Collecting is part of the timed frame. It has to come before the walk, because passes is
        // given only the place and not the cells.
        in_playlist.collect_trigger_numbers(cells);
        int shown = 0;
        for (int i = 0; i < playlist_places; ++i)
            shown += in_playlist.passes(places[static_cast<std::size_t>(i)]) ? 1 : 0;
        return shown;
    }
    int prepared_frame() {
        int shown = 0;
        // The set holds numbers counted from 1, hence the + 1: index 0 becomes 1 and is found,
        // index 1 becomes 2 and is not.
        for (int i = 0; i < playlist_places; ++i)
            shown += prepared.count(places[static_cast<std::size_t>(i)]->get_index() + 1) > 0 ? 1 : 0;
        return shown;
    }
};

// A benchmark function receives only its state, so the rig reaches it through this pointer. It
// owns nothing: it points at a local object of main and is null outside that object's block.
filters_rig* rig = nullptr;

void BM_PreloadFiltersThree(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rig->filtered_frame());
    state.SetItemsProcessed(state.iterations() * filter_places);
}
BENCHMARK(BM_PreloadFiltersThree)->Unit(benchmark::kMillisecond);

void BM_PreloadGettersThree(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rig->getters_frame());
    state.SetItemsProcessed(state.iterations() * filter_places);
}
BENCHMARK(BM_PreloadGettersThree)->Unit(benchmark::kMillisecond);

void BM_PreloadFilterInPlaylist(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rig->playlist_frame());
    state.SetItemsProcessed(state.iterations() * playlist_places);
}
BENCHMARK(BM_PreloadFilterInPlaylist)->Unit(benchmark::kMicrosecond);

void BM_PreloadPreparedSetLookup(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rig->prepared_frame());
    state.SetItemsProcessed(state.iterations() * playlist_places);
}
BENCHMARK(BM_PreloadPreparedSetLookup)->Unit(benchmark::kMicrosecond);

// The median of runs frames, in seconds.
double median_seconds(const std::function<int()>& frame, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(frame());
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 9 runs this is index 4, the fifth of the sorted times; with 51 it is index 25. An even
    // count gives the upper of the two middle values. runs must be at least 1, as an empty list
    // has no element to read.
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_preload_filters");
    if (!home.ok() || !start_bench_toolkit(argc, argv, "kvn_bench_preload_filters")) return 1;
    bench_gl_window window;
    if (!window.open("preload filters")) {
        std::fprintf(stderr, "kvn_bench_preload_filters: no GL context\n");
        return 1;
    }
    kvn_shell::set_main_windows(window.frame, nullptr);
    if (!wxSetWorkingDirectory(KVN_BENCH_PROGRAM_FOLDER)) return 1;
    int result = 0;
    {
        // The inner block ends the rig's life while the window, the main frame setting and the
        // toolkit still exist.
        filters_rig made;
        rig = &made;
        // Runs each walk once before any timing. Differing counts turn the exit code to 1, yet the
        // benchmarks still run and print their figures.
        if (made.filtered_frame() != made.getters_frame() || made.playlist_frame() != made.prepared_frame()) {
            std::fprintf(stderr, "kvn_bench_preload_filters: the filters and the plain loops disagree\n");
            result = 1;
        }
        benchmark::RunSpecifiedBenchmarks();
        // Side by side, alternating, so that both see the same machine.
        double filtered = 0.0, getters = 0.0, playlist = 0.0, prepared = 0.0;
        // Each variable sums three medians. The printed times divide by 3; the ratios need no
        // division, since the 3 cancels out.
        for (int round = 0; round < 3; ++round) {
            filtered += median_seconds([] { return rig->filtered_frame(); }, 9);
            getters += median_seconds([] { return rig->getters_frame(); }, 9);
            playlist += median_seconds([] { return rig->playlist_frame(); }, 51);
            prepared += median_seconds([] { return rig->prepared_frame(); }, 51);
        }
        std::printf(
            "\nLength, Width and Tag filters over 10,000 places: %.2f ms, the getters %.2f ms, ratio %.3f "
            "(goal: at most 1.5)\n",
            filtered / 3 * 1e3, getters / 3 * 1e3, filtered / getters);
        std::printf(
            "In playlist over 1,000 places with 1,000 cells: %.1f us, a prepared set %.1f us, ratio %.3f "
            "(goal: at most 2)\n",
            playlist / 3 * 1e6, prepared / 3 * 1e6, playlist / prepared);
        // Cleared before made is destroyed at the end of the block, so the pointer is not left
        // dangling.
        rig = nullptr;
    }
    kvn_shell::set_main_windows(nullptr, nullptr);
    window.close();
    benchmark::Shutdown();
    wxEntryCleanup();
    return result;
}
