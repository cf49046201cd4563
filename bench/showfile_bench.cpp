// Saving and loading a show of a few megabytes of part files against
// Info-ZIP on the same files: `zip -6` packing the part files and the
// configuration, `unzip` unpacking the show. The show's save includes the
// parts writing their files, its load the parts reading theirs and the
// check of every entry before anything changes. Goal: at most 1.5 x the
// tools' wall time (median over the repetitions; each tool run includes
// starting its process, as a user's would).
//
// Run: build/bench/kvn_bench_showfile --benchmark_repetitions=9
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/log.h>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_filesaveable.h"
#include "kvn_bench_home.h"
#include "showfile/kvn_show_archive.h"
#include "widgets/kvn_app_context.h"
#include "widgets/undo/kvn_undo_history.h"

// Puts one show on disk in two shapes, loose files for the command line tools and a saved archive,
// and times four benchmarks over it. The constructor of bench_show makes it all: parts with
// generated text, the same bytes as files, the configuration, and the show that both load
// benchmarks read. Main creates this object before the benchmarks run, and they reach it through
// the_show. The save benchmarks write to targets of their own, so the archive to be loaded stays
// as it was made.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t part_bytes = 400 * 1024;  // 11 parts: about 4.4 MB

const char* const part_wildcards[] = {"*.kvs",           "*.kvnpreload",    "*.kvnplaylist",  "*.kvnkeystone2",
                                      "*.audioanalyzer", "*.dmxmappings",   "*.midimappings", "*.keyboardmappings",
                                      "*.wiimappings",   "*.timermappings", "*.tuiomappings"};

// XML-like text with numbers and a share of noise, compressing about as
// part files do (3-5 x).
std::string part_content(unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < part_bytes) {
        text += "<item id=\"" + std::to_string(random() % 100000) + "\" x=\"" + std::to_string(random() % 1920) +
                "\" y=\"" + std::to_string(random() % 1080) + "\" media=\"media/clip_" +
                std::to_string(random() % 500) + ".mov\" blob=\"";
        for (int i = 0; i < 24; ++i) text += static_cast<char>('A' + random() % 26);
        text += "\"/>\n";
    }
    // The loop can overshoot, so the text is cut to exactly 409,600 bytes. It may end in the
    // middle of an item, which does not matter here because the parts' load only counts bytes.
    text.resize(part_bytes);
    return text;
}

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A part that saves from memory and, on loading, reads the whole file but only adds its size to
// loaded. As a load leaves bytes alone, each save writes the same content whatever order the
// benchmarks run in.
class bench_part : public kvn_filesaveable {
public:
    bench_part(kvn_config& config, const char* wildcard, std::string content)
        : kvn_filesaveable(config, kvn_app_context::current().modal_dialogs(), "bench_part", wildcard, "part"),
          bytes(std::move(content)) {}
    std::string bytes;
    std::size_t loaded = 0;

protected:
    bool save_file(wxFileName file) override {
        std::ofstream out(file.GetFullPath().utf8_string(), std::ios::binary);
        out << bytes;
        return static_cast<bool>(out);
    }
    bool load_file(wxFileName file) override {
        loaded += read_all(file.GetFullPath().utf8_string()).size();
        return true;
    }
};

// The arguments come by value because the spawn call wants writable char pointers, and argv points
// into these strings. The list must not be empty: argv[0] names the program, which is looked up on
// the path.
bool run_quietly(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: after a failed spawn pid names no child to wait for, and a pid of -1
    // would make waitpid accept any child. Success needs a normal exit with status 0.
    return spawned && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The parts, their files in a folder for the tools, and a saved show.
struct bench_show {
    bench_show() {
        // The process id in the name keeps the folders of two simultaneous runs apart.
        folder = fs::temp_directory_path() / ("kvn_bench_showfile_" + std::to_string(getpid()));
        fs::create_directories(folder / "files");
        config = std::make_unique<kvn_config>(folder / "config.xml");
        unsigned seed = 1;
        for (const char* wildcard : part_wildcards) {
            parts.push_back(std::make_unique<bench_part>(*config, wildcard, part_content(seed++)));
            // These raw pointers stay valid while parts grows, because growth moves the
            // unique_ptrs and not the objects they own.
            pointers.push_back(parts.back().get());
            // Adding 1 skips the star: "*.kvs" becomes ".kvs" and the file kvn_saved.kvs.
            const fs::path file = folder / "files" / (std::string("kvn_saved") + (wildcard + 1));
            std::ofstream(file, std::ios::binary) << parts.back()->bytes;
            files.push_back(file.string());
        }
        config->set_string("/bench/", "name", "show file");
        // Saved before its path joins the list, since zip reads the file from disk.
        config->save();
        files.push_back(config->file_path().string());
        show = folder / "show.kvn";
        kvn_show_archive::save(wxFileName(show.string()), wxFileName(show.string()), pointers, {}, *config);
    }
    ~bench_show() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder, show;
    // Declared before parts, so it is destroyed after the parts that were constructed with it.
    std::unique_ptr<kvn_config> config;
    kvn_undo_history history;  // what a load empties
    std::vector<std::unique_ptr<bench_part>> parts;
    std::vector<kvn_filesaveable*> pointers;
    std::vector<std::string> files;
};

// Made in main, after the toolkit and the throw-away home, gone before them.
std::unique_ptr<bench_show> bench_the_show;

bench_show& the_show() { return *bench_the_show; }

void bm_show_save(benchmark::State& state) {
    bench_show& show = the_show();
    const wxFileName target((show.folder / "saved.kvn").string());
    for (auto _ : state)
        if (!kvn_show_archive::save(target, target, show.pointers, {}, *show.config))
            state.SkipWithError("save failed");
    // 409,600 bytes times 11 parts makes 4,505,600 per iteration, uncompressed and without the
    // configuration. All four benchmarks count the same amount, so their rates can be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes * show.parts.size()));
}

void bm_zip_save(benchmark::State& state) {
    bench_show& show = the_show();
    const std::string target = (show.folder / "zipped.zip").string();
    for (auto _ : state) {
        state.PauseTiming();
        // Given an existing archive, zip updates it instead of starting afresh, so the old one
        // goes first, outside the timed part.
        fs::remove(target);
        state.ResumeTiming();
        std::vector<std::string> arguments = {"zip", "-q", "-j", "-6", target};
        arguments.insert(arguments.end(), show.files.begin(), show.files.end());
        if (!run_quietly(arguments)) state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes * show.parts.size()));
}

void bm_show_load(benchmark::State& state) {
    bench_show& show = the_show();
    const wxFileName path(show.show.string());
    for (auto _ : state)
        if (!kvn_show_archive::load(path, show.pointers, {}, nullptr, *show.config, show.history))
            state.SkipWithError("load failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes * show.parts.size()));
}

void bm_unzip_load(benchmark::State& state) {
    bench_show& show = the_show();
    const std::string into = (show.folder / "unzipped").string();
    for (auto _ : state)
        if (!run_quietly({"unzip", "-q", "-o", show.show.string(), "-d", into})) state.SkipWithError("unzip failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(part_bytes * show.parts.size()));
}

}  // namespace

// The tools work in child processes, whose processor time does not show in this process's own, so
// wall time is what makes the two sides comparable.
BENCHMARK(bm_show_save)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_zip_save)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_show_load)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_unzip_load)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_bench_showfile");
    wxInitializer toolkit;
    wxLogNull quiet;  // the show's log lines
    if (!home.ok()) return 1;
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left over ends the run before the show
    // is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_the_show = std::make_unique<bench_show>();
    benchmark::RunSpecifiedBenchmarks();
    // Needed because the pointer is global: left alone, it would be destroyed only after main had
    // returned, with toolkit and home already gone.
    bench_the_show.reset();
    benchmark::Shutdown();
    return 0;
}
