// The running program's frame rate against its configured one. Each run
// starts the built KVN as its own process (on the display in DISPLAY, so run
// it under Xvfb) with a throw-away home, once without a show ("idle") and
// once with the demo show (scripts/demo.sh --make-only) and its patch 1
// playing. KVN sends its live sign, which carries its frame clock and frame
// counter, once a second to the reply address; the rate is the frames
// counted between the live signs of the measured seconds, after the first
// seconds are left for start-up. The goal: the configured rate held (at
// least 97 % of it). KVN ends by SIGTERM; its "Shut down after N frames"
// line is reported beside the rate, and so is the CPU time a frame (the
// whole process and its GUI thread), which depends less on other work on
// the machine than the rate does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <lo/lo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/config/kvn_settings.h"
#include "kvn_bench_home.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto rate_settle_time = 4s;    // start-up and the first frames
constexpr auto rate_measure_time = 12s;  // the live signs counted
constexpr double rate_goal = 0.97;

struct live_sign {
    std::int64_t clock_ms;
    std::int64_t frame;
};

// Live signs received on a UDP port of 127.0.0.1 (liblo's server thread).
class live_sign_listener {
public:
    live_sign_listener() {
        server_ = lo_server_thread_new_with_proto(nullptr, LO_UDP, nullptr);
        if (!server_) return;
        lo_server_thread_add_method(server_, "/kvn/reply", nullptr, &live_sign_listener::on_reply, this);
        lo_server_thread_start(server_);
    }
    ~live_sign_listener() {
        if (server_) lo_server_thread_free(server_);
    }
    live_sign_listener(const live_sign_listener&) = delete;
    live_sign_listener& operator=(const live_sign_listener&) = delete;

    bool ok() const { return server_ != nullptr; }
    int port() const { return lo_server_thread_get_port(server_); }
    std::vector<live_sign> received() {
        const std::lock_guard lock(mutex_);
        return signs_;
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        signs_.clear();
    }

private:
    static int on_reply(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self) {
        if (argc < 3 || types[0] != 's' || std::string(&argv[0]->s) != "livesign" || types[1] != 'h' || types[2] != 'h')
            return 0;
        auto* listener = static_cast<live_sign_listener*>(self);
        const std::lock_guard lock(listener->mutex_);
        listener->signs_.push_back({argv[1]->h, argv[2]->h});
        return 0;
    }

    lo_server_thread server_ = nullptr;
    std::mutex mutex_;
    std::vector<live_sign> signs_;
};

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A free UDP port of 127.0.0.1 for KVN's OSC input (taken and given back).
int free_udp_port() {
    lo_server probe = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    if (!probe) return 0;
    const int port = lo_server_get_port(probe);
    lo_server_free(probe);
    return port;
}

std::string osc_element(int receive_port, int reply_port) {
    return "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"" +
           std::to_string(receive_port) + "\" /><sendingreply address=\"127.0.0.1\" port=\"" +
           std::to_string(reply_port) + "\" /></osc>";
}

// The configuration with its OSC element replaced by one that receives on
// receive_port and sends replies and live signs to reply_port; empty when
// the text has no OSC element.
std::string with_osc(const std::string& config, int receive_port, int reply_port) {
    static const std::regex osc_element_pattern("<osc[\\s\\S]*?</osc>");
    if (!std::regex_search(config, osc_element_pattern)) return {};
    return std::regex_replace(config, osc_element_pattern, osc_element(receive_port, reply_port),
                              std::regex_constants::format_first_only);
}

std::string idle_config(int receive_port, int reply_port) {
    return "<KovantaConfiguration20>\n<Configuration0>\n" + osc_element(receive_port, reply_port) +
           "\n</Configuration0>\n</KovantaConfiguration20>\n";
}

struct kvn_run {
    double rate = 0.0;
    std::int64_t frames = 0;      // counted between the first and the last live sign
    double seconds = 0.0;         // between them
    double process_cpu_ms = 0.0;  // CPU time a frame over the measured seconds: the whole process
    double gui_cpu_ms = 0.0;      // and its GUI (main) thread
    int shut_down_frames = -1;
    std::string error;
};

kvn_run failed_run(std::string error) {
    kvn_run run;
    run.error = std::move(error);
    return run;
}

class kvn_process {
public:
    kvn_process(const std::vector<std::string>& arguments, const fs::path& log) {
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~kvn_process() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    kvn_process(const kvn_process&) = delete;
    kvn_process& operator=(const kvn_process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // SIGTERM, then waits up to 30 s; true when it ended with status 0.
    bool terminate() {
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
};

// User and system CPU time in ms from a /proc stat file (0 when unreadable).
double stat_cpu_ms(const std::string& stat_file) {
    const std::string text = read_text(stat_file);
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return 1000.0 * static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool wait_for_line(const fs::path& log, const std::string& text, const kvn_process& kvn) {
    for (int i = 0; i < 600; ++i) {
        if (read_text(log).find(text) != std::string::npos) return true;
        if (!kvn.running()) return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

int shut_down_frames(const std::string& log) {
    static const std::regex line("Shut down after ([0-9]+) frames");
    std::smatch match;
    int frames = -1;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        frames = std::stoi((*it)[1]);
    return frames;
}

// The frames a second between the first and the last live sign.
double live_sign_rate(const std::vector<live_sign>& signs) {
    if (signs.size() < 2) return 0.0;
    const double ms = static_cast<double>(signs.back().clock_ms - signs.front().clock_ms);
    return ms > 0.0 ? 1000.0 * static_cast<double>(signs.back().frame - signs.front().frame) / ms : 0.0;
}

// Runs KVN with the configuration text (and the show, when one is named),
// plays patch 1 of the show, and measures.
kvn_run measure_kvn(const std::string& config_text, const fs::path& config_home, int receive_port,
                    live_sign_listener& listener, const std::string& show) {
    kvn_run run;
    write_text(config_home / "KVN" / "config" / "config.xml", config_text);
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    const fs::path log = config_home / "kvn.log";
    std::vector<std::string> arguments{std::string(KVN_BENCH_PROGRAM_FOLDER) + "/KVN"};
    if (!show.empty()) arguments.push_back(show);
    kvn_process kvn(arguments, log);
    if (!kvn.started()) return failed_run("KVN did not start");
    if (!wait_for_line(log, "Started listening osc on port " + std::to_string(receive_port), kvn))
        return failed_run("KVN did not start listening for OSC:\n" + read_text(log));
    if (!show.empty()) {
        lo_address kvn_address = lo_address_new("127.0.0.1", std::to_string(receive_port).c_str());
        lo_send(kvn_address, "/kvn/set", "i", 1);
        lo_address_free(kvn_address);
    }
    std::this_thread::sleep_for(rate_settle_time);
    const std::string process_stat = "/proc/" + std::to_string(kvn.pid()) + "/stat";
    const std::string gui_stat = "/proc/" + std::to_string(kvn.pid()) + "/task/" + std::to_string(kvn.pid()) + "/stat";
    listener.clear();
    const double process_before = stat_cpu_ms(process_stat);
    const double gui_before = stat_cpu_ms(gui_stat);
    std::this_thread::sleep_for(rate_measure_time);
    const std::vector<live_sign> signs = listener.received();
    const double process_after = stat_cpu_ms(process_stat);
    const double gui_after = stat_cpu_ms(gui_stat);
    const bool ended_well = kvn.terminate();
    run.rate = live_sign_rate(signs);
    if (signs.size() >= 2) {
        run.frames = signs.back().frame - signs.front().frame;
        run.seconds = static_cast<double>(signs.back().clock_ms - signs.front().clock_ms) / 1000.0;
        // The CPU window spans the measured seconds, the frames only those
        // between the signs: scaled to the window.
        const double window_frames = run.rate * std::chrono::duration<double>(rate_measure_time).count();
        if (window_frames > 0.0) {
            run.process_cpu_ms = (process_after - process_before) / window_frames;
            run.gui_cpu_ms = (gui_after - gui_before) / window_frames;
        }
    }
    run.shut_down_frames = shut_down_frames(read_text(log));
    if (!ended_well) run.error = "KVN did not end with status 0 on SIGTERM";
    if (signs.size() < 2) run.error = "fewer than two live signs arrived:\n" + read_text(log);
    return run;
}

void report(benchmark::State& state, const char* name, const kvn_run& run) {
    const double configured = kvn_settings::performance_framerate.fallback;
    state.counters["fps"] = run.rate;
    state.counters["configured"] = configured;
    state.counters["ratio"] = run.rate / configured;
    state.counters["shutdown_frames"] = run.shut_down_frames;
    state.counters["cpu_ms_per_frame"] = run.process_cpu_ms;
    state.counters["gui_cpu_ms_per_frame"] = run.gui_cpu_ms;
    std::printf(
        "%s: %.2f frames a second (%lld frames in %.1f s), configured %.0f (%.3f x): %s; CPU a frame %.1f ms, "
        "of it the GUI thread %.1f ms\n",
        name, run.rate, static_cast<long long>(run.frames), run.seconds, configured, run.rate / configured,
        run.rate >= rate_goal * configured ? "PASS" : "FAIL", run.process_cpu_ms, run.gui_cpu_ms);
}

void BM_FrameRateIdle(benchmark::State& state) {
    throwaway_home home("kvn_bench_frame_rate");
    live_sign_listener listener;
    if (!home.ok() || !listener.ok()) {
        state.SkipWithError("no throw-away home or no live-sign port");
        return;
    }
    const fs::path config_home = fs::path(std::getenv("XDG_CONFIG_HOME"));
    for (auto _ : state) {
        const int receive_port = free_udp_port();
        const kvn_run run =
            measure_kvn(idle_config(receive_port, listener.port()), config_home, receive_port, listener, "");
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        report(state, "idle", run);
    }
}

void BM_FrameRateDemoPlaying(benchmark::State& state) {
    throwaway_home home("kvn_bench_frame_rate");
    live_sign_listener listener;
    if (!home.ok() || !listener.ok()) {
        state.SkipWithError("no throw-away home or no live-sign port");
        return;
    }
    const fs::path demo = fs::path(std::getenv("HOME")) / "demo";
    const std::string make =
        "bash '" + std::string(KVN_BENCH_SOURCE_FOLDER) + "/scripts/demo.sh' --make-only '" + demo.string() + "'";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("scripts/demo.sh --make-only failed");
        return;
    }
    const std::string demo_config = read_text(demo / "config" / "KVN" / "config" / "config.xml");
    for (auto _ : state) {
        const int receive_port = free_udp_port();
        const std::string config = with_osc(demo_config, receive_port, listener.port());
        if (config.empty()) {
            state.SkipWithError("the demo's configuration has no OSC element");
            return;
        }
        const kvn_run run = measure_kvn(config, demo / "config", receive_port, listener, (demo / "demo.kvn").string());
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        report(state, "demo playing", run);
    }
}

}  // namespace

BENCHMARK(BM_FrameRateIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FrameRateDemoPlaying)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
