// PDF documents: building the page cache of a 20-page document against
// `pdftoppm -r 96` rendering the same pages, and a page change while
// playing (the page task mapping and restoring one cached page into the
// clip's ring, then its texture) against pdftoppm rendering one page. The
// command's process start is included. Both ratios are printed at the end.
// Goals: the cache build takes at most 1.5 x the command's time for the
// document; a page change at most 0.25 x the command's time for one page.
//
// Run (under Xvfb): build/bench/kvn_bench_pdf_pages --benchmark_repetitions=3
#include <GL/glew.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "clips/kvn_clip.h"
#include "kvn_bench_gl_rig.h"
#include "kvn_bench_home.h"
#include "kvn_bench_run_quietly.h"
#include "media/pdf/kvn_mediaclasspdf.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_pdf.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

namespace fs = std::filesystem;

// Four timed loops work on one generated document: two drive the PDF media class in-process and
// two start pdftoppm as the yardstick. Each loop counts pages into a rate counter named "fps", the
// reporter picks those rates out of the finished runs, and main divides them into the two time
// ratios. The document's path is shared through file-level variables, so the document has to be
// written before the benchmarks run. The page change also needs the GL window and the registered
// texture pool that main sets up first.
constexpr int pdf_bench_pages = 20;
fs::path pdf_bench_folder;
fs::path pdf_bench_document;

// The process id in the folder name keeps runs going on at the same time apart.
void pdf_bench_make_document() {
    pdf_bench_folder = fs::temp_directory_path() / ("kvn_pdf_bench_" + std::to_string(getpid()));
    fs::create_directories(pdf_bench_folder);
    std::vector<kvn_test::pdf_page> pages;
    // The three fractions stay within 0 to 1 and cycle with periods 5, 3 and 7, so no two of the
    // 20 pages share the same set. Page 7, for example, gets 2/4, 1/2 and 0/6.
    for (int i = 0; i < pdf_bench_pages; ++i) pages.push_back({595, 842, (i % 5) / 4.0, (i % 3) / 2.0, (i % 7) / 6.0});
    pdf_bench_document = pdf_bench_folder / "slides.pdf";
    kvn_test::write_flat_pdf(pdf_bench_document, pages);
}

wxString pdf_bench_name() { return wxString::FromUTF8(pdf_bench_document.string()); }

void bm_cache_build(benchmark::State& state) {
    kvn_test::scratch_config config;
    std::int64_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // This object only serves to work out the cache file's name. Deleting that file
            // untimed makes every iteration build the cache anew instead of finding the last one,
            // and the block ends the probe before the clock resumes.
            kvn_mediaclasspdf probe{*config};
            probe.set_filename(wxFileName(pdf_bench_name()));
            fs::remove(fs::path(probe.cache_file_name().utf8_string()));
        }
        state.ResumeTiming();
        kvn_mediaclasspdf media{*config};
        if (!media.openVerifyInit(pdf_bench_name()) || media.is_cache_failed()) {
            state.SkipWithError("the document does not open");
            return;
        }
        pages += pdf_bench_pages;
    }
    // kIsRate divides the total by the elapsed time: 20 pages in 0.5 s are reported as 40.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void bm_command_document(benchmark::State& state) {
    std::int64_t pages = 0;
    for (auto _ : state) {
        kvn_bench_run_quietly(
            {"pdftoppm", "-r", "96", pdf_bench_document.string(), (pdf_bench_folder / "all").string()});
        pages += pdf_bench_pages;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

void bm_page_change(benchmark::State& state) {
    kvn_test::scratch_config config;
    kvn_widgetregistry registry;
    kvn_test::default_clip_services services;
    auto* clip = new kvn_clip(services);
    {
        kvn_mediaclasspdf media{*config};
        if (!media.openVerifyInit(pdf_bench_name())) {
            state.SkipWithError("the document does not open");
            delete clip;
            return;
        }
        std::int64_t changes = 0;
        unsigned page = 0;
        for (auto _ : state) {
            // Stepping before the first load starts at page 1 and wraps from 19 to 0, so no
            // iteration asks for the page of the one before.
            page = (page + 1) % pdf_bench_pages;
            unsigned texture = page;
            // The variable carries the page number in and is overwritten by the call, hence the
            // reset before the second load. The first call sets the page task going, the wait lets
            // it finish, and the second call brings the restored page to the texture.
            media.loadFrameIntoTexture(texture, kvn_cached_media::clip_ref(clip), 0);
            media.wait_for_page_task();
            texture = page;
            media.loadFrameIntoTexture(texture, kvn_cached_media::clip_ref(clip), 0);
            // GL commands may still be queued here; waiting for them puts the upload inside the
            // measured time.
            glFinish();
            benchmark::DoNotOptimize(texture);
            ++changes;
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(changes), benchmark::Counter::kIsRate);
    }
    delete clip;
}

void bm_command_page(benchmark::State& state) {
    std::int64_t pages = 0;
    for (auto _ : state) {
        kvn_bench_run_quietly({"pdftoppm", "-r", "96", "-f", "2", "-l", "2", "-singlefile", pdf_bench_document.string(),
                               (pdf_bench_folder / "one").string()});
        ++pages;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}

// Remembers every benchmark's "fps" (the mean when repeated).
class pdf_bench_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto fps = run.counters.find("fps");
            // A failed run leaves no entry, so its rate later reads as 0.
            if (fps == run.counters.end() || run.error_occurred) continue;
            // Single repetitions arrive with an empty aggregate name and the mean comes after
            // them, so the mean overwrites their values. Median and deviation rows are passed
            // over.
            if (!run.aggregate_name.empty() && run.aggregate_name != "mean") continue;
            // The bare function name lacks the "/real_time" suffix that UseRealTime adds to the
            // full name, so main can look rates up by function.
            std::string name = run.run_name.function_name;
            fps_[name] = fps->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double fps(const std::string& name) const {
        const auto found = fps_.find(name);
        return found == fps_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> fps_;
};

}  // namespace

// Wall time is needed because pdftoppm's work happens in a child process, which this process's CPU
// time does not include.
BENCHMARK(bm_cache_build)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_command_document)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_page_change)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_command_page)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const throwaway_home home("kvn_bench_pdf_pages");
    if (!start_bench_toolkit(argc, argv, "kvn_bench_pdf_pages")) return 1;
    bench_gl_window window;
    if (!window.open("pdf pages bench")) {
        std::fprintf(stderr, "kvn_bench_pdf_pages: no GL 3.2 compatibility context\n");
        return 1;
    }
    kvn_texture_pool_store pool;
    const kvn_texture_pool_registration pool_registration(pool);
    create_shared_textures();
    pdf_bench_make_document();
    pdf_bench_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double build = reporter.fps("bm_cache_build");
    const double document = reporter.fps("bm_command_document");
    const double change = reporter.fps("bm_page_change");
    const double page = reporter.fps("bm_command_page");
    // Rates are inverse to times, so the command's rate goes on top: 40 pages/s built against 30
    // from the command gives 0.75. A benchmark that was filtered out or failed reads 0, which
    // skips the line and avoids a division by zero.
    if (build > 0 && document > 0)
        std::printf("cache build %.1f pages/s, pdftoppm %.1f pages/s, time ratio %.3f (goal <= 1.5)\n", build, document,
                    document / build);
    if (change > 0 && page > 0)
        std::printf("page change %.1f /s, pdftoppm one page %.1f /s, time ratio %.3f (goal <= 0.25), %u processors\n",
                    change, page, page / change, std::thread::hardware_concurrency());
    // Textures and framebuffer are released while the window's GL context still exists.
    clear_texture_pool();
    release_texture_pool_framebuffer();
    window.close();
    fs::remove_all(pdf_bench_folder);
    return 0;
}
